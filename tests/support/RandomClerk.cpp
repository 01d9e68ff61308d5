#include "support/RandomClerk.h"

#include "app/HostExchange.h"
#include "app/fmZOZE.h"
#include "common/frmSure.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "exchange/HostSession.h"
#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/FtpServer.h"
#include "support/HostProcess.h"
#include "support/ModalDriver.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <memory>
#include <random>

namespace randomclerk {

namespace {

using testsupport::control;

const QString StoreCode = QStringLiteral("A01");
const QString DateFormat = QStringLiteral("yyyy/MM/dd");
const QString Tomorrow = QStringLiteral("tomorrow");
constexpr int Batches = 3;
constexpr int ClerkProducts = 5;
// Days of the demo store's sales that the suggestions look back on.
constexpr int SalesDays = 35;
// The dates the clerk moves between. Remote, head office's files of the third and fourth are
// there before the clerk starts: one damaged, one saved under another batch count.
const QStringList OrderDates{QStringLiteral("2024/03/06"), QStringLiteral("2024/03/07"),
                             QStringLiteral("2024/03/13"), QStringLiteral("2024/03/14")};
const QString DamagedDate = OrderDates[2];
const QString OtherLayoutDate = OrderDates[3];
const QStringList InvalidDates{QStringLiteral("2024/02/30"), QStringLiteral("abc"), QStringLiteral("2024013"),
                               QStringLiteral("20241340")};
const QString SendQuestion = QStringLiteral("是否要將訂貨/生產資料回傳總公司?");
const QString BatchesQuestion = QStringLiteral("總部已收到且傳送後未修改");
const QStringList FailureWords{QStringLiteral("失敗"),   QStringLiteral("無法"),   QStringLiteral("錯誤"),
                               QStringLiteral("未存檔"), QStringLiteral("未傳送"), QStringLiteral("未載入"),
                               QStringLiteral("不符"),   QStringLiteral("找不到")};
const QStringList SuccessTexts{QStringLiteral("已存檔"), QStringLiteral("檔案傳送完畢")};

// ---- steps as text --------------------------------------------------------------------------

const QList<std::pair<Action, QString>> ActionNames{
    {Action::Type, QStringLiteral("type")},         {Action::Clear, QStringLiteral("clear")},
    {Action::Date, QStringLiteral("date")},         {Action::ClearPage, QStringLiteral("clear-page")},
    {Action::Copy, QStringLiteral("copy")},         {Action::Suggest, QStringLiteral("suggest")},
    {Action::Download, QStringLiteral("download")}, {Action::Save, QStringLiteral("save")},
    {Action::Send, QStringLiteral("send")},         {Action::SetTime, QStringLiteral("set-time")},
    {Action::Restart, QStringLiteral("restart")},   {Action::HostFault, QStringLiteral("host-fault")},
    {Action::DbDrop, QStringLiteral("db-drop")},    {Action::FtpDown, QStringLiteral("ftp-down")}};

const QList<std::pair<Answer, QString>> AnswerNames{{Answer::Ok, QStringLiteral("ok")},
                                                    {Answer::Cancel, QStringLiteral("cancel")},
                                                    {Answer::Close, QStringLiteral("close")},
                                                    {Answer::Esc, QStringLiteral("esc")}};

template <class E> QString nameOf(const QList<std::pair<E, QString>>& names, E value)
{
    for (const auto& [each, name] : names) {
        if (each == value)
            return name;
    }
    return {};
}

template <class E> std::optional<E> valueOf(const QList<std::pair<E, QString>>& names, const QString& name)
{
    for (const auto& [each, eachName] : names) {
        if (eachName == name)
            return each;
    }
    return std::nullopt;
}

bool usesProduct(Action action)
{
    return action == Action::Type || action == Action::Clear;
}

bool usesBatch(Action action)
{
    return usesProduct(action) || action == Action::SetTime;
}

// ---- the seeded choices -----------------------------------------------------------------------

class Dice {
public:
    explicit Dice(quint64 seed)
        : m_engine(seed)
    {}
    // 0 … n-1, the same on every machine for the same seed.
    int below(int n) { return int(m_engine() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T& pick(const QList<T>& list) { return list[below(int(list.size()))]; }

private:
    std::mt19937_64 m_engine;
};

QList<std::pair<Action, int>> weights(Store store)
{
    QList<std::pair<Action, int>> weighted{
        {Action::Type, 30},     {Action::Clear, 6},   {Action::Date, 14},
        {Action::ClearPage, 3}, {Action::Copy, 5},    {Action::Save, 12},
        {Action::Send, 6},      {Action::SetTime, 2}, {Action::Restart, 3}};
    if (store == Store::Remote)
        weighted << std::pair{Action::Download, 3} << std::pair{Action::HostFault, 5};
    else
        weighted << std::pair{Action::Suggest, 3} << std::pair{Action::FtpDown, 3};
    if (store == Store::Postgres)
        weighted << std::pair{Action::DbDrop, 3};
    return weighted;
}

Action pickAction(Dice& dice, Store store)
{
    const QList<std::pair<Action, int>> weighted = weights(store);
    int total = 0;
    for (const auto& [action, weight] : weighted)
        total += weight;
    int roll = dice.below(total);
    for (const auto& [action, weight] : weighted) {
        if (roll < weight)
            return action;
        roll -= weight;
    }
    return Action::Type;
}

// A date as the clerk types it: with its slashes, as eight digits or as six; now and then one
// that is no date at all.
QString typedDate(Dice& dice)
{
    if (dice.chance(12))
        return dice.pick(InvalidDates);
    const QString date = dice.chance(20) ? Tomorrow : dice.pick(OrderDates);
    if (date == Tomorrow)
        return date;
    const QDate day = QDate::fromString(date, DateFormat);
    switch (dice.below(5)) {
    case 0:
        return day.toString(QStringLiteral("yyyyMMdd"));
    case 1:
        return day.toString(QStringLiteral("yyMMdd"));
    default:
        return date;
    }
}

QString hostFault(Dice& dice)
{
    static const QStringList commands{QStringLiteral("UPDPOD"), QStringLiteral("UPDPOD"),
                                      QStringLiteral("TCPCNT"), QStringLiteral("DLMENU")};
    // Late within the wait, refused, dropped, and now and then later than the wait.
    static const QStringList faults{QStringLiteral("slow=1"), QStringLiteral("status=07"),
                                    QStringLiteral("drop"), QStringLiteral("drop")};
    return dice.pick(commands) + u':' + (dice.chance(8) ? QStringLiteral("slow=11") : dice.pick(faults));
}

Answer pickAnswer(Dice& dice)
{
    const int roll = dice.below(100);
    return roll < 55 ? Answer::Ok : roll < 75 ? Answer::Cancel : roll < 92 ? Answer::Close : Answer::Esc;
}

Step generateStep(Dice& dice, Store store)
{
    Step step;
    step.action = pickAction(dice, store);
    if (usesProduct(step.action))
        step.product = dice.below(ClerkProducts);
    if (usesBatch(step.action))
        step.batch = 1 + dice.below(Batches);
    switch (step.action) {
    case Action::Type:
        step.text = QString::number(1 + dice.below(12));
        break;
    case Action::Date:
        step.text = typedDate(dice);
        break;
    case Action::Copy:
        step.text = dice.chance(15) ? QString() : dice.chance(15) ? Tomorrow : dice.pick(OrderDates);
        break;
    case Action::SetTime:
        step.text = dice.pick(QStringList{QStringLiteral("0700"), QStringLiteral("1130"),
                                          QStringLiteral("1600"), QStringLiteral("99")});
        break;
    case Action::HostFault:
        step.text = hostFault(dice);
        break;
    default:
        break;
    }
    const int answers = dice.below(3);
    for (int i = 0; i < answers; ++i)
        step.answers << pickAnswer(dice);
    return step;
}

// ---- orders as the store, head office and the page hold them ------------------------------

// Batch → product → quantity; quantities of 0 and batches without any are left out, so that
// two orders are equal exactly when they order the same.
using Order = QMap<int, QMap<QString, double>>;

void add(Order& order, int batch, const QString& product, double quantity)
{
    if (quantity == 0)
        return;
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
    if (order.isEmpty())
        return QStringLiteral("(nothing)");
    QStringList batches;
    for (auto batch = order.cbegin(); batch != order.cend(); ++batch) {
        QStringList lines;
        for (auto line = batch->cbegin(); line != batch->cend(); ++line)
            lines << line.key() + u'=' + order::decimalText(line.value());
        batches << QStringLiteral("batch %1: ").arg(batch.key()) + lines.join(QStringLiteral(", "));
    }
    const QString text = batches.join(QStringLiteral("; "));
    return text.size() > Shown ? text.left(Shown) + QStringLiteral("…") : text;
}

// A product as the system tells products apart: its type number and its name ("80/草莓蛋糕").
QString productKey(const QString& typeNo, const QString& name)
{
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
    for (int row = 1; row < grid.rows(); ++row) {
        if (grid.textMatrix(row, order::col::ItemName).trimmed().isEmpty() || order::isTypeRow(grid, row))
            continue;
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
    for (int batch = 1; batch <= Batches; ++batch) {
        QSet<QString> products(shown.value(batch).keyBegin(), shown.value(batch).keyEnd());
        products.unite(QSet<QString>(expected.value(batch).keyBegin(), expected.value(batch).keyEnd()));
        QStringList sorted(products.cbegin(), products.cend());
        sorted.sort();
        for (const QString& product : sorted) {
            const double is = shown.value(batch).value(product);
            const double was = expected.value(batch).value(product);
            if (is != was)
                lines << QStringLiteral("%1 batch %2: %3 instead of %4")
                             .arg(product)
                             .arg(batch)
                             .arg(order::decimalText(is), order::decimalText(was));
        }
    }
    const qsizetype differences = lines.size();
    if (differences > Shown)
        lines = lines.mid(0, Shown) << QStringLiteral("… %1 differences").arg(differences);
    return lines.join(QStringLiteral(", "));
}

QString yymmdd(const QString& date)
{
    return QDate::fromString(date, DateFormat).toString(QStringLiteral("yyMMdd"));
}

// A date "yyyy/MM/dd" from the digits of a file or order name.
QString dateOfDigits(const QString& digits, const QString& format)
{
    QDate day = QDate::fromString(digits, format);
    if (format.startsWith(QStringLiteral("yy")) && !format.startsWith(QStringLiteral("yyyy")))
        day = day.addYears(100 * ((2000 - day.year()) / 100 + (day.year() < 2000 ? 1 : 0)));
    return day.toString(DateFormat);
}

// One value of a purchase-order file line: apostrophes around texts, doubled inside.
QStringList csvValues(const QString& line)
{
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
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
    values << value;
    return values;
}

// The lines of the "TABLECSV_PO_I" part of a purchase-order file as product → quantity.
QMap<QString, double> purchaseOrderLines(const QString& text)
{
    QMap<QString, double> lines;
    const QStringList rows = text.split(QStringLiteral("\r\n"));
    const qsizetype start = rows.indexOf(QStringLiteral("TABLECSV_PO_I"));
    if (start < 0 || start + 1 >= rows.size())
        return lines;
    const QStringList names = rows[start + 1].split(u',');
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
        if (typeNo < 0 || itemName < 0 || qty < 0 || values.size() <= std::max({typeNo, itemName, qty}))
            continue;
        const double quantity = values[qty].toDouble();
        if (quantity != 0)
            lines[productKey(values[typeNo], values[itemName])] += quantity;
    }
    return lines;
}

// ---- the clerk's answers ---------------------------------------------------------------------

struct Asked {
    QString text;
    bool question = false; // a question (two buttons), not a message
    Answer answer = Answer::Ok;
};

// Answers every window as the step says. Questions in the confirmation window are answered on
// the real window, with its buttons, its close box or Esc; the rest is scripted.
class StepClerk : public ScriptedClerk {
public:
    std::function<QString()> statusLine;

    void beginStep(const QList<Answer>& answers)
    {
        m_answers = answers;
        m_asked.clear();
        m_statuses.clear();
    }
    const QList<Asked>& asked() const { return m_asked; }
    // What the status line said whenever a window opened, and at the end of the step.
    QStringList& statuses() { return m_statuses; }

    bool sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                     platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                     bool shortForm) override
    {
        noteStatus();
        ScriptedClerk::sureShowMsg(message, title, answerMode, records, okCaption, cancelCaption, shortForm);
        if (answerMode.compare(u"N", Qt::CaseInsensitive) == 0) {
            m_asked.append({message, false, Answer::Ok});
            return true;
        }
        const Answer answer = nextAnswer();
        m_asked.append({message, true, answer});
        onModalWindow(QStringLiteral("frmSure"), [answer](QWidget* window) { answerOn(window, answer); });
        return common::frmSure::SHOWMSG(message, title, answerMode, records, okCaption, cancelCaption,
                                        shortForm);
    }

    common::MsgAnswer msgBox(const QString& text, const QString& title, common::MsgIcon icon,
                             common::MsgButtons buttons) override
    {
        noteStatus();
        ScriptedClerk::msgBox(text, title, icon, buttons);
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

    void msgShowMsg(const QString& message, int seconds) override
    {
        noteStatus();
        ScriptedClerk::msgShowMsg(message, seconds);
        m_asked.append({message, false, Answer::Ok});
    }

private:
    static void answerOn(QWidget* window, Answer answer)
    {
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

    Answer nextAnswer() { return m_answers.isEmpty() ? Answer::Ok : m_answers.takeFirst(); }
    void noteStatus()
    {
        if (statusLine)
            m_statuses << statusLine();
    }

    QList<Answer> m_answers;
    QList<Asked> m_asked;
    QStringList m_statuses;
};

bool allQuestionsYes(const QList<Asked>& asked)
{
    return std::all_of(asked.cbegin(), asked.cend(),
                       [](const Asked& a) { return !a.question || a.answer == Answer::Ok; });
}

bool anyQuestionYes(const QList<Asked>& asked)
{
    return std::any_of(asked.cbegin(), asked.cend(),
                       [](const Asked& a) { return a.question && a.answer == Answer::Ok; });
}

const Asked* questionStarting(const QList<Asked>& asked, const QString& start)
{
    for (const Asked& a : asked) {
        if (a.question && a.text.startsWith(start))
            return &a;
    }
    return nullptr;
}

bool saysFailure(const QString& text)
{
    return std::any_of(FailureWords.cbegin(), FailureWords.cend(),
                       [&](const QString& word) { return text.contains(word); });
}

// ---- the world: store, head office, folders and the window --------------------------------

class World {
public:
    explicit World(Store store)
        : m_store(store)
    {
        common::setClerk(&clerk);
    }
    ~World()
    {
        window.reset();
        db::gConn.reset();
    }

    bool setUp(QString& failure);
    bool inStore() const { return m_store != Store::Remote; }
    Store store() const { return m_store; }

    bool startWindow(QString& failure);
    // The window closed as the clerk closes it; false when it stayed open.
    bool closeWindow();

    void armHostFault(const QString& fault);
    void dropDatabaseConnection();
    void setFtpReachable(bool reachable);

    QString orderFile(const QString& date) const
    {
        return sandbox.path(yymmdd(date) + u'S' + StoreCode + u".txt");
    }
    // The day's order file as an order; nullopt when there is none or it does not read as one
    // of today's layout.
    std::optional<Order> fileOrder(const QString& date) const;
    QString fileState(const QString& date) const;
    // The day's purchase orders in the store database.
    Order databaseOrder(const QString& date);
    // What head office holds, by date: every batch it has of the store.
    QMap<QString, Order> headOffice() const;

    testsupport::ProgramSandbox sandbox;
    StepClerk clerk;
    std::unique_ptr<app::fmZOZE> window;

private:
    bool setUpRemote(QString& failure);
    bool setUpInStore(QString& failure);
    bool startHost(const QStringList& fault);
    void writeRemoteFixtures();

    Store m_store;
    std::unique_ptr<demostore::PgTestDatabase> m_pg;
    QString m_connection;
    platform::Db m_checker;
    std::unique_ptr<testsupport::HostProcess> m_host;
    quint16 m_hostPort = 0;
    QString m_catalogue;
    QString m_headOfficeOrders;
    std::unique_ptr<testsupport::FtpServer> m_ftp;
    int m_deadPort = 0;
};

bool World::setUp(QString& failure)
{
    const QString top = QDir(sandbox.folder()).filePath(QStringLiteral(".."));
    for (const QString& folder : {QStringLiteral("DAT"), QStringLiteral("LOG"), QStringLiteral("ftp/SendDir"),
                                  QStringLiteral("headoffice")})
        QDir(top).mkpath(folder);
    m_headOfficeOrders = QDir(top).filePath(QStringLiteral("headoffice"));
    sandbox.setSetting(QStringLiteral("RU35"), QStringLiteral("ZOZE"), QStringLiteral("StoreID"), StoreCode);
    sandbox.setSetting(QStringLiteral("RU35"), QStringLiteral("ZOZE"), QStringLiteral("BatchCount"),
                       QString::number(Batches));
    if (!(inStore() ? setUpInStore(failure) : setUpRemote(failure)))
        return false;
    clerk.statusLine = [this] { return window ? testsupport::statusLine(*window) : QString(); };
    return startWindow(failure);
}

bool World::startHost(const QStringList& fault)
{
    QStringList arguments{QStringLiteral("--catalogue"), m_catalogue, QStringLiteral("--orders"),
                          m_headOfficeOrders};
    // Started again on its port, so that the program finds it where it was.
    if (m_hostPort != 0)
        arguments << QStringLiteral("--port") << QString::number(m_hostPort);
    m_host.reset();
    m_host = std::make_unique<testsupport::HostProcess>(arguments + fault);
    if (m_hostPort == 0)
        m_hostPort = m_host->port();
    return m_host->started();
}

bool World::setUpRemote(QString& failure)
{
    m_catalogue = sandbox.path(QStringLiteral("../catalogue.txt"));
    if (!testsupport::HostProcess::makeCatalogue(m_catalogue) || !startHost({})) {
        failure = QStringLiteral("the simulated head office did not start: ") +
                  (m_host ? m_host->failure() : QString());
        return false;
    }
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
    QFile damaged(orderFile(DamagedDate));
    if (damaged.open(QIODevice::WriteOnly))
        damaged.write(QByteArray("\xff\xff\x81,\x80\xfe,12\r\n", 10));
    platform::FlexGrid twoBatches;
    order::layOutOrderGrid(twoBatches, 2, [](int n) { return QString::number(n); });
    twoBatches.addItem(QStringList{QStringLiteral("麵包")});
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
        m_checker.open(m_connection, 10);
    } catch (const std::exception& error) {
        failure =
            QStringLiteral("the store database could not be made: ") + QString::fromLocal8Bit(error.what());
        return false;
    }
    sandbox.pointAtDatabase(m_connection);
    m_ftp = std::make_unique<testsupport::FtpServer>();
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
    setFtpReachable(true);
    // A port nothing listens on, for the steps when the server is down.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    m_deadPort = probe.serverPort();
    return true;
}

bool World::startWindow(QString& failure)
{
    window = std::make_unique<app::fmZOZE>();
    window->InitFrom();
    if (window->DBConnected() != inStore()) {
        failure = QStringLiteral("the window did not start in the store's mode");
        return false;
    }
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get())) {
        failure = QStringLiteral("the window did not become active");
        return false;
    }
    // Waits for the product list and queries last a tenth of their length; the order send's
    // wait for each batch is fixed.
    window->findChild<app::HostExchange*>()->session().state().waitFactor = 5;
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
    if (!window->close())
        return false;
    window.reset();
    return true;
}

void World::armHostFault(const QString& fault)
{
    startHost({QStringLiteral("--fault"), fault.section(u':', 1), QStringLiteral("--fault-on"),
               fault.section(u':', 0, 0), QStringLiteral("--fault-count"), QStringLiteral("1")});
}

void World::dropDatabaseConnection()
{
    if (m_store != Store::Postgres)
        return;
    m_checker.reopenIfLost();
    m_checker.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

void World::setFtpReachable(bool reachable)
{
    if (!m_ftp)
        return;
    sandbox.setSetting(QStringLiteral("ZNSENDJVX"), QStringLiteral("FTP"), QStringLiteral("FtpPort"),
                       QString::number(reachable ? m_ftp->port() : m_deadPort));
}

std::optional<Order> World::fileOrder(const QString& date) const
{
    platform::FlexGrid file;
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
    return order ? orderText(*order) : QStringLiteral("a file not of today's layout");
}

Order World::databaseOrder(const QString& date)
{
    Order order;
    m_checker.reopenIfLost();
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
            Order& order = held[dateOfDigits(match.captured(1), QStringLiteral("yyyyMMdd"))];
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
    static const QRegularExpression name(QStringLiteral("^PO(\\d{6})SA01-(\\d+)\\.txt$"));
    const QDir sendDir(sandbox.path(QStringLiteral("../ftp/SendDir")));
    for (const QString& file : sendDir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (!match.hasMatch())
            continue;
        QFile in(sendDir.filePath(file));
        in.open(QIODevice::ReadOnly);
        Order& order = held[dateOfDigits(match.captured(1), QStringLiteral("yyMMdd"))];
        const QMap<QString, double> lines = purchaseOrderLines(platform::fromAnsi(in.readAll()));
        for (auto line = lines.cbegin(); line != lines.cend(); ++line)
            add(order, match.captured(2).toInt(), line.key(), line.value());
    }
    return held;
}

// ---- the model and the checks --------------------------------------------------------------

struct Model {
    QString tomorrow;
    QString boxText;  // what the date box shows
    QString pageDate; // the date whose order the page holds
    Order page;       // the quantities the page shows
    bool unsaved = false;
    QMap<QString, Order> saved; // the order of each date as the store keeps it
    QSet<QString> refused;      // remote: dates whose file the program does not read
    QStringList products;       // the clerk's products
};

// What the page, the stores and head office held before a step.
struct Before {
    Order page;
    QString boxText;
    QString file;
    Order database;
    QMap<QString, Order> headOffice;
};

class Clerk {
public:
    explicit Clerk(World& world)
        : m_world(world)
    {}
    bool begin(QString& failure);
    std::optional<Finding> play(int index, const Step& step);
    // Takes what the program shows and keeps as the model's, after a finding.
    void resync();
    // The windows of the step, their answers, and the status line.
    QString whatWasSaid() const;

private:
    app::fmZOZE& window() const { return *m_world.window; }
    platform::FlexGrid& grid() const { return testsupport::grid(window(), QStringLiteral("fgOrder")); }
    QLineEdit& dateBox() const { return control<QLineEdit>(window(), QStringLiteral("txtOrderDate")); }
    void click(const QString& button) const
    {
        QTest::mouseClick(&control<QPushButton>(window(), button), Qt::LeftButton);
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    Before snapshot();
    QString resolve(const QString& date) const { return date == Tomorrow ? m_model.tomorrow : date; }
    // The date a typed text names once completed ("" for none): slashes, eight or six digits.
    QString dateOfTyped(const QString& typed) const;
    Order expectedOf(const QString& date) const { return m_model.saved.value(date); }
    bool hasOrder(const QString& date) const;
    int productRow(int product) const;

    void act(const Step& step);
    void typeInto(int product, int batch, const QString& text);
    void typeDate(const QString& text);

    std::optional<Finding> expectPage(const Step& step, const Before& before);
    // The page after a step that may replace it: one of `allowed`, and unsaved entries gone
    // only after a yes. An entry of the clerk's own is no replacement.
    std::optional<Finding> expectReplaced(const Before& before, const QString& what, bool goesOn,
                                          const QList<Order>& allowed, bool replaces = true);
    // Typed keys reach the grid only while the date box lets the focus go.
    bool boxLetsGo() const { return m_model.boxText == m_model.pageDate; }
    std::optional<Finding> checkSave(const Step& step, const Before& before);
    std::optional<Finding> checkHeadOffice(const Step& step, const Before& before);
    std::optional<Finding> checkSendStatus();

    World& m_world;
    Model m_model;
    int m_step = -1;
    QString m_pageDateBefore;      // the page's date when the step began
    bool m_restarted = false;      // the last restart closed the window and opened a new one
    bool m_lastWasFtpDown = false; // the FTP server is down for the step after
};

Finding finding(int step, const QString& invariant, const QString& detail)
{
    return Finding{step, invariant, detail};
}

const QString PageDate = QStringLiteral("the page shows only the order of the date in the date box");
const QString Saved = QStringLiteral("\"已存檔\" means the order file and the database hold the grid");
const QString Sent = QStringLiteral("head office holds what the grid showed when the batch was sent");
const QString NoSilentDrop = QStringLiteral("nothing typed is dropped without a question answered yes");
const QString Told = QStringLiteral("every failure is told, and no success text follows it");

bool Clerk::begin(QString& failure)
{
    m_model.tomorrow = QDate::currentDate().addDays(1).toString(DateFormat);
    m_model.boxText = m_model.tomorrow;
    m_model.pageDate = m_model.tomorrow;
    if (!m_world.inStore()) {
        m_model.refused = {DamagedDate, OtherLayoutDate};
    }
    // The first products of the catalogue, and the first two that share a name in different
    // types: the clerk's entries must stay with the product they were typed for.
    const platform::FlexGrid& order = grid();
    QHash<QString, QString> firstOfName;
    QStringList twins;
    for (int row = 1; row < order.rows(); ++row) {
        if (order::isTypeRow(order, row))
            continue;
        const QString name = order.textMatrix(row, order::col::ItemName).trimmed();
        if (m_model.products.size() < ClerkProducts - 2)
            m_model.products << productKey(order, row);
        if (twins.isEmpty() && firstOfName.contains(name))
            twins = {firstOfName.value(name), productKey(order, row)};
        if (!firstOfName.contains(name))
            firstOfName.insert(name, productKey(order, row));
    }
    m_model.products << twins;
    if (m_model.products.size() < ClerkProducts) {
        failure = QStringLiteral("the catalogue has fewer than %1 products").arg(ClerkProducts);
        return false;
    }
    // What the store holds before the clerk starts: remote, the files found; in the store, the
    // purchase orders seeded.
    for (const QString& date : OrderDates + QStringList{m_model.tomorrow}) {
        if (m_world.inStore())
            m_model.saved[date] = m_world.databaseOrder(date);
        else if (const std::optional<Order> file = m_world.fileOrder(date))
            m_model.saved[date] = *file;
    }
    m_model.page = orderOf(order);
    if (m_model.page != expectedOf(m_model.tomorrow)) {
        failure = QStringLiteral("the page starts with ") + orderText(m_model.page);
        return false;
    }
    return true;
}

QString Clerk::dateOfTyped(const QString& typed) const
{
    const QString text = resolve(typed);
    static const QRegularExpression slashes(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
    QDate day;
    if (slashes.match(text).hasMatch())
        day = QDate::fromString(text, DateFormat);
    else if (text.size() == 8)
        day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    else if (text.size() == 6)
        return dateOfDigits(text, QStringLiteral("yyMMdd"));
    return day.isValid() ? day.toString(DateFormat) : QString();
}

bool Clerk::hasOrder(const QString& date) const
{
    if (m_model.refused.contains(date))
        return false;
    // A file holds an order, empty or not; the store's tables have none without a line.
    return m_world.inStore() ? !expectedOf(date).isEmpty() : m_model.saved.contains(date);
}

int Clerk::productRow(int product) const
{
    const platform::FlexGrid& order = grid();
    for (int row = 1; row < order.rows(); ++row) {
        if (!order::isTypeRow(order, row) && productKey(order, row) == m_model.products.value(product))
            return row;
    }
    return -1;
}

Before Clerk::snapshot()
{
    Before before;
    before.page = orderOf(grid());
    before.boxText = dateBox().text();
    before.file = m_world.fileState(m_model.pageDate);
    if (m_world.inStore())
        before.database = m_world.databaseOrder(m_model.pageDate);
    before.headOffice = m_world.headOffice();
    return before;
}

void Clerk::typeInto(int product, int batch, const QString& text)
{
    const int row = productRow(product);
    if (row < 0 || !boxLetsGo())
        return;
    auto& view = control<platform::FlexGridView>(window(), QStringLiteral("fgOrder"));
    // The clerk's click into the grid takes the focus from the date box.
    view.setFocus();
    settle();
    grid().setRow(row);
    grid().setCol(order::batchColumn(batch));
    testsupport::typeEntry(view, text);
}

void Clerk::typeDate(const QString& text)
{
    QLineEdit& box = dateBox();
    QTest::mouseClick(&box, Qt::LeftButton);
    settle();
    box.selectAll();
    QTest::keyClicks(&box, resolve(text));
    QTest::keyClick(&box, Qt::Key_Return);
}

void Clerk::act(const Step& step)
{
    switch (step.action) {
    case Action::Type:
        return typeInto(step.product, step.batch, step.text);
    case Action::Clear:
        return typeInto(step.product, step.batch, QString());
    case Action::Date:
        return typeDate(step.text);
    case Action::ClearPage:
        return click(QStringLiteral("cmdClear"));
    case Action::Copy:
        if (step.text.isEmpty())
            m_world.clerk.queueDateCancel();
        else
            m_world.clerk.queueDate(QDate::fromString(resolve(step.text), DateFormat));
        return click(QStringLiteral("cmdCopyOrder"));
    case Action::Suggest:
        return click(QStringLiteral("cmdSuggest"));
    case Action::Download:
        return click(QStringLiteral("cmdLoadMenu"));
    case Action::Save:
        return click(QStringLiteral("cmdSaveOrder"));
    case Action::Send:
        return click(m_world.inStore() ? QStringLiteral("cmdSendJVX") : QStringLiteral("cmdSend"));
    case Action::SetTime:
        grid().setCol(order::batchColumn(step.batch));
        m_world.clerk.queueInput(step.text);
        return click(QStringLiteral("cmdSetTime"));
    case Action::Restart:
        m_restarted = m_world.closeWindow();
        if (m_restarted) {
            QString failure;
            if (!m_world.startWindow(failure))
                qWarning("the program did not start again: %s", qPrintable(failure));
        }
        return;
    case Action::HostFault:
        return m_world.armHostFault(step.text);
    case Action::DbDrop:
        return m_world.dropDatabaseConnection();
    case Action::FtpDown:
        return m_world.setFtpReachable(false);
    }
}

std::optional<Finding> Clerk::play(int index, const Step& step)
{
    m_step = index;
    m_pageDateBefore = m_model.pageDate;
    const bool ftpWasDown = m_lastWasFtpDown;
    const Before before = snapshot();
    // A window manager gives the main window back its activation when a window over it
    // closes; without one the clerk's keys would go nowhere.
    QApplication::setActiveWindow(&window());
    settle();
    m_world.clerk.beginStep(step.answers);
    act(step);
    settle();
    if (!m_world.window)
        return finding(index, Told, QStringLiteral("the program did not start again"));
    m_world.clerk.statuses() << testsupport::statusLine(window());
    if (ftpWasDown)
        m_world.setFtpReachable(true);
    m_lastWasFtpDown = step.action == Action::FtpDown;
    std::optional<Finding> broken = expectPage(step, before);
    if (!broken)
        broken = checkSave(step, before);
    if (!broken)
        broken = checkHeadOffice(step, before);
    if (!broken)
        broken = checkSendStatus();
    if (broken)
        broken->detail += QStringLiteral("\n    (what the clerk saw: %1)").arg(whatWasSaid());
    return broken;
}

QString Clerk::whatWasSaid() const
{
    QStringList said;
    for (const Asked& asked : m_world.clerk.asked())
        said << (asked.question ? QStringLiteral("question \"%1\" answered %2")
                                      .arg(asked.text, nameOf(AnswerNames, asked.answer))
                                : QStringLiteral("window \"%1\"").arg(asked.text));
    said << QStringLiteral("status line \"%1\"").arg(testsupport::statusLine(window()));
    return said.join(QStringLiteral("; ")).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
}

bool told(StepClerk& clerk)
{
    const auto windowSays = [](const Asked& a) { return saysFailure(a.text); };
    return std::any_of(clerk.asked().cbegin(), clerk.asked().cend(), windowSays) ||
           std::any_of(clerk.statuses().cbegin(), clerk.statuses().cend(), saysFailure);
}

std::optional<Finding> Clerk::expectReplaced(const Before& before, const QString& what, bool goesOn,
                                             const QList<Order>& allowed, bool replaces)
{
    const Order now = orderOf(grid());
    if (replaces && m_model.unsaved && now != before.page && !anyQuestionYes(m_world.clerk.asked()))
        return finding(m_step, NoSilentDrop,
                       what + QStringLiteral(" dropped the unsaved entries (") + orderText(before.page) +
                           QStringLiteral(") without a question answered yes; the page now: ") +
                           orderText(now));
    if (!allowed.contains(now)) {
        QStringList expected;
        for (const Order& order : allowed) {
            const QString text = order == before.page
                                     ? QStringLiteral("the page as it was, ") + orderText(order)
                                     : orderText(order);
            if (!expected.contains(text))
                expected << text;
        }
        return finding(m_step, PageDate,
                       what + (goesOn ? QString() : QStringLiteral(" (refused by the clerk)")) +
                           QStringLiteral(": the page shows ") + orderText(now) +
                           QStringLiteral("; expected ") + expected.join(QStringLiteral(" or ")) +
                           QStringLiteral("; against the first: ") + orderDifference(now, allowed.first()));
    }
    m_model.page = now;
    return std::nullopt;
}

std::optional<Finding> Clerk::expectPage(const Step& step, const Before& before)
{
    const QList<Asked>& asked = m_world.clerk.asked();
    const bool goesOn = allQuestionsYes(asked);
    const bool failureTold = told(m_world.clerk);
    std::optional<Finding> broken;
    switch (step.action) {
    case Action::Type:
    case Action::Clear: {
        Order expected = m_model.page;
        if (productRow(step.product) >= 0 && boxLetsGo()) {
            set(expected, step.batch, m_model.products[step.product], order::leadingNumber(step.text));
            m_model.unsaved = true;
        }
        broken = expectReplaced(before, QStringLiteral("the entry"), true, {expected}, false);
        break;
    }
    case Action::Date: {
        const QString date = dateOfTyped(step.text);
        if (resolve(step.text) == m_model.pageDate) {
            m_model.boxText = m_model.pageDate;
            broken = expectReplaced(before, QStringLiteral("retyping the date"), true, {before.page});
        } else if (date.isEmpty()) {
            m_model.boxText = resolve(step.text);
            broken = expectReplaced(before, QStringLiteral("a text that is no date"), true, {before.page});
        } else if (goesOn) {
            QList<Order> allowed{expectedOf(date)};
            // Retyped in another form, the same date may be left as it is.
            if (date == m_model.pageDate)
                allowed << before.page;
            if (failureTold)
                allowed << Order();
            broken = expectReplaced(before, QStringLiteral("the date ") + date, true, allowed);
            m_model.boxText = date;
            m_model.pageDate = date;
            m_model.unsaved = false;
        } else {
            m_model.boxText = m_model.pageDate;
            broken = expectReplaced(before, QStringLiteral("the date ") + date, false, {before.page});
        }
        break;
    }
    case Action::ClearPage:
        broken = expectReplaced(before, QStringLiteral("清除畫面"), goesOn, {goesOn ? Order() : before.page});
        if (goesOn)
            m_model.unsaved = false;
        break;
    case Action::Copy: {
        const QString from = resolve(step.text);
        QList<Order> allowed{before.page};
        const bool copies = !from.isEmpty() && goesOn && hasOrder(from);
        if (copies)
            allowed = {expectedOf(from)};
        if (!from.isEmpty() && goesOn && (failureTold || m_model.refused.contains(from)))
            allowed << Order();
        broken = expectReplaced(
            before, QStringLiteral("複製訂單 from ") + (from.isEmpty() ? QStringLiteral("nothing") : from),
            goesOn, allowed);
        if (copies)
            m_model.unsaved = true;
        break;
    }
    case Action::Download: {
        QList<Order> allowed{before.page};
        if (!m_model.unsaved || anyQuestionYes(asked))
            allowed << Order();
        broken = expectReplaced(before, QStringLiteral("下載產品"), goesOn, allowed);
        m_model.unsaved = m_model.unsaved && m_model.page == before.page;
        break;
    }
    case Action::Restart:
        if (m_restarted) {
            QList<Order> allowed{expectedOf(m_model.tomorrow)};
            if (failureTold)
                allowed << Order();
            broken = expectReplaced(before, QStringLiteral("the restart"), true, allowed);
            m_model.boxText = m_model.pageDate = m_model.tomorrow;
            m_model.unsaved = false;
        } else {
            broken = expectReplaced(before, QStringLiteral("the refused end"), false, {before.page});
        }
        break;
    case Action::Suggest: {
        const Order now = orderOf(grid());
        for (auto batch = before.page.cbegin(); batch != before.page.cend(); ++batch) {
            for (auto line = batch->cbegin(); line != batch->cend(); ++line) {
                if (now.value(batch.key()).value(line.key()) != line.value())
                    return finding(m_step, NoSilentDrop,
                                   QStringLiteral("建議量 changed %1's batch %2, which held %3")
                                       .arg(line.key())
                                       .arg(batch.key())
                                       .arg(line.value()));
            }
        }
        m_model.unsaved = m_model.unsaved || now != before.page;
        m_model.page = now;
        break;
    }
    default:
        broken = expectReplaced(
            before, m_world.clerk.asked().isEmpty() ? QStringLiteral("the step") : QStringLiteral("the step"),
            true, {before.page});
        break;
    }
    // A date refused or taken wrongly tells more than the quantities that follow from it.
    if (dateBox().text() != m_model.boxText && (!broken || broken->invariant == PageDate))
        return finding(m_step, PageDate,
                       QStringLiteral("the date box shows \"%1\"; expected \"%2\" with its order")
                           .arg(dateBox().text(), m_model.boxText));
    return broken;
}

std::optional<Finding> Clerk::checkSave(const Step& step, const Before& before)
{
    if (step.action != Action::Save)
        return std::nullopt;
    const QString& date = m_model.pageDate;
    const QStringList& statuses = m_world.clerk.statuses();
    const Order now = orderOf(grid());
    const QString file = m_world.fileState(date);
    const Order database = m_world.inStore() ? m_world.databaseOrder(date) : Order();
    if (statuses.contains(QStringLiteral("已存檔"))) {
        if (file != orderText(now))
            return finding(m_step, Saved,
                           QStringLiteral("the order file of %1 holds %2; the grid shows %3")
                               .arg(date, file, orderText(now)));
        if (m_world.inStore() && database != now)
            return finding(m_step, Saved,
                           QStringLiteral("the database holds for %1 %2; the grid shows %3")
                               .arg(date, orderText(database), orderText(now)));
        m_model.saved[date] = now;
        m_model.refused.remove(date);
        m_model.unsaved = false;
        return std::nullopt;
    }
    if (file != before.file || (m_world.inStore() && database != before.database))
        return finding(
            m_step, Told,
            QStringLiteral("the save changed the store of %1 without \"已存檔\": file %2 (was %3), "
                           "database %4 (was %5)")
                .arg(date, file, before.file, orderText(database), orderText(before.database)));
    if (m_world.clerk.asked().isEmpty() && statuses.constLast().isEmpty())
        return finding(m_step, Told,
                       QStringLiteral("the save of %1 saved nothing and said nothing").arg(date));
    return std::nullopt;
}

std::optional<Finding> Clerk::checkHeadOffice(const Step& step, const Before& before)
{
    const QMap<QString, Order> after = m_world.headOffice();
    QList<std::pair<QString, int>> changed;
    QSet<QString> dates(before.headOffice.keyBegin(), before.headOffice.keyEnd());
    dates.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    for (const QString& date : dates) {
        for (int batch = 1; batch <= Batches; ++batch) {
            if (before.headOffice.value(date).value(batch) != after.value(date).value(batch))
                changed.append({date, batch});
        }
    }
    const QList<Asked>& asked = m_world.clerk.asked();
    const Asked* sendQuestion = questionStarting(asked, SendQuestion);
    const Asked* batchesQuestion = questionStarting(asked, BatchesQuestion);
    const bool batchesClosed = batchesQuestion && (batchesQuestion->answer == Answer::Close ||
                                                   batchesQuestion->answer == Answer::Esc);
    const bool sending = (step.action == Action::Send || (step.action == Action::Save && sendQuestion &&
                                                          sendQuestion->answer == Answer::Ok)) &&
                         !batchesClosed;
    const QString& date = m_model.pageDate;
    const Order source = m_world.inStore() ? m_world.databaseOrder(date) : orderOf(grid());
    for (const auto& [heldDate, batch] : changed) {
        const QString got = QStringLiteral("head office got batch %1 of %2 (%3)")
                                .arg(batch)
                                .arg(heldDate, orderText(Order{{batch, after.value(heldDate).value(batch)}}));
        if (!sending)
            return finding(
                m_step, Sent,
                got + (batchesClosed
                           ? QStringLiteral(" though the clerk closed the question which batches to send")
                           : QStringLiteral(" though the clerk sent nothing")));
        if (heldDate != date)
            return finding(m_step, Sent, got + QStringLiteral(" while the page held the order of ") + date);
        if (after.value(heldDate).value(batch) != source.value(batch))
            return finding(
                m_step, Sent,
                got + QStringLiteral("; the %1 holds %2")
                          .arg(m_world.inStore() ? QStringLiteral("posted order") : QStringLiteral("grid"),
                               orderText(Order{{batch, source.value(batch)}})));
    }
    if (!sending || dateBox().text() != date)
        return std::nullopt;
    QList<int> missing;
    for (int batch = 1; batch <= Batches; ++batch) {
        const bool chosen = m_world.inStore() || !batchesQuestion ||
                            batchesQuestion->answer == Answer::Cancel ||
                            before.headOffice.value(date).value(batch) != source.value(batch);
        if (chosen && !source.value(batch).isEmpty() && after.value(date).value(batch) != source.value(batch))
            missing << batch;
    }
    if (missing.isEmpty())
        return std::nullopt;
    QStringList names;
    for (const int batch : missing)
        names << QString::number(batch);
    if (!told(m_world.clerk))
        return finding(m_step, Told,
                       QStringLiteral("head office lacks batch %1 of %2 after the send, and nothing said so")
                           .arg(names.join(u','), date));
    if (SuccessTexts.contains(m_world.clerk.statuses().constLast()))
        return finding(m_step, Told,
                       QStringLiteral("head office lacks batch %1 of %2, yet the status line says \"%3\"")
                           .arg(names.join(u','), date, m_world.clerk.statuses().constLast()));
    return std::nullopt;
}

std::optional<Finding> Clerk::checkSendStatus()
{
    if (dateBox().text() != m_model.pageDate)
        return std::nullopt;
    static const QRegularExpression claim(QStringLiteral("^批次(\\d+): (已傳送|已上傳)"));
    const Order held = m_world.headOffice().value(m_model.pageDate);
    const Order page = orderOf(grid());
    for (const QString& line :
         control<QLabel>(window(), QStringLiteral("lblSendStatus")).text().split(u'\n')) {
        const QRegularExpressionMatch match = claim.match(line);
        if (!match.hasMatch())
            continue;
        const int batch = match.captured(1).toInt();
        if (held.value(batch) != page.value(batch))
            return finding(
                m_step, Sent,
                QStringLiteral("the page says \"%1\" for %2, but head office holds %3 and the grid shows %4")
                    .arg(line, m_model.pageDate, orderText(Order{{batch, held.value(batch)}}),
                         orderText(Order{{batch, page.value(batch)}})));
    }
    return std::nullopt;
}

QString textKey(Action action)
{
    switch (action) {
    case Action::Type:
        return QStringLiteral("qty");
    case Action::Date:
        return QStringLiteral("typed");
    case Action::Copy:
        return QStringLiteral("from");
    case Action::SetTime:
        return QStringLiteral("keys");
    case Action::HostFault:
        return QStringLiteral("fault");
    default:
        return {};
    }
}

const QString NoDate = QStringLiteral("none");

} // namespace

QString storeName(Store store)
{
    switch (store) {
    case Store::Remote:
        return QStringLiteral("remote, head office over TCP");
    case Store::Sqlite:
        return QStringLiteral("in the store on SQLite, head office by FTP");
    case Store::Postgres:
        return QStringLiteral("in the store on PostgreSQL, head office by FTP");
    }
    return {};
}

QString Step::toText() const
{
    QStringList words{nameOf(ActionNames, action)};
    if (usesProduct(action))
        words << QStringLiteral("product=%1").arg(product);
    if (usesBatch(action))
        words << QStringLiteral("batch=%1").arg(batch);
    if (const QString key = textKey(action); !key.isEmpty())
        words << key + u'=' + (action == Action::Copy && text.isEmpty() ? NoDate : text);
    if (!answers.isEmpty()) {
        QStringList names;
        for (const Answer answer : answers)
            names << nameOf(AnswerNames, answer);
        words << u"answers=" + names.join(u',');
    }
    return words.join(u' ');
}

std::optional<Step> Step::fromText(const QString& line)
{
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    const std::optional<Action> action = valueOf(ActionNames, words.first());
    if (!action)
        return std::nullopt;
    Step step;
    step.action = *action;
    for (const QString& word : words.mid(1)) {
        const QString key = word.section(u'=', 0, 0);
        const QString value = word.section(u'=', 1);
        if (key == u"product") {
            step.product = value.toInt();
        } else if (key == u"batch") {
            step.batch = value.toInt();
        } else if (key == u"answers") {
            for (const QString& name : value.split(u',')) {
                const std::optional<Answer> answer = valueOf(AnswerNames, name);
                if (!answer)
                    return std::nullopt;
                step.answers << *answer;
            }
        } else if (key == textKey(step.action)) {
            step.text = step.action == Action::Copy && value == NoDate ? QString() : value;
        } else {
            return std::nullopt;
        }
    }
    if (step.product < 0 || step.product >= ClerkProducts || step.batch < 1 || step.batch > Batches)
        return std::nullopt;
    return step;
}

QString toText(const QList<Step>& steps)
{
    QStringList lines;
    for (const Step& step : steps)
        lines << step.toText();
    return lines.join(u'\n');
}

std::optional<QList<Step>> fromText(const QString& text)
{
    QList<Step> steps;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const std::optional<Step> step = Step::fromText(line.trimmed());
        if (!step)
            return std::nullopt;
        steps << *step;
    }
    return steps;
}

QList<Step> generate(Store store, quint64 seed, int count)
{
    Dice dice(seed);
    QList<Step> steps;
    for (int i = 0; i < count; ++i)
        steps << generateStep(dice, store);
    return steps;
}

QString Finding::toText() const
{
    return QStringLiteral("after step %1: %2\n    %3").arg(step + 1).arg(invariant, detail);
}

void Clerk::resync()
{
    // A date the box refused leaves the page with the order it had.
    m_model.boxText = dateBox().text();
    m_model.pageDate =
        QDate::fromString(m_model.boxText, DateFormat).isValid() ? m_model.boxText : m_pageDateBefore;
    m_model.page = orderOf(grid());
    if (m_world.inStore())
        m_model.saved[m_model.pageDate] = m_world.databaseOrder(m_model.pageDate);
    else if (const std::optional<Order> file = m_world.fileOrder(m_model.pageDate))
        m_model.saved[m_model.pageDate] = *file;
}

Outcome play(Store store, const QList<Step>& steps, bool goOn)
{
    // The restart closes the only window; the program it stands for ends there, the test not.
    QApplication::setQuitOnLastWindowClosed(false);
    Outcome outcome;
    World world(store);
    if (!world.setUp(outcome.setupFailure))
        return outcome;
    Clerk clerk(world);
    if (!clerk.begin(outcome.setupFailure))
        return outcome;
    outcome.setUp = true;
    for (int i = 0; i < steps.size() && (goOn || !outcome.finding); ++i) {
        const std::optional<Finding> found = clerk.play(i, steps[i]);
        if (!found)
            continue;
        if (outcome.finding)
            outcome.later << *found;
        else
            outcome.finding = found;
        clerk.resync();
    }
    return outcome;
}

QList<Step> shrink(Store store, const QList<Step>& steps, Finding& finding)
{
    QList<Step> shortest = steps.mid(0, finding.step + 1);
    const auto stillBreaks = [&](const QList<Step>& candidate) {
        const Outcome outcome = play(store, candidate);
        if (!outcome.finding || outcome.finding->invariant != finding.invariant)
            return false;
        shortest = candidate.mid(0, outcome.finding->step + 1);
        finding = *outcome.finding;
        return true;
    };
    // Drop runs of steps, long ones first; a run that can go is dropped and the same length
    // tried again from there, until single steps stay.
    for (qsizetype run = std::max<qsizetype>(1, shortest.size() / 2); run >= 1; run /= 2) {
        for (qsizetype start = 0; start < shortest.size();) {
            QList<Step> candidate = shortest.mid(0, start) + shortest.mid(start + run);
            if (candidate.isEmpty() || !stillBreaks(candidate))
                start += run;
        }
    }
    return shortest;
}

} // namespace randomclerk
