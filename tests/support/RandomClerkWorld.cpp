/*
 * Builds one run of the random clerk test and reads back what it left behind. A World makes the
 * sandbox folders and settings, then sets up one of two worlds: a seeded store database (SQLite or
 * PostgreSQL) that sends through a local FTP server, or a simulated head-office host process. It
 * then opens the main window. A StepClerk stands in for the clerk: each step starts with
 * beginStep, and every dialog the program opens is noted and answered from that step's queued
 * answers, date and keypad entry. Orders are kept as batch → product → quantity maps and are read
 * from grids, order files, PO_I rows and head office's received files, so that checks can compare
 * them.
 */
#include "support/RandomClerkWorld.h"

#include "app/HostExchange.h"
#include "app/fmZOZE.h"
#include "common/frmSure.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "exchange/HostSession.h"
#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/FlexGrid.h"
#include "support/FtpServer.h"
#include "support/HostProcess.h"
#include "support/ModalDriver.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTest>
#include <algorithm>
#include <utility>

namespace randomclerk {

namespace {

using testsupport::control;

// Days of the demo store's sales that the suggestions look back on.
constexpr int SalesDays = 35;
// saysFailure treats a message as reporting a failure when it contains any of these words anywhere
// in its text.
const QStringList FailureWords{QStringLiteral("失敗"),   QStringLiteral("無法"),   QStringLiteral("錯誤"),
                               QStringLiteral("未存檔"), QStringLiteral("未傳送"), QStringLiteral("未載入"),
                               QStringLiteral("不符"),   QStringLiteral("找不到")};

// One value of a purchase-order file line: apostrophes around texts, doubled inside.
QStringList csvValues(const QString& line)
{
    // Reads the line one character at a time, tracking whether it is inside apostrophes; a comma
    // splits values only outside them. Example: 'a,b','it''s',3 gives a,b / it's / 3.
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // A doubled apostrophe inside a quoted value stands for one apostrophe. The bound
            // check lets a final apostrophe simply close the value.
            if (c == u'\'' && i + 1 < line.size() && line.at(i + 1) == u'\'') {
                value += c;
                ++i;
            } else if (c == u'\'') {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == u'\'') {
            quoted = true;
        } else if (c == u',') {
            values << value;
            value.clear();
        } else {
            value += c;
        }
    }
    // The last value has no comma after it, so it is appended here. An empty line therefore yields
    // one empty value, and a trailing comma yields a trailing empty one.
    values << value;
    return values;
}

// The lines of the "TABLECSV_PO_I" part of a purchase-order file as product → quantity.
QMap<QString, double> purchaseOrderLines(const QString& text)
{
    QMap<QString, double> lines;
    // Rows are split on CRLF only. The section starts at a row that is exactly the marker, its
    // next row names the columns, and data runs until the next TABLECSV_ row or the end.
    const QStringList rows = text.split(QStringLiteral("\r\n"));
    const qsizetype start = rows.indexOf(QStringLiteral("TABLECSV_PO_I"));
    // With no such section, or no header row after it, the map comes back empty.
    if (start < 0 || start + 1 >= rows.size())
        return lines;
    // Header names are split on plain commas, with no quote handling.
    const QStringList names = rows[start + 1].split(u',');
    // Finds a column by name, ignoring case, and gives -1 when it is absent.
    const auto column = [&](const QString& name) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype typeNo = column(QStringLiteral("TypeNo"));
    const qsizetype itemName = column(QStringLiteral("ItemName"));
    const qsizetype qty = column(QStringLiteral("Qty"));
    for (qsizetype row = start + 2; row < rows.size() && !rows[row].startsWith(QStringLiteral("TABLECSV_"));
         ++row) {
        const QStringList values = csvValues(rows[row]);
        // A missing column skips every row. A row too short to hold all three columns is also
        // skipped.
        if (typeNo < 0 || itemName < 0 || qty < 0 || values.size() <= std::max({typeNo, itemName, qty}))
            continue;
        const double quantity = values[qty].toDouble();
        // Zero quantities are left out. Lines naming the same product key are summed, so 2 and 3
        // of one product give 5.
        if (quantity != 0)
            lines[productKey(values[typeNo], values[itemName])] += quantity;
    }
    return lines;
}

// Answers the open confirmation window as the clerk does.
void answerOn(QWidget* window, Answer answer)
{
    // Ok and Cancel click the window's own buttons, Esc sends the key to the window, and Close
    // uses the close box.
    switch (answer) {
    case Answer::Ok:
        control<QPushButton>(*window, QStringLiteral("cmdOK")).click();
        return;
    case Answer::Cancel:
        control<QPushButton>(*window, QStringLiteral("cmdCancel")).click();
        return;
    case Answer::Esc:
        QTest::keyClick(window, Qt::Key_Escape);
        // A window that stays open on Esc is then closed with its close box.
        if (window->isVisible())
            window->close();
        return;
    case Answer::Close:
        window->close();
        return;
    }
}

} // namespace

void add(Order& order, int batch, const QString& product, double quantity)
{
    // A zero quantity returns at once, so no empty entries are created.
    if (quantity == 0)
        return;
    // operator[] creates the batch and product entries when they are absent. They are removed
    // again when the sum reaches 0, which keeps the rule that an Order holds no zeros and no empty
    // batches. Example: add 3, then add -3, and the product is gone, along with the batch if
    // nothing else is in it.
    double& sum = order[batch][product];
    sum += quantity;
    if (sum == 0) {
        order[batch].remove(product);
        if (order[batch].isEmpty())
            order.remove(batch);
    }
}

void set(Order& order, int batch, const QString& product, double quantity)
{
    // Removes the old quantity and drops the batch if it is left empty; add then puts the new
    // quantity in. Setting 0 therefore just leaves the product out.
    if (order.contains(batch))
        order[batch].remove(product);
    if (order.value(batch).isEmpty())
        order.remove(batch);
    add(order, batch, product, quantity);
}

QString orderText(const Order& order)
{
    // A page of suggestions orders hundreds of products: the first of them tell enough.
    constexpr qsizetype Shown = 240;
    // An empty order prints as "(nothing)" instead of an empty string.
    if (order.isEmpty())
        return QStringLiteral("(nothing)");
    QStringList batches;
    for (auto batch = order.cbegin(); batch != order.cend(); ++batch) {
        QStringList lines;
        for (auto line = batch->cbegin(); line != batch->cend(); ++line)
            lines << line.key() + u'=' + order::decimalText(line.value());
        // Batches and products come out in QMap key order, as "batch 1: 80/x=2, 81/y=1; batch 2:
        // …".
        batches << QStringLiteral("batch %1: ").arg(batch.key()) + lines.join(QStringLiteral(", "));
    }
    const QString text = batches.join(QStringLiteral("; "));
    // Text longer than 240 characters is cut there and ends with an ellipsis.
    return text.size() > Shown ? text.left(Shown) + QStringLiteral("…") : text;
}

// A product as the system tells products apart: its type number and its name ("80/草莓蛋糕").
QString productKey(const QString& typeNo, const QString& name)
{
    // The type number goes through order::leadingNumber and order::decimalText, and the name is
    // trimmed, so spacing around a name does not change the key.
    return order::decimalText(order::leadingNumber(typeNo)) + u'/' + name.trimmed();
}

QString productKey(const platform::FlexGrid& grid, int row)
{
    return productKey(grid.textMatrix(row, order::col::TypeNo), grid.textMatrix(row, order::col::ItemName));
}

// The order a grid holds, or a file loaded as a grid: the rows with a product name.
Order orderOf(const platform::FlexGrid& grid)
{
    Order order;
    // Starts at row 1, skipping the header row, and skips rows with no name and type rows.
    for (int row = 1; row < grid.rows(); ++row) {
        if (grid.textMatrix(row, order::col::ItemName).trimmed().isEmpty() || order::isTypeRow(grid, row))
            continue;
        // The batch number counts columns from the Total column, so column Total + k is batch k.
        // Each cell goes through leadingNumber, and add drops the zeros.
        for (int column = order::col::FirstBatch; column < grid.cols(); ++column)
            add(order, column - order::col::Total, productKey(grid, row),
                order::leadingNumber(grid.textMatrix(row, column)));
    }
    return order;
}

// Where two orders differ, a line each: enough to see what went wrong in a page of hundreds.
QString orderDifference(const Order& shown, const Order& expected)
{
    constexpr int Shown = 6;
    QStringList lines;
    // Compares only batches 1 to Batches; any other batch number is ignored.
    for (int batch = 1; batch <= Batches; ++batch) {
        // Takes the products of both sides for the batch and sorts them, so the lines come out in
        // a stable order. A product missing on one side reads as 0 there.
        QSet<QString> products(shown.value(batch).keyBegin(), shown.value(batch).keyEnd());
        products.unite(QSet<QString>(expected.value(batch).keyBegin(), expected.value(batch).keyEnd()));
        QStringList sorted(products.cbegin(), products.cend());
        sorted.sort();
        for (const QString& product : sorted) {
            const double is = shown.value(batch).value(product);
            const double was = expected.value(batch).value(product);
            // Quantities are compared exactly, as doubles.
            if (is != was)
                lines << QStringLiteral("%1 batch %2: %3 instead of %4")
                             .arg(product)
                             .arg(batch)
                             .arg(order::decimalText(is), order::decimalText(was));
        }
    }
    const qsizetype differences = lines.size();
    // Past six differences, only the first six are kept, followed by the total. Ten differences
    // give six lines and "… 10 differences".
    if (differences > Shown)
        lines = lines.mid(0, Shown) << QStringLiteral("… %1 differences").arg(differences);
    return lines.join(QStringLiteral(", "));
}

QString yymmdd(const QString& date)
{
    // "2024/03/06" becomes "240306"; a date not in DateFormat gives an empty string.
    return QDate::fromString(date, DateFormat).toString(QStringLiteral("yyMMdd"));
}

// A date "yyyy/MM/dd" from the digits of a file or order name.
QString dateOfDigits(const QString& digits, const QString& format)
{
    QDate day = QDate::fromString(digits, format);
    // QDate reads a two-digit year as 19xx, so 1924 gets (2000 - 1924) / 100 = 0, plus 1 because
    // it is before 2000, and moves 100 years to 2024. "240306" with "yyMMdd" gives 2024/03/06.
    // Four-digit formats are left as parsed.
    if (format.startsWith(QStringLiteral("yy")) && !format.startsWith(QStringLiteral("yyyy")))
        day = day.addYears(100 * ((2000 - day.year()) / 100 + (day.year() < 2000 ? 1 : 0)));
    return day.toString(DateFormat);
}

void StepClerk::beginStep(const QList<Answer>& answers)
{
    // Every piece of per-step state is reset, so no answer, date, entry or record from the
    // previous step is left over.
    m_answers = answers;
    m_pick.reset();
    m_keys.clear();
    m_asked.clear();
    m_statuses.clear();
}

bool StepClerk::sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                            platform::Recordset* records, const QString& okCaption,
                            const QString& cancelCaption, bool shortForm)
{
    // The status line is recorded before each window, and the scripted base is called before this
    // class answers.
    noteStatus();
    ScriptedClerk::sureShowMsg(message, title, answerMode, records, okCaption, cancelCaption, shortForm);
    // Mode N (any case) is noted as a message and returns true without showing the window or
    // taking a queued answer.
    if (answerMode.compare(u"N", Qt::CaseInsensitive) == 0) {
        m_asked.append({message, false, Answer::Ok});
        return true;
    }
    // Otherwise the next queued answer is taken, Ok when the queue is empty. The handler is
    // registered before SHOWMSG blocks on the modal window, so the real window's response to that
    // button, key or close box gives the result.
    const Answer answer = nextAnswer();
    m_asked.append({message, true, answer});
    onModalWindow(QStringLiteral("frmSure"), [answer](QWidget* window) { answerOn(window, answer); });
    return common::frmSure::SHOWMSG(message, title, answerMode, records, okCaption, cancelCaption, shortForm);
}

std::optional<bool> StepClerk::sureChoose(const QString& message, const QString& title,
                                          const QString& okCaption, const QString& cancelCaption)
{
    noteStatus();
    // The base is told of the choice as a mode Y question with no records.
    ScriptedClerk::sureShowMsg(message, title, QStringLiteral("Y"), nullptr, okCaption, cancelCaption, false);
    const Answer answer = nextAnswer();
    m_asked.append({message, true, answer});
    onModalWindow(QStringLiteral("frmSure"), [answer](QWidget* window) { answerOn(window, answer); });
    return common::frmSure::CHOOSE(message, title, okCaption, cancelCaption);
}

common::MsgAnswer StepClerk::msgBox(const QString& text, const QString& title, common::MsgIcon icon,
                                    common::MsgButtons buttons)
{
    noteStatus();
    ScriptedClerk::msgBox(text, title, icon, buttons);
    // A box with only Ok is noted as a message and gives Ok without taking a queued answer.
    if (buttons == common::MsgButtons::Ok) {
        m_asked.append({text, false, Answer::Ok});
        return common::MsgAnswer::Ok;
    }
    const Answer answer = nextAnswer();
    m_asked.append({text, true, answer});
    // A message box closed, or left with Esc, gives its no.
    const bool yes = answer == Answer::Ok;
    if (buttons == common::MsgButtons::YesNo)
        return yes ? common::MsgAnswer::Yes : common::MsgAnswer::No;
    return yes ? common::MsgAnswer::Ok : common::MsgAnswer::Cancel;
}

void StepClerk::msgShowMsg(const QString& message, int seconds)
{
    noteStatus();
    ScriptedClerk::msgShowMsg(message, seconds);
    // A timed message is always noted as a message and never takes an answer.
    m_asked.append({message, false, Answer::Ok});
}

// An answer the step did not use goes with it, so that no later step gets it.
bool StepClerk::pickDate(const QVariant& startDate, QDate& picked)
{
    // With no date set, the calendar counts as closed and false is returned.
    ScriptedClerk::pickDate(startDate, picked);
    if (!m_pick)
        return false;
    // std::exchange clears the date, so a second calendar in the same step gets none.
    picked = *std::exchange(m_pick, std::nullopt);
    return true;
}

bool StepClerk::showInput2(QString& text, const QString& heading, const QString& startText)
{
    ScriptedClerk::showInput2(text, heading, startText);
    // An empty entry counts as none. std::exchange empties the entry, so it is used only once in
    // the step.
    if (m_keys.isEmpty())
        return false;
    text = std::exchange(m_keys, QString());
    return true;
}

void StepClerk::noteStatus()
{
    // Until setUp assigns statusLine, nothing is recorded.
    if (statusLine)
        m_statuses << statusLine();
}

bool allQuestionsYes(const QList<Asked>& asked)
{
    // Messages are ignored; an empty list, or one with no questions, counts as all yes.
    return std::all_of(asked.cbegin(), asked.cend(),
                       [](const Asked& a) { return !a.question || a.answer == Answer::Ok; });
}

bool anyQuestionYes(const QList<Asked>& asked)
{
    // Messages are ignored; an empty list gives false.
    return std::any_of(asked.cbegin(), asked.cend(),
                       [](const Asked& a) { return a.question && a.answer == Answer::Ok; });
}

const Asked* questionStarting(const QList<Asked>& asked, const QString& start)
{
    for (const Asked& a : asked) {
        // Checks only questions, in the order they were asked. The pointer points into the list,
        // which the next beginStep clears.
        if (a.question && a.text.startsWith(start))
            return &a;
    }
    return nullptr;
}

bool saysFailure(const QString& text)
{
    // A plain substring match; any one word is enough.
    return std::any_of(FailureWords.cbegin(), FailureWords.cend(),
                       [&](const QString& word) { return text.contains(word); });
}

World::World(Store store)
    : m_store(store)
{
    // Registers the member clerk as the program's clerk, so every dialog the program opens goes to
    // it for as long as the World lives.
    common::setClerk(&clerk);
}

World::~World()
{
    // The window is destroyed first, then the global database connection is released.
    window.reset();
    db::gConn.reset();
}

bool World::setUp(QString& failure)
{
    // The folders go in the parent of the sandbox folder, next to it.
    const QString top = QDir(sandbox.folder()).filePath(QStringLiteral(".."));
    for (const QString& folder : {QStringLiteral("DAT"), QStringLiteral("LOG"), QStringLiteral("ftp/SendDir"),
                                  QStringLiteral("headoffice")})
        QDir(top).mkpath(folder);
    m_headOfficeOrders = QDir(top).filePath(QStringLiteral("headoffice"));
    // The store ID and batch count are written before either setup and before the window starts.
    sandbox.setSetting(QStringLiteral("RU35"), QStringLiteral("ZOZE"), QStringLiteral("StoreID"), StoreCode);
    sandbox.setSetting(QStringLiteral("RU35"), QStringLiteral("ZOZE"), QStringLiteral("BatchCount"),
                       QString::number(Batches));
    // The store-specific setup fills failure itself when it fails.
    if (!(inStore() ? setUpInStore(failure) : setUpRemote(failure)))
        return false;
    // Gives an empty status line whenever there is no window.
    clerk.statusLine = [this] { return window ? testsupport::statusLine(*window) : QString(); };
    return startWindow(failure);
}

bool World::startHost(const QStringList& fault)
{
    // Any fault arguments are appended after these.
    QStringList arguments{QStringLiteral("--catalogue"), m_catalogue, QStringLiteral("--orders"),
                          m_headOfficeOrders};
    // Started again on its port, so that the program finds it where it was.
    if (m_hostPort != 0)
        arguments << QStringLiteral("--port") << QString::number(m_hostPort);
    // The old process is released before the new one is made, and it is made on the same port once
    // a port is known.
    m_host.reset();
    m_host = std::make_unique<testsupport::HostProcess>(arguments + fault);
    // Only the first start picks the port; later restarts reuse it.
    if (m_hostPort == 0)
        m_hostPort = m_host->port();
    return m_host->started();
}

bool World::setUpRemote(QString& failure)
{
    m_catalogue = sandbox.path(QStringLiteral("../catalogue.txt"));
    // The catalogue has to exist before the host starts with it. The failure message includes the
    // host's own reason when there is a host to ask.
    if (!testsupport::HostProcess::makeCatalogue(m_catalogue) || !startHost({})) {
        failure = QStringLiteral("the simulated head office did not start: ") +
                  (m_host ? m_host->failure() : QString());
        return false;
    }
    // Points the program at the host on localhost, on the host's port.
    sandbox.setSetting(QStringLiteral("RU35"), QStringLiteral("ZOZE"), QStringLiteral("JVXHostIP"),
                       QStringLiteral("127.0.0.1"));
    sandbox.setSetting(QStringLiteral("RU35"), QStringLiteral("ZOZE"), QStringLiteral("JVXHostPort"),
                       m_host->portText());
    writeRemoteFixtures();
    return true;
}

// Order files the clerk finds: one damaged, one saved when the store had two batches.
void World::writeRemoteFixtures()
{
    // A short run of bytes that is not a valid order file.
    QFile damaged(orderFile(DamagedDate));
    if (damaged.open(QIODevice::WriteOnly))
        damaged.write(QByteArray("\xff\xff\x81,\x80\xfe,12\r\n", 10));
    platform::FlexGrid twoBatches;
    // Lays the grid out for two batches instead of Batches, so fileOrder rejects this file by its
    // column count.
    order::layOutOrderGrid(twoBatches, 2, [](int n) { return QString::number(n); });
    twoBatches.addItem(QStringList{QStringLiteral("麵包")});
    // A product row with quantities 4 and 6 in the two batch columns.
    QStringList product(order::col::FirstBatch + 2);
    product[order::col::TypeNo] = QStringLiteral("1");
    product[order::col::ItemName] = QStringLiteral("兩批次的麵包");
    product[order::col::FirstBatch] = QStringLiteral("4");
    product[order::col::FirstBatch + 1] = QStringLiteral("6");
    twoBatches.addItem(product);
    twoBatches.saveGrid(orderFile(OtherLayoutDate));
}

bool World::setUpInStore(QString& failure)
{
    demostore::SeedOptions options;
    options.salesDays = SalesDays;
    try {
        // With PostgreSQL and no server given in the environment, setup fails with a message
        // instead of an exception.
        if (m_store == Store::Postgres) {
            const std::optional<demostore::PgServer> server = demostore::PgServer::fromEnvironment();
            if (!server) {
                failure = QStringLiteral("no PostgreSQL test server (ZOZE_TEST_PGHOST)");
                return false;
            }
            m_pg = std::make_unique<demostore::PgTestDatabase>(*server);
            m_connection = m_pg->connectionString();
            platform::Db setup;
            setup.open(m_connection, 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL, options);
        } else {
            m_connection = demostore::createSqliteStore(sandbox.path(QStringLiteral("store.db")), options);
        }
        // The checks use their own connection, separate from the program's.
        m_checker.open(m_connection, 10);
    } catch (const std::exception& error) {
        failure =
            QStringLiteral("the store database could not be made: ") + QString::fromLocal8Bit(error.what());
        return false;
    }
    sandbox.pointAtDatabase(m_connection);
    m_ftp = std::make_unique<testsupport::FtpServer>();
    // Serves the ftp folder with the same credentials that are written to the settings below.
    if (!m_ftp->start(sandbox.path(QStringLiteral("../ftp")), QStringLiteral("clerk"),
                      QStringLiteral("s3cret"))) {
        failure = m_ftp->error();
        return false;
    }
    const auto ftp = [this](const QString& key, const QString& value) {
        sandbox.setSetting(QStringLiteral("ZNSENDJVX"), QStringLiteral("FTP"), key, value);
    };
    ftp(QStringLiteral("FtpHostIP"), QStringLiteral("127.0.0.1"));
    ftp(QStringLiteral("FtpUserName"), QStringLiteral("clerk"));
    ftp(QStringLiteral("FtpPassword"), QStringLiteral("s3cret"));
    ftp(QStringLiteral("SendDir"), QStringLiteral("SendDir"));
    ftp(QStringLiteral("FtpTimeout"), QStringLiteral("5"));
    // The FTP port starts as the real server's port.
    setFtpReachable(true);
    // A port nothing listens on, for the steps when the server is down.
    QTcpServer probe;
    // Binding to port 0 picks a free port. The probe closes when the function returns, leaving
    // nothing listening on that port.
    probe.listen(QHostAddress::LocalHost, 0);
    m_deadPort = probe.serverPort();
    return true;
}

bool World::startWindow(QString& failure)
{
    window = std::make_unique<app::fmZOZE>();
    // After InitFrom, the window's database mode has to match the world: connected in store, not
    // connected remote.
    window->InitFrom();
    if (window->DBConnected() != inStore()) {
        failure = QStringLiteral("the window did not start in the store's mode");
        return false;
    }
    window->show();
    // The window has to be active for key clicks to reach it.
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get())) {
        failure = QStringLiteral("the window did not become active");
        return false;
    }
    // Waits for the product list and queries last a tenth of their length; the order send's
    // wait for each batch is fixed.
    window->findChild<app::HostExchange*>()->session().state().waitFactor = 5;
    // Two grid rows or fewer count as no product list. beginStep with no answers means any
    // question during the download is answered Ok.
    if (!inStore() && testsupport::grid(*window, QStringLiteral("fgOrder")).rows() <= 2) {
        // No product list yet: the clerk downloads it first.
        clerk.beginStep({});
        control<QPushButton>(*window, QStringLiteral("cmdLoadMenu")).click();
        if (testsupport::grid(*window, QStringLiteral("fgOrder")).rows() <= 2) {
            failure = QStringLiteral("the product list did not download");
            return false;
        }
    }
    return true;
}

bool World::closeWindow()
{
    // When the close is refused, for example after a question answered no, the window is kept.
    if (!window->close())
        return false;
    window.reset();
    return true;
}

void World::armHostFault(const QString& fault)
{
    // The fault reads "when:what": the part before the first colon goes to --fault-on and the rest
    // to --fault, for one time. "send:drop" gives --fault drop --fault-on send. The host restarts
    // on the same port.
    startHost({QStringLiteral("--fault"), fault.section(u':', 1), QStringLiteral("--fault-on"),
               fault.section(u':', 0, 0), QStringLiteral("--fault-count"), QStringLiteral("1")});
}

void World::dropDatabaseConnection()
{
    // Only a PostgreSQL store can lose its connection; in every other case this does nothing.
    if (m_store != Store::Postgres)
        return;
    // The checker is reconnected first. Every other backend on this database is then ended, which
    // drops the program's connection and keeps the checker's.
    m_checker.reopenIfLost();
    m_checker.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

void World::setFtpReachable(bool reachable)
{
    // Without an FTP server, as in the remote world, nothing changes.
    if (!m_ftp)
        return;
    sandbox.setSetting(QStringLiteral("ZNSENDJVX"), QStringLiteral("FTP"), QStringLiteral("FtpPort"),
                       QString::number(reachable ? m_ftp->port() : m_deadPort));
}

std::optional<Order> World::fileOrder(const QString& date) const
{
    platform::FlexGrid file;
    // A missing file, one that does not load, or one whose column count differs from FirstBatch +
    // Batches gives nullopt. The two-batch fixture fails here.
    if (!QFile::exists(orderFile(date)) || !file.loadGrid(orderFile(date)) ||
        file.cols() != order::col::FirstBatch + Batches)
        return std::nullopt;
    return orderOf(file);
}

QString World::fileState(const QString& date) const
{
    if (!QFile::exists(orderFile(date)))
        return QStringLiteral("no file");
    const std::optional<Order> order = fileOrder(date);
    // A file that exists but does not read as an order is described by its layout.
    return order ? orderText(*order) : QStringLiteral("a file not of today's layout");
}

Order World::databaseOrder(const QString& date)
{
    Order order;
    m_checker.reopenIfLost();
    // Order numbers start with yyMMdd, S, the store code and a dash. 2024/03/06 matches
    // '240306SA01-%'.
    const QString prefix = yymmdd(date) + u'S' + StoreCode + u'-';
    for (platform::Recordset lines = m_checker.execute(
             QStringLiteral("SELECT OrderNo, TypeNo, ItemName, Qty FROM PO_I WHERE OrderNo LIKE '%1%'")
                 .arg(prefix));
         !lines.eof(); lines.moveNext())
        add(order, order::batchOfOrderNumber(lines.value(0).toString()),
            productKey(lines.value(1).toString(), lines.value(2).toString()), lines.value(3).toDouble());
    return order;
}

QMap<QString, Order> World::headOffice() const
{
    QMap<QString, Order> held;
    if (!inStore()) {
        // zoze_hostsim keeps each batch as "<store>_<yyyyMMdd>-<n>.txt", the message as it came.
        static const QRegularExpression name(QStringLiteral("^A01_(\\d{8})-(\\d+)\\.txt$"));
        for (const QString& file : QDir(m_headOfficeOrders).entryList(QDir::Files)) {
            const QRegularExpressionMatch match = name.match(file);
            if (!match.hasMatch())
                continue;
            QFile in(QDir(m_headOfficeOrders).filePath(file));
            in.open(QIODevice::ReadOnly);
            // The eight digits give the date and the second number gives the batch;
            // "A01_20240306-2.txt" is batch 2 of 2024/03/06. The date's entry is created even when
            // the file adds no lines.
            Order& order = held[dateOfDigits(match.captured(1), QStringLiteral("yyyyMMdd"))];
            // The message is split on ';' and its first piece is dropped. Each item is
            // tab-separated: field 0 is the type number, field 2 the name and field 3 the
            // quantity. Items with fewer than four fields are skipped.
            const QStringList items = platform::fromAnsi(in.readAll()).split(u';', Qt::SkipEmptyParts).mid(1);
            for (const QString& item : items) {
                const QStringList fields = item.split(u'\t');
                if (fields.size() > 3)
                    add(order, match.captured(2).toInt(), productKey(fields[0], fields[2]),
                        fields[3].toDouble());
            }
        }
        return held;
    }
    // In store, the sent files are read from the FTP send folder; "PO240306SA01-1.txt" is batch 1
    // of 2024/03/06.
    static const QRegularExpression name(QStringLiteral("^PO(\\d{6})SA01-(\\d+)\\.txt$"));
    const QDir sendDir(sandbox.path(QStringLiteral("../ftp/SendDir")));
    for (const QString& file : sendDir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (!match.hasMatch())
            continue;
        QFile in(sendDir.filePath(file));
        in.open(QIODevice::ReadOnly);
        // The six digits use the two-digit-year path of dateOfDigits, which moves the year into
        // the 2000s.
        Order& order = held[dateOfDigits(match.captured(1), QStringLiteral("yyMMdd"))];
        const QMap<QString, double> lines = purchaseOrderLines(platform::fromAnsi(in.readAll()));
        for (auto line = lines.cbegin(); line != lines.cend(); ++line)
            add(order, match.captured(2).toInt(), line.key(), line.value());
    }
    return held;
}

} // namespace randomclerk
