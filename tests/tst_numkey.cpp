/*
 * Exercises the numeric keypad form frmNumKey through its static entry points ShowInput,
 * ShowInput2 and EnterPWD. Each test hands onModalWindow a script for the next "frmNumKey" window
 * before it calls an entry point. The script presses keys through press() and copies what the
 * window shows into locals. The assertions on those locals and on the entry point's result come
 * only after the call returns. The tests cover key editing and the text handed back, the caption
 * and prompt of each entry point, password masking, where the form sits and whether it stays
 * loaded, and closing by the close box.
 */
#include "common/basWindow.h"
#include "common/frmNumKey.h"
#include "platform/ElasticPanel.h"
#include "platform/Twips.h"
#include "support/ModalDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using common::frmNumKey;

namespace {

using Keypad = common::LoadedForm<frmNumKey>;

// A key of a script: a control name ("cmdNum(7)", "cmdBack") is a touch on that key,
// a key name ("Esc", "Enter", "Backspace", "Delete") or a single character is typed.
void press(QWidget* window, const QString& key)
{
    // Names starting with "cmd" are on-screen keys, clicked through the QPushButton of that object
    // name; a name with no such button fails the test and reports the name.
    if (key.startsWith(u"cmd")) {
        auto* button = window->findChild<QPushButton*>(key);
        QVERIFY2(button, qPrintable(key));
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (key == u"Esc") {
        // Each typed key goes out with its key code and the character it produces, so the form
        // gets a full key event whether it reads the code or the text; Delete produces no
        // character and passes none.
        typeKey(window, Qt::Key_Escape, QStringLiteral("\x1b"));
    } else if (key == u"Enter") {
        typeKey(window, Qt::Key_Return, QStringLiteral("\r"));
    } else if (key == u"Backspace") {
        typeKey(window, Qt::Key_Backspace, QStringLiteral("\b"));
    } else if (key == u"Delete") {
        typeKey(window, Qt::Key_Delete);
    } else {
        // Any other key is one character. QKeySequence turns it into a key code ("4" gives
        // Qt::Key_4, "." gives Qt::Key_Period), and the character itself is the text. "n" and "N"
        // both map to Qt::Key_N and differ only in their text; the rows expect "n" to enter a dot
        // while "N" does nothing.
        typeKey(window, QKeySequence(key)[0].key(), key);
    }
}

// Reads text() of the "txtDisp" box, which is the real value even when the box masks it;
// passwordShowsAsterisks reads displayText() to see the mask instead.
QString displayText(QWidget* window)
{
    return window->findChild<QLineEdit*>(QStringLiteral("txtDisp"))->text();
}

// The prompt is the caption of the "elaMsg" panel.
QString prompt(QWidget* window)
{
    return window->findChild<platform::ElasticPanel*>(QStringLiteral("elaMsg"))->caption();
}

} // namespace

class TestNumKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keySequence_data();
    void keySequence();
    void captionAndPrompt_data();
    void captionAndPrompt();
    void passwordShowsAsterisks();
    void staysLoadedAtBottomRight();
    void closeBoxUnloadsWithoutAnswer();
};

// Each row starts ShowInput with startText and presses the keys in order. It expects display in
// the box before closingKey, the entry point's return value to be confirmed, and callerText left
// in the caller's string.
void TestNumKey::keySequence_data()
{
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("closingKey");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("callerText");

    // keySequence fills the caller's string with "caller" first, so rows closed without confirming
    // expect exactly this value untouched.
    const QString caller = QStringLiteral("caller");
    // Trace: "1" then "2" give "12", back drops the last digit to leave "1", and "3" gives "13".
    QTest::newRow("1, 2, back, 3") << QString()
                                   << QStringList{"cmdNum(1)", "cmdNum(2)", "cmdBack", "cmdNum(3)"} << "13"
                                   << "cmdEnter" << true << "13";
    // cmdNum(10) enters two zeros per press, so two presses give "0000".
    QTest::newRow("00 twice") << QString() << QStringList{"cmdNum(10)", "cmdNum(10)"} << "0000"
                              << "cmdEnter" << true << "0000";
    // Confirming an empty box still returns true and replaces the caller's text with "", unlike
    // the cancelling rows.
    QTest::newRow("OK on empty") << QString() << QStringList{} << ""
                                 << "cmdEnter" << true << "";
    QTest::newRow("start text extended") << "12" << QStringList{"cmdNum(3)"} << "123"
                                         << "cmdEnter" << true << "123";
    // The box shows "45", yet Esc returns false and the caller's string keeps "caller".
    QTest::newRow("Esc keeps the caller's text") << "4" << QStringList{"cmdNum(5)"} << "45"
                                                 << "Esc" << false << caller;
    QTest::newRow("leave key keeps the caller's text") << QString() << QStringList{"cmdNum(9)"} << "9"
                                                       << "cmdExit" << false << caller;
    // Trace: "7", then cmdDel clears to "", cmdBack on the empty box leaves "", cmdDot gives ".",
    // "0" gives ".0", and a second dot gives ".0."; a second dot is accepted.
    QTest::newRow("dot, clear and back on empty")
        << QString() << QStringList{"cmdNum(7)", "cmdDel", "cmdBack", "cmdDot", "cmdNum(0)", "cmdDot"}
        << ".0."
        << "cmdEnter" << true << ".0.";
    QTest::newRow("typed digits, dot and n")
        << QString() << QStringList{"0", "4", ".", "5", "n", "6"} << "04.5.6"
        << "Enter" << true << "04.5.6";
    // Trace: "88" plus "7" is "887", Delete empties the whole box, "9" and "1" give "91", and
    // Backspace drops one character to leave "9".
    QTest::newRow("typed backspace and delete")
        << "88" << QStringList{"7", "Delete", "9", "1", "Backspace"} << "9"
        << "Enter" << true << "9";
    QTest::newRow("other keys do nothing") << "1" << QStringList{"a", "+", "N", "-"} << "1"
                                           << "Enter" << true << "1";
}

void TestNumKey::keySequence()
{
    QFETCH(QString, startText);
    QFETCH(QStringList, keys);
    QFETCH(QString, display);
    QFETCH(QString, closingKey);
    QFETCH(bool, confirmed);
    QFETCH(QString, callerText);

    // Copied before the closing key, because the cancelling rows need the box's content and the
    // caller's final text compared separately; the two differ there.
    QString shownBeforeClosing;
    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        for (const QString& key : keys)
            press(window, key);
        shownBeforeClosing = displayText(window);
        press(window, closingKey);
    });
    QString text = QStringLiteral("caller");
    QCOMPARE(frmNumKey::ShowInput(text, startText), confirmed);
    QCOMPARE(shownBeforeClosing, display);
    QCOMPARE(text, callerText);
}

enum class Operation { ShowInput, ShowInput2, EnterPWD };

void TestNumKey::captionAndPrompt_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("promptText");

    // ShowInput2 with a heading uses it as both caption and prompt; without one it shows the
    // default caption in both places.
    QTest::newRow("ShowInput") << Operation::ShowInput << QString() << "數字輸入視窗"
                               << "請輸入數字..";
    QTest::newRow("ShowInput2 without heading") << Operation::ShowInput2 << QString() << "數字輸入視窗"
                                                << "數字輸入視窗";
    QTest::newRow("ShowInput2 with heading") << Operation::ShowInput2 << "請輸入連線密碼(四碼數字)"
                                             << "請輸入連線密碼(四碼數字)"
                                             << "請輸入連線密碼(四碼數字)";
    QTest::newRow("EnterPWD") << Operation::EnterPWD << QString() << "密碼輸入視窗"
                              << "請輸入密碼";
}

void TestNumKey::captionAndPrompt()
{
    QFETCH(Operation, operation);
    QFETCH(QString, heading);
    QFETCH(QString, caption);
    QFETCH(QString, promptText);

    QString shownCaption;
    QString shownPrompt;
    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        shownCaption = window->windowTitle();
        shownPrompt = prompt(window);
        // Every row closes with cmdExit, so the entry point's result is not checked here.
        press(window, QStringLiteral("cmdExit"));
    });
    QString text;
    switch (operation) {
    case Operation::ShowInput:
        frmNumKey::ShowInput(text);
        break;
    case Operation::ShowInput2:
        frmNumKey::ShowInput2(text, heading);
        break;
    case Operation::EnterPWD:
        frmNumKey::EnterPWD(text);
        break;
    }
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownPrompt, promptText);
}

// EnterPWD starts from "482", and one touch of 4 makes "4824". The box shows four asterisks while
// the caller receives the digits. A later ShowInput must show its start text "12" in plain form,
// so the password mask does not carry over.
void TestNumKey::passwordShowsAsterisks()
{
    QString shown;
    QString shownAfterwardsInPlainForm;
    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        press(window, QStringLiteral("cmdNum(4)"));
        shown = window->findChild<QLineEdit*>(QStringLiteral("txtDisp"))->displayText();
        press(window, QStringLiteral("cmdEnter"));
    });
    QString password;
    QVERIFY(frmNumKey::EnterPWD(password, QStringLiteral("482")));
    QCOMPARE(shown, QStringLiteral("****"));
    QCOMPARE(password, QStringLiteral("4824"));

    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        shownAfterwardsInPlainForm = window->findChild<QLineEdit*>(QStringLiteral("txtDisp"))->displayText();
        press(window, QStringLiteral("cmdExit"));
    });
    // Closed with cmdExit, ShowInput returns false.
    QVERIFY(!frmNumKey::ShowInput(password, QStringLiteral("12")));
    QCOMPARE(shownAfterwardsInPlainForm, QStringLiteral("12"));
}

// After Enter, the form's frame sits flush with the screen's right edge, with its bottom 375 twips
// above the screen's bottom. QRect's bottom() names the last pixel row, so adding 1 on both sides
// compares the edges themselves. A second ShowInput opens the same widget, which survives hidden
// after Enter rather than being destroyed.
void TestNumKey::staysLoadedAtBottomRight()
{
    QPointer<QWidget> first;
    QRect placed;
    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        first = window;
        placed = window->frameGeometry();
        press(window, QStringLiteral("cmdEnter"));
    });
    QString text;
    QVERIFY(frmNumKey::ShowInput(text));

    const QRect screen = first->screen()->geometry();
    QCOMPARE(placed.right(), screen.right());
    QCOMPARE(placed.bottom() + 1, screen.bottom() + 1 - platform::twipsToPixels(375));

    QPointer<QWidget> second;
    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        second = window;
        press(window, QStringLiteral("cmdEnter"));
    });
    QVERIFY(frmNumKey::ShowInput(text));
    // The widget from the first call must still exist for the identity check below.
    QVERIFY(first);
    QCOMPARE(second, first);
    QVERIFY(first->isHidden());
}

// Closing by the window's close box returns false and leaves the caller's text. It also unloads
// the form and destroys its widget, so the QPointer reads null.
void TestNumKey::closeBoxUnloadsWithoutAnswer()
{
    QPointer<QWidget> closed;
    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        closed = window;
        press(window, QStringLiteral("cmdNum(5)"));
        window->close();
    });
    QString text = QStringLiteral("caller");
    QVERIFY(!frmNumKey::ShowInput(text));
    QCOMPARE(text, QStringLiteral("caller"));
    QVERIFY(!Keypad::isLoaded());
    QVERIFY(!closed);
}

QTEST_MAIN(TestNumKey)
#include "tst_numkey.moc"
