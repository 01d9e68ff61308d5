#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QPrinter;

namespace platform {
class Recordset;
}

namespace common {

// Answers of a message box, numbered as the store system numbers them.
enum class MsgAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo };

// Every window through which the system talks to the clerk. The real windows are the
// default; tests install an answerer that scripts the answers and records the calls.
class ClerkWindows {
public:
    virtual ~ClerkWindows() = default;

    virtual MsgAnswer msgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) = 0;

    // frmSure.SHOWMSG: True when the clerk pressed OK.
    virtual bool sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                             platform::Recordset* records, const QString& okCaption,
                             const QString& cancelCaption, bool shortForm) = 0;

    // frmSure as a choice between two actions, where closing the window (close box, Esc) must
    // take neither: true for OK, false for Cancel, none when it was closed without a button.
    virtual std::optional<bool> sureChoose(const QString& message, const QString& title,
                                           const QString& okCaption, const QString& cancelCaption) = 0;

    // frmMsg.SHOWMSG: a message that closes by itself after `seconds`.
    virtual void msgShowMsg(const QString& message, int seconds) = 0;

    // frmNumKey: True when confirmed, and then `text` holds the entry.
    virtual bool showInput(QString& text, const QString& startText) = 0;
    virtual bool showInput2(QString& text, const QString& heading, const QString& startText) = 0;
    virtual bool enterPwd(QString& text, const QString& startText) = 0;

    // frmFgDate.PickDate: True when the clerk picked a day, then `picked` holds it.
    // An invalid `startDate` keeps the month shown last.
    virtual bool pickDate(const QVariant& startDate, QDate& picked) = 0;

    // The folder dialog; "" when the clerk cancelled.
    virtual QString browseFolder(const QString& title) = 0;

    // The file-save dialog; "" when the clerk cancelled.
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& startName) = 0;

    // The print dialog on `printer`: True when the clerk chose a printer and confirmed.
    virtual bool printDialog(QPrinter& printer) = 0;

    // A small window with the message and a "取消" button while the program waits for something
    // outside it: `stillWaiting` is asked every moment, window events running in between, until
    // it says no. False when the clerk cancelled first.
    virtual bool waitCancellable(const QString& message, const std::function<bool()>& stillWaiting) = 0;
};

// The windows in use; the real ones unless a test installed others.
ClerkWindows& clerk();
// Installs `windows` (not owned); nullptr puts the real windows back.
void setClerk(ClerkWindows* windows);
// The real windows live with the widgets; the program registers them at start-up
// (installRealWindows in RealClerkWindows.h), so this library needs no widgets.
void setRealClerk(ClerkWindows* windows);

} // namespace common
