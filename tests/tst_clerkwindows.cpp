/*
 * Tests the clerk interface returned by clerk(), which the code calls to ask the user something.
 * One group runs against the real windows installed at start-up: confirmation, numeric keypad,
 * calendar, message box and wait window. Those tests drive each modal window from an onModalWindow
 * handler registered before the call that shows it. A second group installs a ScriptedClerk with
 * setClerk. The scripted clerk gives queued answers in order, uses fixed defaults when nothing is
 * queued, records every call with its kind and arguments, and stops being the installed clerk once
 * it goes out of scope.
 */
#include "common/ClerkWindows.h"
#include "common/RealClerkWindows.h"
#include "platform/FlexGridView.h"
#include "support/ModalDriver.h"
#include "support/ScriptedClerk.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using common::clerk;
using common::MsgAnswer;
using common::MsgButtons;
using common::MsgIcon;
using Kind = ScriptedClerk::Kind;

class TestClerkWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // As the program does at start-up.
    void initTestCase() { common::installRealWindows(); }
    void realWindowsAnswerTheSeam();
    void textFromOutsideIsShownAsPlainText_data();
    void textFromOutsideIsShownAsPlainText();
    void waitWindowEndsWithTheWaitOrTheCancel();
    void scriptedAnswersInOrder();
    void unscriptedAnswers_data();
    void unscriptedAnswers();
    void scriptedClerkUninstallsItself();
};

void TestClerkWindows::realWindowsAnswerTheSeam()
{
    // Cancel on the confirmation window makes sureShowMsg return false.
    onModalWindow(QStringLiteral("frmSure"), [](QWidget* window) {
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    QVERIFY(!clerk().sureShowMsg(QStringLiteral("確定要傳送嗎?"), QString(), QStringLiteral("Y"), nullptr,
                                 QStringLiteral("確定"), QStringLiteral("取消"), false));

    QString heading;
    onModalWindow(QStringLiteral("frmNumKey"), [&](QWidget* window) {
        heading = window->windowTitle();
        // The keypad buttons are found by their object names; the digits build the text in click
        // order and cmdEnter accepts it.
        for (const char* key : {"cmdNum(0)", "cmdNum(7)", "cmdNum(3)", "cmdNum(0)", "cmdEnter"})
            QTest::mouseClick(window->findChild<QWidget*>(QLatin1String(key)), Qt::LeftButton);
    });
    QString time;
    // showInput2 writes the typed text into its first argument and shows the prompt as the window
    // title.
    QVERIFY(clerk().showInput2(time, QStringLiteral("請輸入生產時間(四位數字)"), QString()));
    QCOMPARE(time, QStringLiteral("0730"));
    QCOMPARE(heading, QStringLiteral("請輸入生產時間(四位數字)"));

    onModalWindow(QStringLiteral("frmFgDate"), [](QWidget* window) {
        auto* view = window->findChild<platform::FlexGridView*>(QStringLiteral("fgCal"));
        // 1 March 2024 is a Friday: the 5th is the Tuesday of the second week.
        const QRect day5 = view->visualRect(view->grid().cellIndex(2, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, day5.center());
    });
    QDate picked;
    QVERIFY(clerk().pickDate(QDate(2024, 3, 1), picked));
    QCOMPARE(picked, QDate(2024, 3, 5));
}

void TestClerkWindows::textFromOutsideIsShownAsPlainText_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("message box") << QStringLiteral("msgBox");
    QTest::newRow("confirmation window") << QStringLiteral("frmSure");
}

// A host's reply text that names a local image: shown as the text it is, the file never
// loaded. Loaded, the image would make the window's text as tall as the image.
void TestClerkWindows::textFromOutsideIsShownAsPlainText()
{
    QFETCH(QString, window);
    // A real 600 by 600 image file, so rendering it as rich text would give a label at least 600
    // pixels tall.
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("big.png"));
    QImage pixels(600, 600, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    QVERIFY(pixels.save(image));
    const QString text = QStringLiteral("<img src='file://%1' width=600 height=600>").arg(image);

    int tallestText = 0;
    onModalWindow(window, [&](QWidget* shown) {
        // Only labels whose text is exactly the raw markup count. tallestText stays 0 unless the
        // markup is kept as it is, and the first check then fails.
        for (const QLabel* label : shown->findChildren<QLabel*>()) {
            if (label->text() == text)
                tallestText = std::max(label->sizeHint().height(), label->heightForWidth(label->width()));
        }
        shown->close();
    });
    if (window == u"msgBox")
        clerk().msgBox(text, QStringLiteral("zureze"), MsgIcon::Critical, MsgButtons::Ok);
    else
        clerk().sureShowMsg(text, QString(), QStringLiteral("N"), nullptr, QStringLiteral("確定"),
                            QStringLiteral("取消"), false);
    QVERIFY(tallestText > 0);
    // 300 lies well below the 600-pixel image, so a label that loaded the image cannot pass.
    QVERIFY2(tallestText < 300, qPrintable(QString::number(tallestText)));
}

// The wait window closes by itself when the wait is over, and its cancel button stops a wait
// that goes on.
void TestClerkWindows::waitWindowEndsWithTheWaitOrTheCancel()
{
    const QString message = QStringLiteral("另一台電腦正在存同一天的訂單,等它存完…");
    int asked = 0;
    // The condition is asked again while it returns true. Here it returns true twice and false on
    // the third call, so the wait ends by itself with true after three calls.
    QVERIFY(clerk().waitCancellable(message, [&] { return ++asked < 3; }));
    QCOMPARE(asked, 3);

    QString shown;
    onModalWindow(QStringLiteral("frmWait"), [&](QWidget* window) {
        shown = window->findChild<QLabel*>(QStringLiteral("lblWait"))->text();
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    // The condition never ends the wait, so only the cancel button can end it, and then
    // waitCancellable returns false.
    QVERIFY(!clerk().waitCancellable(message, [] { return true; }));
    QCOMPARE(shown, message);
}

void TestClerkWindows::scriptedAnswersInOrder()
{
    ScriptedClerk scripted;
    // A scripted clerk takes answers from a queue for each kind of call, in order. Both sure
    // answers are queued before the first call that uses one.
    common::setClerk(&scripted);
    scripted.queueSure(false);
    scripted.queueSure(true);
    scripted.queueInput(QStringLiteral("4826"));
    scripted.queueInputCancel();
    scripted.queueDate(QDate(2024, 3, 5));
    scripted.queueMsgBox(MsgAnswer::No);
    scripted.queuePath(QStringLiteral("/tmp/orders"));

    QVERIFY(!clerk().sureShowMsg(QStringLiteral("Q1"), QStringLiteral("訊息視窗"), QStringLiteral("Y"),
                                 nullptr, QStringLiteral("確定"), QStringLiteral("取消"), false));
    // msgShowMsg takes no queued answer, yet it is still recorded as a call.
    clerk().msgShowMsg(QStringLiteral("請輸入訂貨日期"), 3);
    QVERIFY(clerk().sureShowMsg(QStringLiteral("Q2"), QString(), QStringLiteral("N"), nullptr,
                                QStringLiteral("確定"), QStringLiteral("取消"), true));
    QString password = QStringLiteral("old");
    QVERIFY(clerk().showInput2(password, QStringLiteral("請輸入連線密碼(四碼數字)"), QString()));
    QCOMPARE(password, QStringLiteral("4826"));
    // The queued cancel makes showInput return false and leave its text as it was.
    QVERIFY(!clerk().showInput(password, QStringLiteral("9")));
    QCOMPARE(password, QStringLiteral("4826"));
    QDate picked;
    QVERIFY(clerk().pickDate(QVariant(), picked));
    QCOMPARE(picked, QDate(2024, 3, 5));
    QCOMPARE(
        clerk().msgBox(QStringLiteral("?"), QStringLiteral("zureze"), MsgIcon::Question, MsgButtons::YesNo),
        MsgAnswer::No);
    QCOMPARE(clerk().browseFolder(QStringLiteral("選擇資料夾")), QStringLiteral("/tmp/orders"));
    // Every queued answer was used, none left over.
    QCOMPARE(scripted.unusedAnswers(), 0);

    const QList<Kind> kinds{Kind::SureShowMsg, Kind::MsgShowMsg, Kind::SureShowMsg, Kind::ShowInput2,
                            Kind::ShowInput,   Kind::PickDate,   Kind::MsgBox,      Kind::BrowseFolder};
    QCOMPARE(scripted.calls().size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i)
        QCOMPARE(scripted.calls().at(i).kind, kinds.at(i));
    // calls(kind) keeps only the calls of that kind, so index 1 is the second sureShowMsg, even
    // though it is the third call overall.
    const ScriptedClerk::Call second = scripted.calls(Kind::SureShowMsg).at(1);
    QCOMPARE(second.message, QStringLiteral("Q2"));
    QCOMPARE(second.args, (QStringList{"N", "false", "確定", "取消", "true"}));
    QCOMPARE(scripted.calls(Kind::ShowInput2).first().message, QStringLiteral("請輸入連線密碼(四碼數字)"));
    QCOMPARE(scripted.calls(Kind::MsgShowMsg).first().message, QStringLiteral("請輸入訂貨日期"));
    QCOMPARE(scripted.calls(Kind::BrowseFolder).first().title, QStringLiteral("選擇資料夾"));
}

void TestClerkWindows::unscriptedAnswers_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("answer");

    // The answers an unscripted clerk gives when nothing is queued, written as text so that every
    // kind fits one column.
    QTest::newRow("OK message box") << Kind::MsgBox << "OK";
    QTest::newRow("confirmation") << Kind::SureShowMsg << "true";
    // With nothing queued, showInput and enterPwd return true and replace the caller's text with
    // the start text they were given.
    QTest::newRow("keypad keeps the start text") << Kind::ShowInput << "true 12";
    QTest::newRow("password keeps the start text") << Kind::EnterPwd << "true 12";
    QTest::newRow("calendar left") << Kind::PickDate << "false";
    QTest::newRow("save dialog cancelled") << Kind::SaveFileName << "";
}

void TestClerkWindows::unscriptedAnswers()
{
    QFETCH(Kind, kind);
    QFETCH(QString, answer);

    // A fresh scripted clerk for each row, so count(kind) sees only this row's call.
    ScriptedClerk scripted;
    common::setClerk(&scripted);
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    QString text = QStringLiteral("caller");
    QDate picked;
    QString given;
    switch (kind) {
    case Kind::MsgBox:
        given = clerk().msgBox(QStringLiteral("!"), QString(), MsgIcon::None, MsgButtons::OkCancel) ==
                        MsgAnswer::Ok
                    ? QStringLiteral("OK")
                    : QStringLiteral("other");
        break;
    case Kind::SureShowMsg:
        given = flag(clerk().sureShowMsg(QStringLiteral("?"), QString(), QStringLiteral("Y"), nullptr,
                                         QStringLiteral("確定"), QStringLiteral("取消"), false));
        break;
    case Kind::ShowInput:
        given = flag(clerk().showInput(text, QStringLiteral("12"))) + u' ' + text;
        break;
    case Kind::EnterPwd:
        given = flag(clerk().enterPwd(text, QStringLiteral("12"))) + u' ' + text;
        break;
    case Kind::PickDate:
        given = flag(clerk().pickDate(QDate(2024, 1, 1), picked));
        // An unscripted calendar leaves the out date invalid as well as returning false.
        QVERIFY(!picked.isValid());
        break;
    default:
        given = clerk().saveFileName(QStringLiteral("存檔"), QStringLiteral("CSV (*.csv)"),
                                     QStringLiteral("a.csv"));
        break;
    }
    QCOMPARE(given, answer);
    QCOMPARE(scripted.count(kind), 1);
}

void TestClerkWindows::scriptedClerkUninstallsItself()
{
    {
        ScriptedClerk scripted;
        common::setClerk(&scripted);
        // While the scripted clerk is in scope, clerk() returns that same object.
        QCOMPARE(&clerk(), static_cast<common::ClerkWindows*>(&scripted));
    }
    // Once it is destroyed, clerk() no longer returns any ScriptedClerk, neither this one nor one
    // installed by an earlier test.
    QVERIFY(dynamic_cast<ScriptedClerk*>(&clerk()) == nullptr);
}

QTEST_MAIN(TestClerkWindows)
#include "tst_clerkwindows.moc"
