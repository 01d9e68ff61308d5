/*
 * Tests the two message windows and the elastic-panel helper against a small SQLite item table.
 * Each window test first arms onModalWindow with a handler that reads the window's controls and
 * then clicks a button, presses a key or closes it, or leaves it alone. It then calls the static
 * SHOWMSG, whose answer and the values the handler recorded are compared once it returns.
 * initTestCase builds the sandbox and the ITEMS table that sureHeights and pickRst query.
 * BeepCounter takes over the beep hook for one test so beeps can be counted.
 */
#include "common/basVS.h"
#include "common/basWindow.h"
#include "common/frmMsg.h"
#include "common/frmSure.h"
#include "platform/Db.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGridView.h"
#include "platform/Twips.h"
#include "platform/Ui.h"
#include "support/ModalDriver.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using common::frmMsg;
using common::frmSure;

namespace {

using Sure = common::LoadedForm<frmSure>;

// The question the order posting asks, with the captions every caller passes.
bool askSure(const QString& message, const QString& answerMode, platform::Recordset* records = nullptr,
             bool shortForm = false)
{
    // Fixes the title and the OK/Cancel captions, so callers vary only the message, the answer
    // mode, the optional record set (null means no list) and the short form.
    return frmSure::SHOWMSG(message, QStringLiteral("訊息視窗"), answerMode, records, QStringLiteral("確定"),
                            QStringLiteral("取消"), shortForm);
}

// Looks the control up by object name among all descendants of the window, so nested buttons are
// found as well.
void click(QWidget* window, const QString& control)
{
    QTest::mouseClick(window->findChild<QWidget*>(control), Qt::LeftButton);
}

// Searches the top-level widgets by object name, and these include hidden ones. A true result
// therefore means the window still exists, and false after SHOWMSG proves it was unloaded, not
// merely hidden.
bool frmMsgLoaded()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return window->objectName() == u"frmMsg"; });
}

// Counts the beeps while it lives.
class BeepCounter {
public:
    // The hook captures this, so beeps are only counted while the counter lives. onBeep runs after
    // the increment, which lets dispElaMsg sample the panel's state at each beep.
    explicit BeepCounter(std::function<void()> onBeep = {})
    {
        platform::ui::setBeepHook([this, onBeep] {
            ++count;
            if (onBeep)
                onBeep();
        });
    }
    // Clears the hook so that beeps in later tests do not call into a destroyed counter.
    ~BeepCounter() { platform::ui::setBeepHook({}); }
    int count = 0;
};

// Data rows use this value to mean "call the overload without the optional argument", so the
// default is tested. It lies outside the real values the rows use (-1 to 3).
constexpr int OmittedArgument = -100;

} // namespace

class TestMsgWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void sureAnswerModes_data();
    void sureAnswerModes();
    void sureMessageArea_data();
    void sureMessageArea();
    void sureWrapsLongTexts_data();
    void sureWrapsLongTexts();
    void sureHeights_data();
    void sureHeights();
    void pickRst_data();
    void pickRst();
    void closingTheQuestionAnswersNo_data();
    void closingTheQuestionAnswersNo();

    void msgClosesByItself_data();
    void msgClosesByItself();
    void msgClosesAtOnce_data();
    void msgClosesAtOnce();

    void dispElaMsg_data();
    void dispElaMsg();
    void dispElaMsgWithoutPanelIsLogged();

private:
    // Runs the SQL on the shared connection opened in initTestCase.
    platform::Recordset query(const QString& sql) { return m_db.execute(sql); }

    // The sandbox lives for the whole run. dispElaMsgWithoutPanelIsLogged reads the error log from
    // its folder.
    std::unique_ptr<testsupport::ProgramSandbox> m_sandbox;
    platform::Db m_db;
};

void TestMsgWindows::initTestCase()
{
    m_sandbox = std::make_unique<testsupport::ProgramSandbox>();
    const QString file = testsupport::createSqliteFile(m_sandbox->folder());
    m_db.open(testsupport::sqliteConnectionString(file), 5);
    m_db.execute(QStringLiteral("CREATE TABLE ITEMS (ItemNo TEXT, ItemName TEXT, Price REAL)"));
    m_db.execute(QStringLiteral("INSERT INTO ITEMS VALUES ('A01', '紅豆麵包', 25)"));
    // A02's NULL price and A03's comma inside a name let pickRst check a blank cell and that
    // commas are kept as text.
    m_db.execute(QStringLiteral("INSERT INTO ITEMS VALUES ('A02', '菠蘿麵包', NULL)"));
    m_db.execute(QStringLiteral("INSERT INTO ITEMS VALUES ('A03', '奶酥, 大', 32.5)"));
}

void TestMsgWindows::cleanupTestCase()
{
    m_db.close();
}

void TestMsgWindows::sureAnswerModes_data()
{
    QTest::addColumn<QString>("answerMode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("question");

    QTest::newRow("N: information, OK") << "N"
                                        << "cmdOK" << true << false;
    QTest::newRow("n: information as well") << "n"
                                            << "cmdOK" << true << false;
    QTest::newRow("Y: question, OK") << "Y"
                                     << "cmdOK" << true << true;
    QTest::newRow("Y: question, Cancel") << "Y"
                                         << "cmdCancel" << false << true;
    QTest::newRow("empty mode: question") << ""
                                          << "cmdCancel" << false << true;
    // Only an exact "N" or "n" gives the information form. "NO" and the empty mode still show
    // Cancel.
    QTest::newRow("NO is no information mode") << "NO"
                                               << "cmdOK" << true << true;
}

void TestMsgWindows::sureAnswerModes()
{
    QFETCH(QString, answerMode);
    QFETCH(QString, button);
    QFETCH(bool, answer);
    QFETCH(bool, question);

    QString title, message, okCaption, cancelCaption;
    bool cancelShown = false;
    int barWidth = 0;
    QRect ok, cancel;
    // Captions and geometry are taken before the click, since the click ends the window.
    onModalWindow(QStringLiteral("frmSure"), [&](QWidget* window) {
        title = window->windowTitle();
        message = window->findChild<platform::ElasticPanel*>(QStringLiteral("elaMsg"))->caption();
        auto* cmdOK = window->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        auto* cmdCancel = window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        okCaption = cmdOK->text();
        cancelCaption = cmdCancel->text();
        cancelShown = cmdCancel->isVisible();
        ok = cmdOK->geometry();
        cancel = cmdCancel->geometry();
        barWidth = window->findChild<QWidget*>(QStringLiteral("elaSure"))->width();
        click(window, button);
    });
    const bool result =
        frmSure::SHOWMSG(QStringLiteral("本批次未訂貨:-2"), QStringLiteral("訊息視窗"), answerMode, nullptr,
                         QStringLiteral("是"), QStringLiteral("否"), false);
    QCOMPARE(result, answer);
    QCOMPARE(title, QStringLiteral("訊息視窗"));
    QCOMPARE(message, QStringLiteral("本批次未訂貨:-2"));
    QCOMPARE(okCaption, QStringLiteral("是"));
    QCOMPARE(cancelCaption, QStringLiteral("否"));
    QCOMPARE(cancelShown, question);
    if (!question) {
        // With Cancel hidden, OK is centred in the bar: a 400-pixel bar and a 100-pixel button
        // give a left edge of 150.
        QCOMPARE(ok.left(), (barWidth - ok.width()) / 2);
        return;
    }
    // Three equal gaps, the rest of the division after Cancel.
    const int gap = ok.left();
    // QRect::right() is left + width - 1, so the extra 1 turns the difference into a count of
    // empty pixels.
    QCOMPARE(cancel.left() - ok.right() - 1, gap);
    // The leftover pixels of the division go to the last gap. For example, a 400-pixel bar with
    // two 100-pixel buttons leaves 200, which gives 66 remainder 2. OK then spans 66–165 and
    // Cancel 232–331, so the last gap is 400 - 331 - 1 = 68, that is gap + 2.
    const int gapAfter = barWidth - cancel.right() - 1;
    QVERIFY(gapAfter >= gap && gapAfter <= gap + 2);
}

void TestMsgWindows::sureMessageArea_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("areaShown");

    QTest::newRow("text") << "請輸入訂貨日期" << true;
    QTest::newRow("text among blanks") << "  連線成功  " << true;
    QTest::newRow("blanks only") << "     " << false;
    QTest::newRow("empty") << "" << false;
    // Only blanks hide the area. A bare line break counts as text.
    QTest::newRow("line break") << "\r\n" << true;
}

void TestMsgWindows::sureMessageArea()
{
    QFETCH(QString, message);
    QFETCH(bool, areaShown);

    // Starts opposite to the expected value, so the comparison fails if the handler never ran.
    bool shown = !areaShown;
    bool buttonsShown = false;
    onModalWindow(QStringLiteral("frmSure"), [&](QWidget* window) {
        shown = window->findChild<QWidget*>(QStringLiteral("ela1"))->isVisible();
        buttonsShown = window->findChild<QWidget*>(QStringLiteral("cmdOK"))->isVisible() &&
                       window->findChild<QWidget*>(QStringLiteral("cmdCancel"))->isVisible();
        click(window, QStringLiteral("cmdOK"));
    });
    QVERIFY(askSure(message, QStringLiteral("Y")));
    QCOMPARE(shown, areaShown);
    QVERIFY(buttonsShown);
}

void TestMsgWindows::sureWrapsLongTexts_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("connection string without blanks")
        << u"連線失敗!\r\nProvider=MSDASQL;Driver={PostgreSQL_Unicode};Server=127.0.0.1;Port=54321;"
           u"Database=store_database;Uid=store_user;Pwd=****;\r\n"_qs;
    QTest::newRow("words") << u"The connection to the store database could not be opened, so the "
                              u"program works without it until the next start"_qs;
    QTest::newRow("short") << u"連線成功"_qs;
}

// The whole message can be read: every shown line fits the message area, and together they
// hold the message.
void TestMsgWindows::sureWrapsLongTexts()
{
    QFETCH(QString, message);
    QStringList lines;
    int areaWidth = 0;
    QFont font;
    onModalWindow(QStringLiteral("frmSure"), [&](QWidget* window) {
        auto* area = window->findChild<platform::ElasticPanel*>(QStringLiteral("elaMsg"));
        // The lines as the panel wrapped them, read before OK closes the window.
        lines = area->shownLines();
        const QLabel* caption = area->findChild<QLabel*>();
        areaWidth = caption->contentsRect().width();
        font = caption->font();
        click(window, QStringLiteral("cmdOK"));
    });
    askSure(message, QStringLiteral("N"));
    QVERIFY(areaWidth > 0);
    const QFontMetrics metrics(font);
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= areaWidth, qPrintable(line));
    // Blanks and CRLFs are removed on both sides, because wrapping may break at blanks and turn
    // line breaks into line ends. What remains must be the same characters in the same order.
    QCOMPARE(lines.join(QString()).remove(u' '), QString(message).remove(u"\r\n"_qs).remove(u' '));
}

void TestMsgWindows::sureHeights_data()
{
    QTest::addColumn<QString>("sql"); // "" for no record set
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<bool>("listShown");

    QTest::newRow("no records, full height") << "" << false << 5910 << false;
    QTest::newRow("no records, short form") << "" << true << 4200 << false;
    // A list with rows needs the full height, so the short form is refused. Fields without rows
    // (the next row) still allow the short form and keep the list hidden.
    QTest::newRow("records shown, short form refused")
        << "SELECT ItemNo, ItemName FROM ITEMS" << true << 5910 << true;
    QTest::newRow("fields without records, short form")
        << "SELECT ItemNo FROM ITEMS WHERE 1 = 0" << true << 4200 << false;
}

void TestMsgWindows::sureHeights()
{
    QFETCH(QString, sql);
    QFETCH(bool, shortForm);
    QFETCH(int, heightTwips);
    QFETCH(bool, listShown);

    // A list loaded by an earlier call stays until records replace it: start from a fresh window.
    Sure::unload();
    int height = 0;
    int barBottom = 0;
    bool shownList = !listShown;
    onModalWindow(QStringLiteral("frmSure"), [&](QWidget* window) {
        height = window->height();
        // bottom() is the last pixel row, so adding 1 gives the edge, which must equal the window
        // height: the button bar sits at the very bottom.
        barBottom = window->findChild<QWidget*>(QStringLiteral("elaSure"))->geometry().bottom() + 1;
        shownList = window->findChild<QWidget*>(QStringLiteral("elaList"))->isVisible();
        click(window, QStringLiteral("cmdOK"));
    });
    // With an empty SQL string the default record set is built but not passed, and askSure gets
    // null.
    platform::Recordset records = sql.isEmpty() ? platform::Recordset() : query(sql);
    QVERIFY(askSure(QStringLiteral("確定要傳送嗎?"), QStringLiteral("Y"), sql.isEmpty() ? nullptr : &records,
                    shortForm));
    QCOMPARE(height, platform::twipsToPixels(heightTwips));
    QCOMPARE(barBottom, height);
    QCOMPARE(shownList, listShown);
}

void TestMsgWindows::pickRst_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QStringList>("list"); // row by row, cells joined by "|"

    // PickRST transposes the records. Each field becomes a grid row that starts with its name, and
    // each record becomes a column, so cols is the record count + 1. A NULL shows as an empty
    // cell.
    QTest::newRow("three records") << "SELECT ItemNo, ItemName, Price FROM ITEMS ORDER BY ItemNo" << 4
                                   << QStringList{"ItemNo|A01|A02|A03", "ItemName|紅豆麵包|菠蘿麵包|奶酥, 大",
                                                  "Price|25||32.5"};
    QTest::newRow("one record") << "SELECT ItemName FROM ITEMS WHERE ItemNo = 'A02'" << 2
                                << QStringList{"ItemName|菠蘿麵包"};
    QTest::newRow("fields without records")
        << "SELECT ItemNo, ItemName FROM ITEMS WHERE 1 = 0" << 1 << QStringList{};
}

void TestMsgWindows::pickRst()
{
    QFETCH(QString, sql);
    QFETCH(int, cols);
    QFETCH(QStringList, list);

    frmSure& form = Sure::load();
    platform::Recordset records = query(sql);
    form.PickRST(records);
    // PickRST reads the record set through to the end.
    QVERIFY(records.eof());

    const platform::FlexGrid& grid =
        form.findChild<platform::FlexGridView*>(QStringLiteral("fgList"))->grid();
    QStringList shown;
    for (int row = 0; row < grid.rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid.cols(); ++col)
            cells.append(grid.textMatrix(row, col));
        shown.append(cells.join(u'|'));
    }
    QCOMPARE(shown, list);
    QCOMPARE(grid.cols(), cols);
    // The fixed name column and the left-aligned last column are checked only when at least one
    // record column exists.
    if (cols > 1) {
        QCOMPARE(grid.fixedCols(), 1);
        QCOMPARE(grid.colAlignment(cols - 1), platform::FlexGrid::Alignment::Left);
    }
}

void TestMsgWindows::closingTheQuestionAnswersNo_data()
{
    QTest::addColumn<bool>("escape"); // else the close box
    QTest::addColumn<bool>("unloaded");
    // The close box unloads the form, while Esc only hides it, so the form stays loaded.
    QTest::newRow("close box") << false << true;
    QTest::newRow("Esc") << true << false;
}

// Whatever the last use answered, a question closed without a button changes nothing: a send
// or a replaced file must never follow from a window the clerk only closed.
void TestMsgWindows::closingTheQuestionAnswersNo()
{
    QFETCH(bool, escape);
    QFETCH(bool, unloaded);
    // QPointer turns null when the widget is deleted, so !window tells whether the close box
    // destroyed it.
    QPointer<QWidget> window;
    onModalWindow(QStringLiteral("frmSure"), [&](QWidget* shown) {
        window = shown;
        click(shown, QStringLiteral("cmdOK"));
    });
    QVERIFY(askSure(QStringLiteral("第一問"), QStringLiteral("Y")));
    // An OK answer hides the form instead of destroying it, so the next question reuses the same
    // window. That answer must not carry over into the next one.
    QVERIFY(window && window->isHidden());

    bool sameWindow = false;
    onModalWindow(QStringLiteral("frmSure"), [&](QWidget* shown) {
        sameWindow = shown == window;
        if (escape)
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            shown->close();
    });
    QVERIFY(!askSure(QStringLiteral("第二問"), QStringLiteral("Y")));
    QVERIFY(sameWindow);
    QCOMPARE(!window, unloaded);
    QCOMPARE(!Sure::isLoaded(), unloaded);
    // Unloads the form so that later tests start from a fresh one.
    Sure::unload();
}

void TestMsgWindows::msgClosesByItself_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("beeps");

    // Expected beep counts come from the window's own countdown. The handler does nothing, so
    // SHOWMSG returning shows the window closed by itself.
    QTest::newRow("seconds left out") << OmittedArgument << 2;
    QTest::newRow("2 seconds") << 2 << 1;
    QTest::newRow("1 second") << 1 << 0;
    QTest::newRow("0 seconds") << 0 << 0;
}

void TestMsgWindows::msgClosesByItself()
{
    QFETCH(int, seconds);
    QFETCH(int, beeps);

    BeepCounter beepCounter;
    QString shownText;
    onModalWindow(QStringLiteral("frmMsg"), [&](QWidget* window) {
        shownText = window->findChild<QPlainTextEdit*>(QStringLiteral("txtMsg"))->toPlainText();
    });
    const QString message = QStringLiteral("請輸入訂貨日期\r\n請先設定分店代號");
    if (seconds == OmittedArgument)
        frmMsg::SHOWMSG(message);
    else
        frmMsg::SHOWMSG(message, seconds);
    QCOMPARE(beepCounter.count, beeps);
    // The plain-text box shows the CRLF as a single newline.
    QCOMPARE(shownText, QStringLiteral("請輸入訂貨日期\n請先設定分店代號"));
    QVERIFY(!frmMsgLoaded());
}

void TestMsgWindows::msgClosesAtOnce_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("a key") << "key";
    QTest::newRow("a click on the message") << "txtMsg";
    QTest::newRow("a click on the frame") << "Frame1";
}

void TestMsgWindows::msgClosesAtOnce()
{
    QFETCH(QString, action);

    BeepCounter beepCounter;
    bool wasShown = false;
    onModalWindow(QStringLiteral("frmMsg"), [&](QWidget* window) {
        wasShown = true;
        if (action == u"key") {
            // A space key press is enough to close the window at once.
            typeKey(window, Qt::Key_Space, QStringLiteral(" "));
        } else if (action == u"txtMsg") {
            QTest::mouseClick(window->findChild<QPlainTextEdit*>(action)->viewport(), Qt::LeftButton);
        } else {
            // The click goes near Frame1's top-left corner, inside the frame.
            QTest::mouseClick(window->findChild<QWidget*>(action), Qt::LeftButton, {}, QPoint(2, 2));
        }
    });
    // Thirty seconds is long enough that closing at once, with no beep, can only come from the
    // action.
    frmMsg::SHOWMSG(QStringLiteral("檔案傳送完畢"), 30);
    QVERIFY(wasShown);
    QCOMPARE(beepCounter.count, 0);
    QVERIFY(!frmMsgLoaded());
}

void TestMsgWindows::dispElaMsg_data()
{
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("heard");

    QTest::newRow("beeps left out") << OmittedArgument << 2;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("none") << 0 << 0;
    // A negative count gives no beeps, the same as zero.
    QTest::newRow("negative") << -1 << 0;
}

void TestMsgWindows::dispElaMsg()
{
    QFETCH(int, beeps);
    QFETCH(int, heard);

    platform::ElasticPanel panel;
    panel.setCaption(QStringLiteral("舊訊息"));
    QList<int> floodWhileBeeping;
    // Records the panel's flood percentage at each beep. The test expects 100 during every beep
    // and 0 once DispElaMsg returns.
    BeepCounter beepCounter([&] { floodWhileBeeping.append(panel.floodPercent()); });
    if (beeps == OmittedArgument)
        common::DispElaMsg(&panel, QStringLiteral("連線成功"));
    else
        common::DispElaMsg(&panel, QStringLiteral("連線成功"), beeps);
    QCOMPARE(beepCounter.count, heard);
    // QList<int>(heard, 100) holds heard copies of 100, one for each beep.
    QCOMPARE(floodWhileBeeping, QList<int>(heard, 100));
    QCOMPARE(panel.caption(), QStringLiteral("連線成功"));
    QCOMPARE(panel.floodPercent(), 0);
}

void TestMsgWindows::dispElaMsgWithoutPanelIsLogged()
{
    ScriptedClerk clerk;
    // Routes the helper's message boxes to the scripted clerk so they are recorded instead of
    // shown.
    common::setClerk(&clerk);
    // A null panel is not shown. It is reported in a message box tagged "(DispElaMsg)" and written
    // to LOG/ZOZE.ERR in the sandbox, as the next lines check.
    common::DispElaMsg(nullptr, QStringLiteral("連線失敗"));
    QCOMPARE(clerk.count(ScriptedClerk::Kind::MsgBox), 1);
    QVERIFY(clerk.calls().first().message.contains(u"(DispElaMsg)"));
    QVERIFY(m_sandbox->readFile(QStringLiteral("LOG/ZOZE.ERR")).contains("DispElaMsg"));
}

QTEST_MAIN(TestMsgWindows)
#include "tst_msgwindows.moc"
