/*
 * Implements the clerk's windows with real dialogs and installs them for the whole program. Each
 * override either forwards to a static call of one of the store's own forms or builds a Qt dialog
 * parented to the active window. Message boxes translate the shared icon, button and answer enums
 * to Qt's values and back through three small mapping functions. The wait window asks a caller's
 * callback on a repeating timer and closes itself as accepted once the callback reports there is
 * nothing left to wait for. installRealWindows keeps one function-static instance and hands its
 * address to setRealClerk, together with the platform beep.
 */
#include "common/RealClerkWindows.h"

#include "common/ClerkWindows.h"
#include "common/frmFgDate.h"
#include "common/frmMsg.h"
#include "common/frmNumKey.h"
#include "common/frmSure.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace common {

namespace {

// Exclamation maps to Qt's Warning icon. None, and any value the switch does not list, falls
// through to NoIcon.
QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ok, and any value the switch does not list, gives a single Ok button.
QMessageBox::StandardButtons toQt(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// The int is the standard button that QMessageBox::exec returned. Every button not listed, Ok
// included, reads as MsgAnswer::Ok.
MsgAnswer fromQt(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Ok;
    }
}

// The wait window asks stillWaiting every 200 ms, so it can close up to that long after the
// waiting has ended.
constexpr int WaitStepMs = 200;

// The message and a cancel button over the active window, asking `stillWaiting` every step.
bool showWaitWindow(const QString& message, const std::function<bool()>& stillWaiting)
{
    // When no window is active the parent is null and the dialog stands on its own.
    QDialog window(QApplication::activeWindow());
    window.setObjectName(QStringLiteral("frmWait"));
    window.setWindowTitle(QStringLiteral("zureze"));
    // The label, the button and the layout are all parented to the window, which deletes them when
    // it goes out of scope.
    auto* label = new QLabel(message, &window);
    label->setObjectName(QStringLiteral("lblWait"));
    label->setTextFormat(Qt::PlainText);
    auto* cancel = new QPushButton(QStringLiteral("取消"), &window);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    // Cancel rejects the dialog, so exec returns Rejected and the function gives false.
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    QTimer step;
    // step is declared after window, so it is destroyed first and cannot fire into a dialog that
    // is already gone.
    QObject::connect(&step, &QTimer::timeout, &window, [&] {
        if (!stillWaiting())
            window.accept();
    });
    step.start(WaitStepMs);
    // True only when stillWaiting reported false. Cancel, Escape or closing the window gives
    // false.
    return window.exec() == QDialog::Accepted;
}

// The store system's own windows, the platform's message box and file dialogs.
class RealClerkWindows final : public ClerkWindows {
public:
    MsgAnswer msgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override
    {
        // The box is parented to the active window, so it opens modal over it.
        QMessageBox box(toQt(icon), title, text, toQt(buttons), QApplication::activeWindow());
        box.setObjectName(QStringLiteral("msgBox"));
        // The text may come from a host, a database or a file name: markup in it is shown,
        // never followed (an image reference would load any local file).
        box.setTextFormat(Qt::PlainText);
        // exec returns the standard button that was pressed, which fromQt turns into the shared
        // answer.
        return fromQt(box.exec());
    }
    bool sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                     platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                     bool shortForm) override
    {
        // The form does the work; its result is passed straight through.
        return frmSure::SHOWMSG(message, title, answerMode, records, okCaption, cancelCaption, shortForm);
    }
    std::optional<bool> sureChoose(const QString& message, const QString& title, const QString& okCaption,
                                   const QString& cancelCaption) override
    {
        return frmSure::CHOOSE(message, title, okCaption, cancelCaption);
    }
    void msgShowMsg(const QString& message, int seconds) override { frmMsg::SHOWMSG(message, seconds); }
    bool showInput(QString& text, const QString& startText) override
    {
        return frmNumKey::ShowInput(text, startText);
    }
    bool showInput2(QString& text, const QString& heading, const QString& startText) override
    {
        return frmNumKey::ShowInput2(text, heading, startText);
    }
    bool enterPwd(QString& text, const QString& startText) override
    {
        return frmNumKey::EnterPWD(text, startText);
    }
    // The date is read back from frmFgDate only after PickDate reports a choice. Otherwise picked
    // is left as it was.
    bool pickDate(const QVariant& startDate, QDate& picked) override
    {
        if (!frmFgDate::PickDate(startDate))
            return false;
        picked = frmFgDate::DATEPICKED();
        return true;
    }
    QString browseFolder(const QString& title) override
    {
        // Qt gives an empty string when the dialog is cancelled.
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title);
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& startName) override
    {
        // Qt takes the start name before the filter, the reverse of this method's parameter order.
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, startName, filter);
    }
    bool printDialog(QPrinter& printer) override
    {
        // When the dialog is accepted, it writes the chosen settings into the caller's printer.
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    }
    bool waitCancellable(const QString& message, const std::function<bool()>& stillWaiting) override
    {
        // The callback is polled by the wait window's timer while its event loop runs.
        return showWaitWindow(message, stillWaiting);
    }
};

} // namespace

void installRealWindows()
{
    // The function-static instance lives until the program ends, so the pointer handed to
    // setRealClerk stays valid. A second call installs the same instance again.
    static RealClerkWindows real;
    setRealClerk(&real);
    // The platform layer beeps through QApplication::beep from this point on.
    platform::ui::setSystemBeep(&QApplication::beep);
}

} // namespace common
