/*
 * Shows a message in a modal window that beeps once a second and closes after a given number of
 * seconds, or at the first key press or click on the message. SHOWMSG builds a fresh window on the
 * stack for each call and showModal starts the one-second timer and runs exec. Timer1_Timer and
 * the event filter both end the wait through unloadForm, which stops the timer and hides the
 * window. m_ticks counts timer ticks against m_showSeconds.
 */
#include "common/frmMsg.h"

#include "common/basBase.h"
#include "common/basWindow.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/Ui.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>
#include <limits>

namespace common {

namespace {

const QColor Blue(0, 0, 192);
const QColor LightCyan(128, 255, 255);

constexpr int TickMilliseconds = 1000;
constexpr long Overflow = 6;

qint16 toInteger16(int value)
{
    // The seconds are range-checked before being narrowed to 16 bits, so a value past 32767 raises
    // error 6 instead of wrapping.
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        Raise(Overflow, QStringLiteral("Overflow"));
    return static_cast<qint16>(value);
}

// The store system's customer-name text; nothing in this program sets it.
QString customerName()
{
    return {};
}

} // namespace

frmMsg::frmMsg()
{
    setObjectName(QStringLiteral("frmMsg"));
    // A fixed border without title-bar buttons: the message closes by time, key or click only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setFixedSize(platform::twipsToPixels(7065), platform::twipsToPixels(4320));
    setColors(this, Blue, Qt::white);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTwipsGeometry(Frame1, 60, 60, 6960, 4110);
    setColors(Frame1, Blue, Qt::white);

    txtMsg = new QPlainTextEdit(Frame1);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    setTwipsGeometry(txtMsg, 780, 600, 5445, 3195);
    txtMsg->setReadOnly(true);
    txtMsg->setFont(platform::layoutFont(QStringLiteral("Times New Roman"), 15.75, true));
    setColors(txtMsg, QColor(255, 255, 192), QColor(192, 0, 0));

    imgLogo = new ImageBox(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    setTwipsGeometry(imgLogo, 180, 750, 615, 585);
    imgLogo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64));

    lblCustName = new QLabel(Frame1);
    lblCustName->setObjectName(QStringLiteral("lblCustName"));
    setTwipsGeometry(lblCustName, 150, 210, 2625, 375);
    lblCustName->setFont(platform::layoutFont(QStringLiteral("Arial"), 14.25, false));
    setTextColor(lblCustName, LightCyan);

    lblMsg = new QLabel(Frame1);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMsg->setFont(platform::layoutFont(QStringLiteral("Times New Roman"), 18, true));
    setTextColor(lblMsg, LightCyan);

    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &frmMsg::Timer1_Timer);

    // The window sees every key first, whichever control has the focus; clicks on the frame
    // or the message close it too.
    installEventFilter(this);
    txtMsg->installEventFilter(this);
    txtMsg->viewport()->installEventFilter(this);
    Frame1->installEventFilter(this);

    lblCustName->setText(customerName());
    lblMsg->setText(QGuiApplication::applicationDisplayName());
    lblMsg->adjustSize();
    const int right = platform::twipsToPixels(5670);
    // The label is first sized to its text, then moved so that its right edge sits at 5670 twips
    // inside the frame, however long the name is.
    lblMsg->move(right - lblMsg->width(), platform::twipsToPixels(150));
    txtMsg->clear();
}

void frmMsg::SHOWMSG(QString message, int seconds)
{
    Trap(QStringLiteral("frmMsg_ShowMsg"), [&] {
        // Loaded for this message alone and unloaded on the way out.
        frmMsg form;
        form.hide();
        form.showModal(message, seconds);
    });
}

void frmMsg::showModal(const QString& message, int seconds)
{
    m_showSeconds = toInteger16(seconds);
    // The count restarts for each message, so the full time is given from the moment of showing.
    m_ticks = 0;
    Timer1->start(TickMilliseconds);
    txtMsg->setPlainText(message);
    setEnabled(true);
    CenterWindow(this);
    exec();
}

void frmMsg::Timer1_Timer()
{
    Trap(QStringLiteral("frmMsg_Timer1_Timer"), [&] {
        ++m_ticks;
        // Example: with 3 seconds, ticks 1 and 2 beep and bring the window forward, and tick 3
        // closes it, two beeps in about three seconds; 1 second or less closes at the first tick
        // without a beep.
        if (m_ticks < m_showSeconds) {
            platform::ui::beep();
            setEnabled(true);
            activateWindow();
            setFocus();
        } else {
            unloadForm();
        }
    });
}

void frmMsg::unloadForm()
{
    Timer1->stop();
    // Hiding a modal dialog ends its exec, so showModal and then SHOWMSG return.
    hide();
}

bool frmMsg::eventFilter(QObject* watched, QEvent* event)
{
    // Only the frame and the text's viewport count as the message; a release over the labels or
    // the logo does not close the window.
    const bool clickOnMessage =
        event->type() == QEvent::MouseButtonRelease && (watched == Frame1 || watched == txtMsg->viewport());
    if (event->type() == QEvent::KeyPress || clickOnMessage) {
        unloadForm();
        // Returning true swallows the key, so it never reaches txtMsg or the dialog's own key
        // handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace common
