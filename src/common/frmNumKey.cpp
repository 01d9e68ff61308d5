/*
 * Offers an on-screen keypad that collects digits, a decimal point and a double zero into a
 * read-only display, shown plainly or masked as a password. The three public entry points differ
 * only in caption, prompt and echo mode, and all run openKeypad. It reuses the one loaded window,
 * resets it in prepare, runs it modally and copies the display to the caller only when OK ended
 * the wait. Buttons and the physical keyboard reach the same handlers, since an event filter on
 * the window and each child hands every key to Form_KeyDown and then to Form_KeyPress. m_confirmed
 * and m_closedByTitleBar carry the outcome of one call.
 */
#include "common/frmNumKey.h"

#include "common/basBase.h"
#include "common/basWindow.h"
#include "platform/ElasticPanel.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace common {

namespace {

const QString NumberCaption = QStringLiteral("數字輸入視窗");
const QString NumberPrompt = QStringLiteral("請輸入數字..");
const QString PasswordCaption = QStringLiteral("密碼輸入視窗");
const QString PasswordPrompt = QStringLiteral("請輸入密碼");

const QColor WindowGrey(192, 192, 192);
const QColor KeyGrey(224, 224, 224);
const QColor DisplayYellow(255, 255, 128);

constexpr int DoubleZeroKey = 10;
constexpr double DigitPoints = 24;
constexpr double OtherKeyPoints = 18;

// The character a key types, with the control keys given the codes the keypad reacts to.
QChar keyAscii(const QKeyEvent* event)
{
    // The control keys are mapped by key code rather than by text, so Return and the numeric pad's
    // Enter both give a carriage return.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Escape:
        return QChar(0x1b);
    case Qt::Key_Backspace:
        return QChar(u'\b');
    default:
        // Keys that type nothing, such as the arrows, give a null character, which Form_KeyPress
        // passes on as unhandled.
        return event->text().isEmpty() ? QChar() : event->text().front();
    }
}

} // namespace

frmNumKey::frmNumKey()
{
    setObjectName(QStringLiteral("frmNumKey"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::twipsToPixels(4935), platform::twipsToPixels(6015));
    setColors(this, WindowGrey, Qt::black);

    txtDisp = new QLineEdit(this);
    txtDisp->setObjectName(QStringLiteral("txtDisp"));
    setTwipsGeometry(txtDisp, 30, 150, 4875, 765);
    txtDisp->setReadOnly(true);
    txtDisp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtDisp->setFont(platform::layoutFont(QStringLiteral("Times New Roman"), 36, true));
    // The password form shows each character as the store system's asterisk, whatever the style's mask.
    txtDisp->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    setColors(txtDisp, DisplayYellow, Qt::black);

    buildKeys();

    elaSBar = new platform::ElasticPanel(this);
    elaSBar->setObjectName(QStringLiteral("elaSBar"));
    setTwipsGeometry(elaSBar, 0, 5370, 4935, 645);
    elaMsg = new platform::ElasticPanel(elaSBar);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    setTwipsGeometry(elaMsg, 300, 120, 4290, 420);

    Trap(QStringLiteral("frmNumKey_Form_Load"), [&] {
        // Key preview: the window sees every key before the control that has the focus.
        installEventFilter(this);
        // findChildren runs after every control has been built, so the keys, the display and both
        // panels get the filter; a control added later would not.
        for (QWidget* control : findChildren<QWidget*>())
            control->installEventFilter(this);
        elaMsg->setCaption(NumberCaption);
    });
}

void frmNumKey::buildKeys()
{
    const std::array<int, 3> lefts{180, 1350, 2520};
    const std::array<int, 4> tops{1050, 2100, 3150, 4200};
    for (int digit = 1; digit <= 9; ++digit) {
        // Rows run bottom-up as on a calculator: digit 5 gives row 2 - 4 / 3 = 1 and column 4 % 3
        // = 1, so left 1350 and top 2100, while 1 to 3 sit on row 2.
        const int row = 2 - (digit - 1) / 3;
        const int column = (digit - 1) % 3;
        cmdNum[digit] = addKey(QStringLiteral("cmdNum(%1)").arg(digit), QString::number(digit), lefts[column],
                               tops[row], 1000, 1000, DigitPoints);
    }
    cmdNum[0] =
        addKey(QStringLiteral("cmdNum(0)"), QStringLiteral("0"), lefts[0], tops[3], 1000, 1000, DigitPoints);
    // Index 10 of cmdNum is the double zero; cmdNum_Click recognises it through DoubleZeroKey.
    cmdNum[DoubleZeroKey] = addKey(QStringLiteral("cmdNum(10)"), QStringLiteral("00"), lefts[1], tops[3],
                                   1000, 1000, DigitPoints);
    cmdDot =
        addKey(QStringLiteral("cmdDot"), QStringLiteral("."), lefts[2], tops[3], 1000, 1000, DigitPoints);
    for (int index = 0; index < int(cmdNum.size()); ++index)
        connect(cmdNum[index], &QPushButton::clicked, this, [this, index] { cmdNum_Click(index); });
    connect(cmdDot, &QPushButton::clicked, this, [this] { appendToDisplay(QStringLiteral(".")); });

    cmdBack = addKey(QStringLiteral("cmdBack"), QString(), 3780, 1080, 1000, 795, OtherKeyPoints);
    cmdBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    cmdBack->setIconSize(cmdBack->size() / 2);
    cmdDel = addKey(QStringLiteral("cmdDel"), QStringLiteral("清除"), 3780, 1950, 1000, 795, OtherKeyPoints);
    cmdExit =
        addKey(QStringLiteral("cmdExit"), QStringLiteral("離開"), 3780, 2820, 1000, 795, OtherKeyPoints);
    cmdEnter =
        addKey(QStringLiteral("cmdEnter"), QStringLiteral("確定"), 3750, 3690, 1035, 1515, OtherKeyPoints);
    cmdEnter->setDefault(true);
    connect(cmdBack, &QPushButton::clicked, this, &frmNumKey::cmdBack_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmNumKey::cmdDel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmNumKey::cmdExit_Click);
    connect(cmdEnter, &QPushButton::clicked, this, &frmNumKey::cmdEnter_Click);
}

QPushButton* frmNumKey::addKey(const QString& name, const QString& text, int left, int top, int width,
                               int height, double pointSize)
{
    auto* key = new QPushButton(text, this);
    key->setObjectName(name);
    setTwipsGeometry(key, left, top, width, height);
    key->setFont(platform::layoutFont(QStringLiteral("Times New Roman"), pointSize, true));
    setColors(key, KeyGrey, Qt::black);
    return key;
}

bool frmNumKey::ShowInput(QString& pvInputText, const QString& pvDefault)
{
    return openKeypad(pvInputText, NumberCaption, NumberPrompt, Display::Plain, pvDefault);
}

bool frmNumKey::ShowInput2(QString& pvInputText, const QString& pvHead, const QString& pvDefault)
{
    const QString head = pvHead.isEmpty() ? NumberCaption : pvHead;
    return openKeypad(pvInputText, head, head, Display::Plain, pvDefault);
}

bool frmNumKey::EnterPWD(QString& pvInputText, const QString& pvDefault)
{
    return openKeypad(pvInputText, PasswordCaption, PasswordPrompt, Display::Password, pvDefault);
}

bool frmNumKey::openKeypad(QString& pvInputText, const QString& caption, const QString& prompt,
                           Display display, const QString& pvDefault)
{
    // The same window serves every call; it is built only on the first call or after a close-box
    // unload.
    frmNumKey& form = LoadedForm<frmNumKey>::load();
    form.prepare(caption, prompt, display, pvDefault);
    form.exec();
    // Read before the unload below, which deletes the form.
    const bool confirmed = form.m_confirmed;
    if (confirmed)
        pvInputText = form.txtDisp->text();
    if (form.m_closedByTitleBar)
        LoadedForm<frmNumKey>::unload();
    return confirmed;
}

void frmNumKey::prepare(const QString& caption, const QString& prompt, Display display,
                        const QString& pvDefault)
{
    setWindowTitle(caption);
    elaMsg->setCaption(prompt);
    // The echo mode is set on every call because the same window serves numbers and passwords.
    txtDisp->setEchoMode(display == Display::Password ? QLineEdit::Password : QLineEdit::Normal);
    txtDisp->setText(pvDefault);
    // Both flags are reset so that a confirmation or close from an earlier call cannot leak into
    // this one.
    m_confirmed = false;
    m_closedByTitleBar = false;
    PlaceBottomRight(this);
}

void frmNumKey::appendToDisplay(const QString& text)
{
    txtDisp->setText(txtDisp->text() + text);
}

void frmNumKey::cmdNum_Click(int index)
{
    // Index 10 types "00"; every other index types its own digit.
    appendToDisplay(index == DoubleZeroKey ? QStringLiteral("00") : QString::number(index));
    // With a number on the display, OK is the likely next touch: it carries the focus mark.
    cmdEnter->setFocus();
}

void frmNumKey::cmdBack_Click()
{
    Trap(QStringLiteral("frmNumKey_cmdBack_Click"), [&] {
        QString text = txtDisp->text();
        // chop on an empty string leaves it empty, so Back on an empty display does nothing.
        text.chop(1);
        txtDisp->setText(text);
    });
}

void frmNumKey::cmdDel_Click()
{
    txtDisp->clear();
}

void frmNumKey::cmdEnter_Click()
{
    Trap(QStringLiteral("frmNumKey_cmdEnter_Click"), [&] {
        m_confirmed = true;
        // Hiding ends exec in openKeypad, which then sees m_confirmed set.
        hide();
    });
}

void frmNumKey::cmdExit_Click()
{
    // Hides without setting m_confirmed, so the caller's text stays as it was.
    Trap(QStringLiteral("frmNumKey_cmdExit_Click"), [&] { hide(); });
}

bool frmNumKey::Form_KeyDown(int key)
{
    bool handled = false;
    Trap(QStringLiteral("frmNumKey_Form_KeyDown"), [&] {
        // Delete clears the display like the Clear key and is reported handled, so it goes no
        // further.
        if (key == Qt::Key_Delete) {
            cmdDel_Click();
            handled = true;
        }
    });
    return handled;
}

bool frmNumKey::Form_KeyPress(QChar keyAscii)
{
    bool handled = true;
    Trap(QStringLiteral("frmNumKey_Form_KeyPress"), [&] {
        // The code-point check keeps to ASCII 0 to 9, since isDigit also accepts digits of other
        // scripts.
        if (keyAscii.isDigit() && keyAscii.unicode() < 128)
            appendToDisplay(QString(keyAscii));
        else if (keyAscii == u'.' || keyAscii == u'n')
            appendToDisplay(QStringLiteral("."));
        else if (keyAscii == u'\b')
            cmdBack_Click();
        else if (keyAscii == u'\r')
            cmdEnter_Click();
        else if (keyAscii.unicode() == 0x1b)
            cmdExit_Click();
        else
            handled = false;
    });
    return handled;
}

bool frmNumKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Form_KeyDown runs first and the character path only when it declines; a key handled by
        // either never reaches the focused control.
        if (Form_KeyDown(key->key()) || Form_KeyPress(keyAscii(key)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmNumKey::closeEvent(QCloseEvent* event)
{
    // The close box unloads the keypad; the call then returns without a confirmation.
    m_closedByTitleBar = true;
    QDialog::closeEvent(event);
}

} // namespace common
