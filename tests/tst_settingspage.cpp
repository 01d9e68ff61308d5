/*
 * Drives the settings page of the main window fmZOZE the way a clerk would, and checks what
 * reaches the settings files, the status line and the ScriptedClerk's record of dialogs. init
 * gives each test function and data row a fresh ProgramSandbox and ScriptedClerk, and
 * StartedWindow builds a window already taken through InitFrom. Scripted answers are queued on the
 * clerk before the click that asks for them. The ping tests swap in FakePing, a shell script that
 * logs its arguments and then plays the reply a row supplies. RunWindowWatch polls the top-level
 * windows while RunAndWait runs to see its output window.
 */
#include "app/SettingsPage.h"
#include "app/fmZOZE.h"
#include "common/basBase.h"
#include "common/basRun.h"
#include "platform/AnsiCodec.h"
#include "platform/ElasticPanel.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using Kind = ScriptedClerk::Kind;

using testsupport::control;

namespace {

QString ru35(const QString& key)
{
    // The <missing> default tells an absent key from one saved empty, as in the RU35HostIP check.
    return platform::Settings::get(u"RU35"_qs, u"ZOZE"_qs, key, u"<missing>"_qs);
}

// The main window as the clerk finds it after start-up, in remote mode with the whole page.
struct StartedWindow {
    // The window is built and then taken through InitFrom, as at start-up; page stays null if no
    // SettingsPage child exists, which emptyStoreGivesDefaultPasswordsOnly checks.
    StartedWindow()
    {
        window.InitFrom();
        page = window.findChild<app::SettingsPage*>();
    }
    app::fmZOZE window;
    app::SettingsPage* page = nullptr;
};

// A program in the place of ping: it writes the arguments it was given to a file, then runs
// the test's shell commands (its reply and exit code).
class FakePing {
public:
    explicit FakePing(const QString& commands)
    {
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write(
            u"#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n%2\n"_qs.arg(argumentsFile(), commands).toUtf8());
        // Without the owner's execute bit the page could not start the script.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    QString program() const { return m_dir.filePath(u"ping"_qs); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The arguments file appears only once the script has run, so its absence means the page
    // refused to run ping.
    bool ran() const { return QFile::exists(argumentsFile()); }
    QStringList arguments() const
    {
        QFile file(argumentsFile());
        file.open(QIODevice::ReadOnly);
        // SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString argumentsFile() const { return m_dir.filePath(u"arguments"_qs); }
    // The script and the arguments file live here and are removed with the FakePing.
    QTemporaryDir m_dir;
};

const QString LoopbackReply = u"echo '64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.5 ms'"_qs;

QStringList pingArguments(const QString& address)
{
    // One echo request and a deadline of 5 seconds for the whole run, as the -c and -w options of
    // the Linux ping mean.
    return {u"-c"_qs, u"1"_qs, u"-w"_qs, u"5"_qs, address};
}

void doubleClick(QWidget* widget)
{
    // sendEvent delivers synchronously, so the double-click handler, with any clerk answer it
    // consumes, has finished when this returns.
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent event(QEvent::MouseButtonDblClick, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget, Qt::FocusReason reason)
{
    // A bare FocusOut with the chosen reason and no real focus change lets a row pick Tab, mouse
    // or a switch to another program.
    QFocusEvent event(QEvent::FocusOut, reason);
    QApplication::sendEvent(widget, &event);
}

// What a run shows the clerk, watched from the window events that go on while it waits.
struct RunWindowWatch {
    RunWindowWatch()
    {
        // Polls every 10 ms for a visible top-level QPlainTextEdit named RunOutput, and the last
        // tick that saw it wins; the timer only fires if the event loop keeps running while
        // RunAndWait waits.
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* output = qobject_cast<QPlainTextEdit*>(top);
                if (output && output->objectName() == u"RunOutput" && output->isVisible()) {
                    seen = true;
                    state = output->windowState();
                    text = output->toPlainText();
                }
            }
        });
        timer.start(10);
    }
    QTimer timer;
    bool seen = false;
    // Meaningful only once seen is true.
    Qt::WindowStates state;
    QString text;
};

} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A fresh sandbox and clerk for each test function and data row, so no setting or recorded
        // call carries over; the clerk is handed to common before any window exists.
        m_sandbox = std::make_unique<testsupport::ProgramSandbox>();
        m_clerk = std::make_unique<ScriptedClerk>();
        common::setClerk(m_clerk.get());
        // A do-nothing hook so the page's beeps make no sound; cleanup puts back the empty hook.
        platform::ui::setBeepHook([] {});
    }
    void cleanup()
    {
        platform::ui::setBeepHook({});
        m_clerk.reset();
        m_sandbox.reset();
    }

    // Head office and the store server have the same controls; only their captions tell them apart.
    void connectionBlocksAreCaptioned()
    {
        StartedWindow started;
        const QStringList captions{u"總公司主機"_qs, u"門市系統伺服器"_qs};
        for (int i = 0; i < 2; ++i) {
            const auto& block = control<QWidget>(started.window, u"elaConnectSetting(%1)"_qs.arg(i));
            const auto& caption = control<QLabel>(started.window, u"lblConnect(%1)"_qs.arg(i));
            QCOMPARE(caption.text(), captions[i]);
            QCOMPARE(caption.parentWidget(), &block);
            // Above the block's first row of controls, not over them.
            const auto& address = control<QLineEdit>(started.window, u"txtIP(%1)"_qs.arg(i));
            // QRect::bottom is top + height - 1, so the strict < means no pixel row of the caption
            // overlaps the address box.
            QVERIFY(caption.geometry().bottom() < address.geometry().top());
        }
    }

    void emptyStoreGivesDefaultPasswordsOnly()
    {
        StartedWindow started;
        const app::fmZOZE& w = started.window;
        QVERIFY(started.page);
        for (int i = 0; i < 2; ++i) {
            // 4826 is what both password boxes show when nothing is stored.
            QCOMPARE(control<QLineEdit>(w, u"txtPWD(%1)"_qs.arg(i)).text(), u"4826"_qs);
            QCOMPARE(control<QLineEdit>(w, u"txtIP(%1)"_qs.arg(i)).text(), QString());
        }
        for (const QString& box : {u"txtStoreID"_qs, u"txtBatchCount"_qs, u"txtSavePath"_qs})
            QCOMPARE(control<QLineEdit>(w, box).text(), QString());
    }

    void checkBoxPersistsAtOnceAndNextStartShowsIt_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("section");
        QTest::newRow("chkNotPrintByZero") << "chkNotPrintByZero"
                                           << "ZOZE";
        QTest::newRow("chkTimeNoTotal") << "chkTimeNoTotal"
                                        << "ZOZE";
        QTest::newRow("chkNoKPTypeB") << "chkNoKPTypeB"
                                      << "JV0401";
    }
    void checkBoxPersistsAtOnceAndNextStartShowsIt()
    {
        QFETCH(QString, box);
        QFETCH(QString, section);
        // The second pass starts from what the first left: the window opens ticked, and the click
        // unticks it and writes N, so the order true then false matters.
        for (const bool tick : {true, false}) {
            {
                StartedWindow started;
                auto* check = started.window.findChild<QCheckBox*>(box);
                QVERIFY(check);
                QCOMPARE(check->isChecked(), !tick);
                check->click();
                // The click itself writes the value, before the window is closed.
                QCOMPARE(platform::Settings::get(u"VE3"_qs, section, box), tick ? u"Y"_qs : u"N"_qs);
            }
            // A new window reads the box back from VE3, which proves start-up shows the stored
            // value.
            StartedWindow next;
            QCOMPARE(next.window.findChild<QCheckBox*>(box)->isChecked(), tick);
        }
    }

    void storedValueTicksBoxAtStart_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("chkNoKPTypeB y") << "chkNoKPTypeB"
                                        << "JV0401"
                                        << "y" << true;
        QTest::newRow("chkNoKPTypeB N") << "chkNoKPTypeB"
                                        << "JV0401"
                                        << "N" << false;
        // Lower-case y ticks chkNoKPTypeB but not chkNotPrintByZero, so each box reads the stored
        // text in its own way.
        QTest::newRow("chkNotPrintByZero y is not Y") << "chkNotPrintByZero"
                                                      << "ZOZE"
                                                      << "y" << false;
        QTest::newRow("chkTimeNoTotal Y") << "chkTimeNoTotal"
                                          << "ZOZE"
                                          << "Y" << true;
    }
    void storedValueTicksBoxAtStart()
    {
        QFETCH(QString, box);
        QFETCH(QString, section);
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        m_sandbox->setSetting(u"VE3"_qs, section, box, stored);
        StartedWindow started;
        QCOMPARE(started.window.findChild<QCheckBox*>(box)->isChecked(), ticked);
        QCOMPARE(platform::Settings::get(u"VE3"_qs, section, box), stored); // start-up writes nothing
    }

    void passwordEntry_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status");
        QTest::newRow("four digits") << 0 << true << "5678"
                                     << "5678"
                                     << "REMOTE";
        QTest::newRow("four digits, block 1") << 1 << true << "0042"
                                              << "0042"
                                              << "REMOTE";
        QTest::newRow("three digits") << 0 << true << "123"
                                      << "4826"
                                      << "一定要四碼";
        QTest::newRow("five digits") << 1 << true << "12345"
                                     << "4826"
                                     << "一定要四碼";
        // 1..2 has four characters, so it passes the length rule and fails on digits.
        QTest::newRow("four but not a number") << 0 << true << "1..2"
                                               << "4826"
                                               << "一定要數字";
        QTest::newRow("empty entry") << 0 << true << ""
                                     << "4826"
                                     << "REMOTE";
        QTest::newRow("keypad left") << 1 << false << ""
                                     << "4826"
                                     << "REMOTE";
    }
    void passwordEntry()
    {
        QFETCH(int, block);
        QFETCH(bool, confirmed);
        QFETCH(QString, entry);
        QFETCH(QString, password);
        QFETCH(QString, status);
        StartedWindow started;
        // The answer is queued before the click because the prompt takes it from the clerk's queue
        // during the click.
        if (confirmed)
            m_clerk->queueInput(entry);
        else
            m_clerk->queueInputCancel();
        control<QPushButton>(started.window, u"cmdInputPWD(%1)"_qs.arg(block)).click();

        QCOMPARE(m_clerk->count(Kind::ShowInput2), 1);
        QCOMPARE(m_clerk->calls(Kind::ShowInput2).first().message, u"請輸入連線密碼(四碼數字)"_qs);
        QCOMPARE(control<QLineEdit>(started.window, u"txtPWD(%1)"_qs.arg(block)).text(), password);
        // The other block keeps its default, so an entry only reaches the block whose button was
        // pressed.
        QCOMPARE(control<QLineEdit>(started.window, u"txtPWD(%1)"_qs.arg(1 - block)).text(), u"4826"_qs);
        // REMOTE is the status start-up leaves; valid, empty and cancelled entries keep it, while
        // bad entries replace it with their refusal.
        QCOMPARE(testsupport::statusLine(started.window), status);
        // Only the save button persists a password.
        QCOMPARE(ru35(block == 0 ? u"JVXLoginPWD"_qs : u"RU35LoginPWD"_qs), u"<missing>"_qs);
    }

    void batchCountEntry_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("status"); // "" leaves the status line as start-up left it
        QTest::newRow("three") << true << "3"
                               << "3"
                               << "";
        // 0, 00, an empty entry and a cancel all leave the stored 2, in the box and in RU35.
        QTest::newRow("zero changes nothing") << true << "0"
                                              << "2"
                                              << "";
        QTest::newRow("double zero changes nothing") << true << "00"
                                                     << "2"
                                                     << "";
        QTest::newRow("empty changes nothing") << true << ""
                                               << "2"
                                               << "";
        QTest::newRow("keypad left") << false << ""
                                     << "2"
                                     << "";
        QTest::newRow("999 is the most") << true << "999"
                                         << "999"
                                         << "";
        const QString tooMany = u"每日訂貨/生產次數不可超過 999"_qs;
        QTest::newRow("1000 is refused") << true << "1000"
                                         << "2" << tooMany;
        // 99999999999 is beyond 2147483647, the largest int, and is refused like 1000 rather than
        // read as some other number.
        QTest::newRow("beyond an int is refused") << true << "99999999999"
                                                  << "2" << tooMany;
    }
    void batchCountEntry()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, entry);
        QFETCH(QString, count);
        QFETCH(QString, status);
        // A stored 2 gives the rejected entries a value to leave in place.
        m_sandbox->setSetting(u"RU35"_qs, u"ZOZE"_qs, u"BatchCount"_qs, u"2"_qs);
        StartedWindow started;
        const QString statusAtStart = testsupport::statusLine(started.window);
        if (confirmed)
            m_clerk->queueInput(entry);
        else
            m_clerk->queueInputCancel();
        QLineEdit& box = control<QLineEdit>(started.window, u"txtBatchCount"_qs);
        doubleClick(&box);

        QCOMPARE(m_clerk->count(Kind::ShowInput), 1);
        // The prompt opens with one empty default argument, not the current count.
        QCOMPARE(m_clerk->calls(Kind::ShowInput).first().args, QStringList{QString()});
        QCOMPARE(box.text(), count);
        // An accepted count is persisted at once, with no save button.
        QCOMPARE(ru35(u"BatchCount"_qs), count);
        QCOMPARE(testsupport::statusLine(started.window), status.isEmpty() ? statusAtStart : status);
    }

    // Closing the window while a box has the focus: the box's focus-out on its way out reaches
    // none of the window's procedures, so nothing is persisted or recalled.
    void closingTheWindowRunsNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder box") << "txtSavePath"
                                    << "/nowhere/orders";
        QTest::newRow("order date box") << "txtOrderDate"
                                        << "2024/01/02";
        QTest::newRow("store code box") << "txtStoreID"
                                        << "B02";
    }
    void closingTheWindowRunsNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        auto window = std::make_unique<app::fmZOZE>();
        window->InitFrom();
        // Counted after InitFrom, so only calls from here on count.
        const int callsAtStart = int(m_clerk->calls().size());
        auto* edit = window->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        // The box's tab is brought forward so the box is shown and can take the focus.
        control<QTabWidget>(*window, u"tabPage"_qs).setCurrentWidget(edit->parentWidget());
        window->show();
        QApplication::setActiveWindow(window.get());
        // The focus only moves inside an active window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(text);
        // Destroying the window while the box holds the focus and fresh text is the case under
        // test.
        window.reset();
        QCOMPARE(ru35(u"SavePath"_qs), u"<missing>"_qs);
        QCOMPARE(m_clerk->calls().size(), callsAtStart);
    }

    void folderButton_data()
    {
        QTest::addColumn<QString>("chosen"); // "<folder>" stands for an existing folder
        QTest::addColumn<bool>("accepted");
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("folder gone") << "/nonexistent/zoze-orders" << false;
        QTest::newRow("existing folder") << "<folder>" << true;
    }
    void folderButton()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, accepted);
        const QString oldFolder = m_sandbox->path(u"LOG"_qs);
        // The previous folder is a real one in the sandbox, so a rejected choice visibly leaves it
        // in place.
        m_sandbox->setSetting(u"RU35"_qs, u"ZOZE"_qs, u"SavePath"_qs, oldFolder);
        // The existing folder's path is only known at run time, so the row's placeholder is
        // swapped for it here.
        if (chosen == u"<folder>")
            chosen = m_sandbox->folder();
        StartedWindow started;
        m_clerk->queuePath(chosen);
        control<QPushButton>(started.window, u"cmdSelectPath"_qs).click();

        QCOMPARE(m_clerk->calls(Kind::BrowseFolder).first().title, u"選擇訂單檔存放路徑"_qs);
        const QString expected = accepted ? chosen : oldFolder;
        QCOMPARE(control<QLineEdit>(started.window, u"txtSavePath"_qs).text(), expected);
        QCOMPARE(ru35(u"SavePath"_qs), expected);
        // A cancelled choice and a folder that is gone both get the path-does-not-exist message.
        QCOMPARE(testsupport::statusLine(started.window), accepted ? u"REMOTE"_qs : u"選擇的路徑不存在"_qs);
    }

    void leavingFolderBoxPersistsItTrimmed_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("stored");
        QTest::newRow("tab to the next box") << int(Qt::TabFocusReason) << "/nonexistent/orders";
        QTest::newRow("click elsewhere") << int(Qt::MouseFocusReason) << "/nonexistent/orders";
        // Losing the focus to another program keeps nothing, while Tab and a click persist the
        // text without its surrounding blanks.
        QTest::newRow("another program") << int(Qt::ActiveWindowFocusReason) << "<missing>";
    }
    void leavingFolderBoxPersistsItTrimmed()
    {
        QFETCH(int, reason);
        QFETCH(QString, stored);
        StartedWindow started;
        QLineEdit& box = control<QLineEdit>(started.window, u"txtSavePath"_qs);
        box.setText(u"  /nonexistent/orders "_qs);
        leave(&box, Qt::FocusReason(reason));
        QCOMPARE(ru35(u"SavePath"_qs), stored);
    }

    void saveButtonPersistsTheBoxesTrimmed()
    {
        StartedWindow started;
        app::fmZOZE& w = started.window;
        control<QLineEdit>(w, u"txtStoreID"_qs).setText(u" A01 "_qs);
        control<QLineEdit>(w, u"txtBatchCount"_qs).setText(u"3"_qs);
        control<QLineEdit>(w, u"txtIP(0)"_qs).setText(u" 127.0.0.1"_qs);
        // The server address is cleared to show that an empty box is saved as an empty value, not
        // left out.
        control<QLineEdit>(w, u"txtIP(1)"_qs).setText(QString());
        control<QLineEdit>(w, u"txtPWD(0)"_qs).setText(u"1234"_qs);
        control<QLineEdit>(w, u"txtPWD(1)"_qs).setText(u"5678"_qs);
        control<QPushButton>(w, u"cmdSetting"_qs).click();

        QCOMPARE(ru35(u"StoreID"_qs), u"A01"_qs);
        QCOMPARE(ru35(u"BatchCount"_qs), u"3"_qs);
        QCOMPARE(ru35(u"JVXHostIP"_qs), u"127.0.0.1"_qs);
        QCOMPARE(ru35(u"RU35HostIP"_qs), QString());
        QCOMPARE(ru35(u"JVXLoginPWD"_qs), u"1234"_qs);
        QCOMPARE(ru35(u"RU35LoginPWD"_qs), u"5678"_qs);
        // Exactly one completion message follows a successful save.
        QCOMPARE(m_clerk->count(Kind::SureShowMsg), 1);
        const ScriptedClerk::Call done = m_clerk->calls(Kind::SureShowMsg).first();
        QCOMPARE(done.message, u"設定完成"_qs);
        QCOMPARE(done.title, u"10"_qs);
        QCOMPARE(done.args.first(), u"Y"_qs);
    }

    // A settings write that fails is told with the file and why, under the action's name in the
    // error log, and nothing says it was done. The settings file is a folder by the time the
    // clerk acts, which no account, root included, can write as a file.
    void failedSettingsWritesAreTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("設定") << u"cmdSetting"_qs << u"RU35"_qs << u"fmZOZE_cmdSetting_Click"_qs;
        QTest::newRow("folder button")
            << u"cmdSelectPath"_qs << u"RU35"_qs << u"fmZOZE_cmdSelectPath_Click"_qs;
        QTest::newRow("leaving the folder box")
            << u"txtSavePath"_qs << u"RU35"_qs << u"fmZOZE_txtSavePath_Validate"_qs;
        QTest::newRow("batch count") << u"txtBatchCount"_qs << u"RU35"_qs
                                     << u"fmZOZE_txtBatchCount_DblClick"_qs;
        QTest::newRow("check box") << u"chkNotPrintByZero"_qs << u"VE3"_qs
                                   << u"fmZOZE_chkNotPrintByZero_Click"_qs;
    }
    void failedSettingsWritesAreTold()
    {
        QFETCH(QString, action);
        QFETCH(QString, application);
        QFETCH(QString, procedure);
        StartedWindow started;
        app::fmZOZE& w = started.window;
        const QString file = platform::Settings::file(application);
        // The file is replaced by a folder of the same path after start-up, so the window has read
        // its settings before the write fails.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        const QString folderBefore = control<QLineEdit>(w, u"txtSavePath"_qs).text();
        // Counted after start-up, so the total below counts only what the action caused.
        const qsizetype callsAtStart = m_clerk->calls().size();

        if (action == u"cmdSetting") {
            control<QLineEdit>(w, u"txtStoreID"_qs).setText(u"B02"_qs);
            control<QPushButton>(w, action).click();
        } else if (action == u"cmdSelectPath") {
            m_clerk->queuePath(m_sandbox->folder());
            control<QPushButton>(w, action).click();
        } else if (action == u"txtSavePath") {
            control<QLineEdit>(w, action).setText(u"/srv/orders"_qs);
            leave(&control<QLineEdit>(w, action), Qt::TabFocusReason);
        } else if (action == u"txtBatchCount") {
            m_clerk->queueInput(u"4"_qs);
            doubleClick(&control<QLineEdit>(w, action));
        } else {
            control<QCheckBox>(w, action).click();
        }

        QCOMPARE(m_clerk->count(Kind::MsgBox), 1);
        const QString told = m_clerk->calls(Kind::MsgBox).constFirst().message;
        QVERIFY2(told.contains(u"處理程序: (" + procedure + u")"), qPrintable(told));
        QVERIFY2(told.contains(file) && told.contains(u"不是一般檔案"), qPrintable(told));
        QVERIFY(
            platform::fromAnsi(m_sandbox->readFile(u"LOG/ZOZE.ERR"_qs)).contains(u"(" + procedure + u")"));
        QCOMPARE(m_clerk->count(Kind::SureShowMsg), 0);
        // One MsgBox for the failure, plus the folder dialog for cmdSelectPath or the input prompt
        // for the batch count, and nothing else.
        QCOMPARE(m_clerk->calls().size(), callsAtStart + 1 + (action == u"cmdSelectPath" ? 1 : 0) +
                                              (action == u"txtBatchCount" ? 1 : 0));
        // A folder that was not kept is not the one the page works with either.
        if (action == u"cmdSelectPath")
            QCOMPARE(control<QLineEdit>(w, u"txtSavePath"_qs).text(), folderBefore);
        // The typed 4 is not left in the box once its write fails.
        if (action == u"txtBatchCount")
            QCOMPARE(control<QLineEdit>(w, action).text(), QString());
    }

    // A store code that cannot name an order file (a NUL would cut the name short) is refused
    // on the status line, and nothing of the page is written.
    void saveButtonRefusesAStoreCodeThatNamesNoFile_data()
    {
        QTest::addColumn<QString>("storeCode");
        QTest::addColumn<QString>("status");
        // The QString wraps the literal, whose length of 4 includes the embedded NUL, so the NUL
        // stays part of the store code.
        QTest::newRow("NUL") << QString(u"SA\0B"_qs) << "分店代號不可含有控制字元";
        QTest::newRow("line break inside") << QString(u"A\nB"_qs) << "分店代號不可含有控制字元";
        QTest::newRow("separator") << "a/b"
                                   << "分店代號不可含有路徑字元";
    }
    void saveButtonRefusesAStoreCodeThatNamesNoFile()
    {
        QFETCH(QString, storeCode);
        QFETCH(QString, status);
        StartedWindow started;
        app::fmZOZE& w = started.window;
        control<QLineEdit>(w, u"txtStoreID"_qs).setText(storeCode);
        // A valid batch count is typed too, so only the store code's refusal can keep it from
        // being written.
        control<QLineEdit>(w, u"txtBatchCount"_qs).setText(u"3"_qs);
        control<QPushButton>(w, u"cmdSetting"_qs).click();

        QCOMPARE(control<platform::ElasticPanel>(w, u"elaMsg"_qs).caption(), status);
        QCOMPARE(ru35(u"StoreID"_qs), u"<missing>"_qs);
        QCOMPARE(ru35(u"BatchCount"_qs), u"<missing>"_qs);
        QCOMPARE(m_clerk->count(Kind::SureShowMsg), 0);
    }

    void storeCodeBoxSelectsAllAndEnterMovesOn()
    {
        StartedWindow started;
        app::fmZOZE& w = started.window;
        control<QTabWidget>(w, u"tabPage"_qs).setCurrentIndex(2);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit& box = control<QLineEdit>(w, u"txtStoreID"_qs);
        box.setText(u"A01"_qs);
        box.setFocus(Qt::MouseFocusReason);
        // The selection may follow the focus-in later, so the check polls.
        QTRY_COMPARE(box.selectedText(), u"A01"_qs);

        QTest::keyClick(&box, Qt::Key_Return);
        // Return moves the focus on and leaves the text as it was.
        QVERIFY(QApplication::focusWidget() != &box);
        QCOMPARE(box.text(), u"A01"_qs);
    }

    void testIPPingsOnlyAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("arguments"); // empty: nothing runs
        QTest::addColumn<QString>("status");
        QTest::newRow("blanks") << "   " << QStringList() << "REMOTE";
        QTest::newRow("trimmed address")
            << " 127.0.0.1 " << pingArguments(u"127.0.0.1"_qs) << "127.0.0.1 連得到,回應時間 0.5 毫秒";
        QTest::newRow("host name") << "localhost" << pingArguments(u"localhost"_qs)
                                   << "localhost 連得到,回應時間 0.5 毫秒";
        QTest::newRow("an option") << "-f" << QStringList() << "IP 位址不正確";
        QTest::newRow("two words") << "127.0.0.1 -f" << QStringList() << "IP 位址不正確";
        QTest::newRow("a command") << "localhost;reboot" << QStringList() << "IP 位址不正確";
    }
    void testIPPingsOnlyAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, arguments);
        QFETCH(QString, status);
        StartedWindow started;
        FakePing ping(LoopbackReply);
        // Every ping from this page now runs the FakePing script instead of the system program.
        started.page->setPingProgram(ping.program());
        control<QLineEdit>(started.window, u"txtIP(1)"_qs).setText(address);
        control<QPushButton>(started.window, u"cmdTestIP(1)"_qs).click();

        // Ping runs without blocking the click, so the status line is polled until the verdict
        // appears.
        QTRY_COMPARE(testsupport::statusLine(started.window), status);
        QCOMPARE(ping.ran(), !arguments.isEmpty());
        if (!arguments.isEmpty())
            QCOMPARE(ping.arguments(), arguments);
        // The button is enabled again after every row, including refused rows that ran nothing.
        QVERIFY(control<QPushButton>(started.window, u"cmdTestIP(1)"_qs).isEnabled());
    }

    // The two fixed addresses are settings; pointed at loopback here.
    void networkTestsPingTheirSettingAddress_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::newRow("router") << "cmdPingTest"
                                << "RouterAddress";
        QTest::newRow("name server") << "cmdTestHinet"
                                     << "NameServerAddress";
    }
    void networkTestsPingTheirSettingAddress()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        // The address is stored in ZOZE's System section before the window is made.
        m_sandbox->setSetting(u"ZOZE"_qs, u"System"_qs, key, u"127.0.0.1"_qs);
        StartedWindow started;
        FakePing ping(LoopbackReply);
        started.page->setPingProgram(ping.program());
        started.window.findChild<QPushButton*>(button)->click();

        QTRY_COMPARE(testsupport::statusLine(started.window), u"127.0.0.1 連得到,回應時間 0.5 毫秒"_qs);
        QCOMPARE(ping.arguments(), pingArguments(u"127.0.0.1"_qs));
    }

    // The clerk reads whether the address answered, and how fast, or for how long it did not.
    void pingVerdict_data()
    {
        QTest::addColumn<QString>("commands"); // none: there is no ping program
        QTest::addColumn<QString>("verdict");  // a pattern of the whole status line
        // The reply's 12.34 ms is shown as 12.3, to one decimal; any failing exit, 1 or 2, gives
        // the same verdict with the seconds waited.
        QTest::newRow("reply") << "echo 'PING 127.0.0.1 56(84) bytes of data.'\n"
                                  "echo '64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=12.34 ms'"
                               << "127\\.0\\.0\\.1 連得到,回應時間 12\\.3 毫秒";
        QTest::newRow("no reply") << "echo '1 packets transmitted, 0 received, 100% packet loss'; exit 1"
                                  << "127\\.0\\.0\\.1 連不到,等了 [0-9]+\\.[0-9] 秒沒有回應";
        QTest::newRow("refused") << "echo 'ping: sendmsg: Operation not permitted'; exit 2"
                                 << "127\\.0\\.0\\.1 連不到,等了 [0-9]+\\.[0-9] 秒沒有回應";
        QTest::newRow("no ping program") << QString() << "無法測試 127\\.0\\.0\\.1:ping 程式無法執行";
    }
    void pingVerdict()
    {
        QFETCH(QString, commands);
        QFETCH(QString, verdict);
        StartedWindow started;
        FakePing ping(commands);
        // With no commands the page is pointed at a path with no program, so starting ping fails.
        started.page->setPingProgram(commands.isEmpty() ? ping.path(u"no-such-ping"_qs) : ping.program());
        control<QLineEdit>(started.window, u"txtIP(0)"_qs).setText(u"127.0.0.1"_qs);
        auto& button = control<QPushButton>(started.window, u"cmdTestIP(0)"_qs);
        button.click();

        // The button is enabled again once the run has ended, so the verdict is final by then.
        QTRY_VERIFY(button.isEnabled());
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(verdict));
        QVERIFY2(pattern.match(testsupport::statusLine(started.window)).hasMatch(),
                 qPrintable(testsupport::statusLine(started.window)));
    }

    // The click returns while ping still waits for its reply (here: until the test lets it
    // answer): the window tells what it is doing, the button waits, and the verdict follows.
    void pingLeavesTheWindowFree_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::newRow("address test") << "cmdTestIP(0)" << QString();
        QTest::newRow("router") << "cmdPingTest"
                                << "RouterAddress";
        QTest::newRow("name server") << "cmdTestHinet"
                                     << "NameServerAddress";
    }
    void pingLeavesTheWindowFree()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        if (!key.isEmpty())
            m_sandbox->setSetting(u"ZOZE"_qs, u"System"_qs, key, u"127.0.0.1"_qs);
        StartedWindow started;
        QTemporaryDir gate;
        // go is the gate: the script waits for this file in 0.05 s steps, at most 200 times (about
        // 10 s), then answers anyway.
        const QString go = gate.filePath(u"go"_qs);
        // Bounded so that a window that did wait cannot hang the run: it fails instead.
        FakePing ping(
            u"n=0; while [ ! -e '%1' ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n"_qs.arg(go) +
            LoopbackReply);
        started.page->setPingProgram(ping.program());
        control<QLineEdit>(started.window, u"txtIP(0)"_qs).setText(u"127.0.0.1"_qs);
        auto& pressed = control<QPushButton>(started.window, button);
        pressed.click();

        // Checked straight after the click with no wait: the click has returned while ping is
        // still held at the gate.
        QCOMPARE(testsupport::statusLine(started.window), u"正在測試 127.0.0.1 ..."_qs);
        QVERIFY(!pressed.isEnabled());
        // Only the pressed button is disabled; the save button stays usable.
        QVERIFY(control<QPushButton>(started.window, u"cmdSetting"_qs).isEnabled());
        // Creating the go file lets the script reply.
        QFile(go).open(QIODevice::WriteOnly);
        QTRY_COMPARE(testsupport::statusLine(started.window), u"127.0.0.1 連得到,回應時間 0.5 毫秒"_qs);
        QVERIFY(pressed.isEnabled());
    }

    void realPingOfLoopback()
    {
        StartedWindow started;
        control<QLineEdit>(started.window, u"txtIP(0)"_qs).setText(u"127.0.0.1"_qs);
        control<QPushButton>(started.window, u"cmdTestIP(0)"_qs).click();
        const QRegularExpression reached(u"^127\\.0\\.0\\.1 連得到,回應時間 [0-9]+\\.[0-9] 毫秒$"_qs);
        // Uses the system ping against loopback and allows it up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(reached.match(testsupport::statusLine(started.window)).hasMatch(), 10000);
    }

    void pingAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("host") << "localhost" << true;
        QTest::newRow("dotted name") << "jvx-host.example.com" << true;
        QTest::newRow("trailing dot") << "example.com." << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("octet too big") << "127.0.0.256" << false;
        // 127.1 and 0127.0.0.1 are forms some address parsers read as other addresses, so only
        // four plain decimal octets pass.
        QTest::newRow("short form") << "127.1" << false;
        QTest::newRow("octal-looking") << "0127.0.0.1" << false;
        // A leading hyphen would be read by ping as an option.
        QTest::newRow("leading hyphen") << "-c" << false;
        QTest::newRow("label ends in hyphen") << "host-.example" << false;
        QTest::newRow("empty label") << "a..b" << false;
        QTest::newRow("blank inside") << "a b" << false;
        QTest::newRow("shell characters") << "a$(b)" << false;
        QTest::newRow("not ASCII") << "主機" << false;
        // A label of 64 characters is one over the 63 that DNS allows.
        QTest::newRow("label of 64") << QString(64, u'a') << false;
    }
    void pingAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(app::IsPingAddress(address), valid);
    }

    void runAndWaitExitCode_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<long>("exitCode");
        QTest::newRow("true") << "true" << QStringList() << 0L;
        QTest::newRow("false") << "false" << QStringList() << 1L;
        QTest::newRow("exit 3") << "sh" << QStringList{"-c", "exit 3"} << 3L;
        // A program that cannot be started gives its error number plus RunFailureBase instead of
        // an exit code.
        QTest::newRow("no such program") << "zoze-no-such-program" << QStringList()
                                         << platform::errnum::FileNotFound + common::RunFailureBase;
        QTest::newRow("no such path") << "/nonexistent/zoze" << QStringList()
                                      << platform::errnum::FileNotFound + common::RunFailureBase;
        QTest::newRow("a file that cannot run")
            << "<data file>" << QStringList()
            << platform::errnum::InvalidProcedureCall + common::RunFailureBase;
    }
    void runAndWaitExitCode()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(long, exitCode);
        if (program == u"<data file>") {
            // An empty file without execute permission: it exists but cannot be run.
            program = m_sandbox->path(u"data.txt"_qs);
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(common::RunAndWait(program, arguments, common::windowstyle::Hide), exitCode);
    }

    void runAndWaitShowsOutputInItsStyle_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("state");
        QTest::newRow("hidden") << 0 << false << int(Qt::WindowNoState);
        QTest::newRow("normal") << 1 << true << int(Qt::WindowNoState);
        QTest::newRow("minimised") << 2 << true << int(Qt::WindowMinimized);
        QTest::newRow("maximised") << 3 << true << int(Qt::WindowMaximized);
        QTest::newRow("normal, no focus") << 4 << true << int(Qt::WindowNoState);
        QTest::newRow("minimised, no focus") << 6 << true << int(Qt::WindowMinimized);
        // 9 and -1 fall back to style 6, minimised without focus.
        QTest::newRow("out of range gives 6") << 9 << true << int(Qt::WindowMinimized);
        QTest::newRow("negative gives 6") << -1 << true << int(Qt::WindowMinimized);
    }
    void runAndWaitShowsOutputInItsStyle()
    {
        QFETCH(int, style);
        QFETCH(bool, shown);
        QFETCH(int, state);
        RunWindowWatch watch;
        // The script prints, sleeps 0.3 s so the watcher can see the window while it still runs,
        // and exits with 4.
        const long exitCode =
            common::RunAndWait(u"sh"_qs, {u"-c"_qs, u"echo ready; sleep 0.3; exit 4"_qs}, style);
        QCOMPARE(exitCode, 4L);
        QCOMPARE(watch.seen, shown);
        if (shown) {
            // WindowActive is masked off, so only the normal, minimised or maximised state is
            // compared.
            QCOMPARE(int(watch.state & ~Qt::WindowActive), state);
            QCOMPARE(watch.text, u"ready\n"_qs); // it streamed while the program still ran
        }
    }

private:
    // Recreated by init and released by cleanup; the clerk pointer given to common is only valid
    // between the two.
    std::unique_ptr<testsupport::ProgramSandbox> m_sandbox;
    std::unique_ptr<ScriptedClerk> m_clerk;
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
