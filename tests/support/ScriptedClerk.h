#pragma once

#include "common/ClerkWindows.h"

#include <QDate>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <optional>

// Answers the clerk's windows from a script and records every call, so that a test can run
// a procedure that asks the clerk something and then check what was asked.
// Install it with common::setClerk(&scripted); it puts the real windows back when destroyed.
// Unscripted calls get the answer of a clerk who presses OK at once: the first button of a
// message box, True from frmSure, the start text from the keypad; the calendar and the file
// and folder dialogs are left without a choice.
class ScriptedClerk : public common::ClerkWindows {
public:
    enum class Kind {
        MsgBox,
        SureShowMsg,
        MsgShowMsg,
        ShowInput,
        ShowInput2,
        EnterPwd,
        PickDate,
        BrowseFolder,
        SaveFileName,
        PrintDialog,
        WaitCancellable
    };

    struct Call {
        Kind kind;
        QString message; // the message, or the heading of an entry window
        QString title;
        QStringList args; // the remaining arguments as text, in the order of the call
    };

    ScriptedClerk() = default;
    ~ScriptedClerk() override;
    ScriptedClerk(const ScriptedClerk&) = delete;
    ScriptedClerk& operator=(const ScriptedClerk&) = delete;

    // The next answers, used in order by calls of their kind.
    void queueMsgBox(common::MsgAnswer answer);
    void queueSure(bool ok);
    void queueInput(const QString& text); // keypad confirmed with this text
    void queueInputCancel();              // keypad left
    void queueDate(const QDate& date);
    void queueDateCancel();
    void queuePath(const QString& path); // folder or file name; "" for a cancelled dialog
    // The print dialog confirmed with the printer of that name, or with a PDF file when the
    // text ends in ".pdf"; "" for a cancelled dialog.
    void queuePrinter(const QString& printerOrPdf);
    // A wait window cancelled after `steps` askings of whether the wait goes on; unscripted, the
    // clerk waits until it ends by itself.
    void queueWaitCancel(int steps);

    // Sees every call while its window would be open, before the answer is given: what the
    // program holds at that moment (locks, half-written state) is what the clerk waits on.
    void setObserver(std::function<void(const Call&)> observer);

    const QList<Call>& calls() const { return m_calls; }
    QList<Call> calls(Kind kind) const;
    int count(Kind kind) const { return int(calls(kind).size()); }
    // Scripted answers that no call has used yet.
    int unusedAnswers() const;

    common::MsgAnswer msgBox(const QString& text, const QString& title, common::MsgIcon icon,
                             common::MsgButtons buttons) override;
    bool sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                     platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                     bool shortForm) override;
    // Answered from the frmSure answers, as a clerk who presses a button.
    std::optional<bool> sureChoose(const QString& message, const QString& title, const QString& okCaption,
                                   const QString& cancelCaption) override;
    void msgShowMsg(const QString& message, int seconds) override;
    bool showInput(QString& text, const QString& startText) override;
    bool showInput2(QString& text, const QString& heading, const QString& startText) override;
    bool enterPwd(QString& text, const QString& startText) override;
    bool pickDate(const QVariant& startDate, QDate& picked) override;
    QString browseFolder(const QString& title) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& startName) override;
    bool printDialog(QPrinter& printer) override;
    bool waitCancellable(const QString& message, const std::function<bool()>& stillWaiting) override;

private:
    void record(const Call& call);
    bool answerInput(QString& text, const QString& startText);

    QList<Call> m_calls;
    std::function<void(const Call&)> m_observer;
    QQueue<common::MsgAnswer> m_msgBoxAnswers;
    QQueue<bool> m_sureAnswers;
    QQueue<std::optional<QString>> m_inputAnswers;
    QQueue<std::optional<QDate>> m_dateAnswers;
    QQueue<QString> m_pathAnswers;
    QQueue<QString> m_printerAnswers;
    QQueue<std::optional<int>> m_waitAnswers;
};
