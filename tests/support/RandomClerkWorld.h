#pragma once

#include "platform/Db.h"
#include "support/RandomClerk.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace app {
class fmZOZE;
}
namespace demostore {
class PgTestDatabase;
}
namespace platform {
class FlexGrid;
}
namespace testsupport {
class FtpServer;
class HostProcess;
} // namespace testsupport

// The random clerk's parts that its steps, its world and its checks share.
namespace randomclerk {

inline const QString StoreCode = QStringLiteral("A01");
inline const QString DateFormat = QStringLiteral("yyyy/MM/dd");
// What a step names the day after today by, so that a sequence keeps its meaning on any day.
inline const QString Tomorrow = QStringLiteral("tomorrow");
inline constexpr int Batches = 3;
inline constexpr int ClerkProducts = 5;
// The dates the clerk moves between. Remote, head office's files of the third and fourth are
// there before the clerk starts: one damaged, one saved under another batch count.
inline const QStringList OrderDates{QStringLiteral("2024/03/06"), QStringLiteral("2024/03/07"),
                                    QStringLiteral("2024/03/13"), QStringLiteral("2024/03/14")};
inline const QString DamagedDate = OrderDates[2];
inline const QString OtherLayoutDate = OrderDates[3];

QString actionName(Action action);
QString answerName(Answer answer);

// ---- orders as the store, head office and the page hold them ------------------------------

// Batch → product → quantity; quantities of 0 and batches without any are left out, so that
// two orders are equal exactly when they order the same.
using Order = QMap<int, QMap<QString, double>>;

void add(Order& order, int batch, const QString& product, double quantity);
void set(Order& order, int batch, const QString& product, double quantity);
QString orderText(const Order& order);
// Where two orders differ, a line each: enough to see what went wrong in a page of hundreds.
QString orderDifference(const Order& shown, const Order& expected);
// A product as the system tells products apart: its type number and its name ("80/草莓蛋糕").
QString productKey(const QString& typeNo, const QString& name);
QString productKey(const platform::FlexGrid& grid, int row);
// The order a grid holds, or a file loaded as a grid: the rows with a product name.
Order orderOf(const platform::FlexGrid& grid);
QString yymmdd(const QString& date);
// A date "yyyy/MM/dd" from the digits of a file or order name.
QString dateOfDigits(const QString& digits, const QString& format);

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

    void beginStep(const QList<Answer>& answers);
    // The day the calendar is answered with in this step; none closes it.
    void setPick(const std::optional<QDate>& day) { m_pick = day; }
    // The keypad's entry in this step; none leaves the keypad.
    void setKeys(const QString& keys) { m_keys = keys; }
    const QList<Asked>& asked() const { return m_asked; }
    // What the status line said whenever a window opened, and at the end of the step.
    QStringList& statuses() { return m_statuses; }

    bool sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                     platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                     bool shortForm) override;
    std::optional<bool> sureChoose(const QString& message, const QString& title, const QString& okCaption,
                                   const QString& cancelCaption) override;
    common::MsgAnswer msgBox(const QString& text, const QString& title, common::MsgIcon icon,
                             common::MsgButtons buttons) override;
    void msgShowMsg(const QString& message, int seconds) override;
    bool pickDate(const QVariant& startDate, QDate& picked) override;
    bool showInput2(QString& text, const QString& heading, const QString& startText) override;

private:
    Answer nextAnswer() { return m_answers.isEmpty() ? Answer::Ok : m_answers.takeFirst(); }
    void noteStatus();

    QList<Answer> m_answers;
    std::optional<QDate> m_pick;
    QString m_keys;
    QList<Asked> m_asked;
    QStringList m_statuses;
};

bool allQuestionsYes(const QList<Asked>& asked);
bool anyQuestionYes(const QList<Asked>& asked);
// The first question of the step whose text starts so; nullptr for none.
const Asked* questionStarting(const QList<Asked>& asked, const QString& start);
bool saysFailure(const QString& text);

// ---- the world: store, head office, folders and the window --------------------------------

// The store, head office, the folders and the window of one run, made afresh for every run.
class World {
public:
    explicit World(Store store);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool setUp(QString& failure);
    bool inStore() const { return m_store != Store::Remote; }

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

} // namespace randomclerk
