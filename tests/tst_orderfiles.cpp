#include "common/ClerkWindows.h"
#include "db/TableChecks.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/OrderFiles.h"
#include "order/OrderGrid.h"
#include "platform/AnsiCodec.h"
#include "platform/FlexGridView.h"
#include "support/OrderPageFixture.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using testsupport::OrderPageFixture;

namespace {

// A small order: one type, three products, two batches.
void fillSmallOrder(OrderPageFixture& fixture)
{
    fixture.addType(u"吐司"_qs);
    fixture.addProduct(u"10"_qs, u"吐司"_qs, u"許功吐司"_qs, {u"3"_qs, u"2"_qs});
    fixture.addProduct(u"10"_qs, u"吐司"_qs, u"Chef's, \"best\"\r\nloaf"_qs, {u""_qs, u"7"_qs});
    fixture.addProduct(u"10"_qs, u"吐司"_qs, u"雜糧"_qs, {});
}

void save(OrderPageFixture& fixture, QPushButton& button, int* sends = nullptr)
{
    order::cmdSaveOrder_Click(fixture.page, &button, [sends] {
        if (sends)
            ++*sends;
    });
}

void connectSeededStore(const QString& connectionString)
{
    QVERIFY(db::basADODB::ConnectADO(connectionString, db::gConn));
    db::basADODB::SetDBType();
    QVERIFY(db::CheckPO_H(*db::gConn));
    QVERIFY(db::CheckPO_I(*db::gConn));
}

void addPurchaseOrder(const QString& orderNo, const QString& shipDate,
                      const QList<std::pair<QString, int>>& lines)
{
    using db::basADODB::QuotDate;
    using db::basADODB::QuotStr;
    db::gConn->execute(u"INSERT INTO PO_H (OrderNo, OrderType, PayType, ShipDate) VALUES ("_qs +
                       QuotStr(orderNo) + u", '1', 'SO', " + QuotDate(shipDate) + u")");
    for (const auto& [item, qty] : lines)
        db::gConn->execute(u"INSERT INTO PO_I (OrderNo, ItemName, Qty) VALUES ("_qs + QuotStr(orderNo) +
                           u", " + QuotStr(item) + u", " + QString::number(qty) + u")");
}

int rowOf(platform::FlexGrid& grid, const QString& itemName, int from = 1)
{
    for (int row = from; row < grid.rows(); ++row)
        if (grid.textMatrix(row, order::col::ItemName) == itemName)
            return row;
    return -1;
}

} // namespace

class TestOrderFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestWorld> m_world;

private Q_SLOTS:
    void init() { m_world = std::make_unique<testsupport::TestWorld>(); }
    void cleanup() { m_world.reset(); }

    void saveWritesTheDaysFileInTheProgramFolder()
    {
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u" 001 "_qs);
        QPushButton button;
        save(fixture, button);

        const QString file = m_world->sandbox.path(u"240102S001.txt"_qs);
        QVERIFY(QFile::exists(file));
        QCOMPARE(fixture.statusLine(), u"已存檔"_qs);
        QVERIFY(button.isEnabled());
        QVERIFY(m_world->sandbox.readFile(u"240102S001.txt"_qs).contains(platform::toAnsi(u"許功吐司")));

        fixture.grid().setTextMatrix(2, order::batchColumn(1), u"9"_qs);
        save(fixture, button);
        QVERIFY(m_world->sandbox.readFile(u"240102S001.txt"_qs).contains(",9,"));
        QCOMPARE(QDir(m_world->sandbox.folder()).entryList({u"*.txt"_qs}).size(), 1);
    }

    void saveRefusesBadInput_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a date") << "2024/13/01"
                                    << "001"
                                    << "日期格式錯誤";
        QTest::newRow("no store code") << "2024/01/02"
                                       << "  "
                                       << "店代號一定要設";
        QTest::newRow("store code leaves the folder") << "2024/01/02"
                                                      << "../x"
                                                      << "分店代號不可含有路徑字元";
        QTest::newRow("store code with a separator") << "2024/01/02"
                                                     << "a/b"
                                                     << "分店代號不可含有路徑字元";
    }
    void saveRefusesBadInput()
    {
        QFETCH(QString, date);
        QFETCH(QString, store);
        QFETCH(QString, message);
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(date);
        fixture.page.txtStoreID->setText(store);
        QPushButton button;
        save(fixture, button);
        QCOMPARE(fixture.statusLine(), message);
        QVERIFY(button.isEnabled());
        QCOMPARE(QDir(m_world->sandbox.folder()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(m_world->sandbox.path(u".."_qs)).entryList({u"*.txt"_qs}), QStringList());
    }

    void saveOffersToSend_data()
    {
        QTest::addColumn<QString>("hostAddress");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("sends");
        QTest::newRow("no address: no question") << "  " << true << 0 << 0;
        QTest::newRow("confirmed") << "127.0.0.1" << true << 1 << 1;
        QTest::newRow("declined") << "127.0.0.1" << false << 1 << 0;
    }
    void saveOffersToSend()
    {
        QFETCH(QString, hostAddress);
        QFETCH(bool, confirm);
        QFETCH(int, questions);
        QFETCH(int, sends);
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        fixture.page.txtOrderDate->setText(u"2024/01/02"_qs);
        fixture.page.txtStoreID->setText(u"001"_qs);
        fixture.page.txtHostIP->setText(hostAddress);
        m_world->clerk.queueSure(confirm);
        int sent = 0;
        QPushButton button;
        save(fixture, button, &sent);
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::SureShowMsg), questions);
        QCOMPARE(sent, sends);
        if (questions) {
            const ScriptedClerk::Call question =
                m_world->clerk.calls(ScriptedClerk::Kind::SureShowMsg).first();
            QCOMPARE(question.message, u"是否要將訂貨/生產資料回傳總公司?"_qs);
            QCOMPARE(question.title, u"訊息視窗"_qs);
        }
    }

    // Every cell below the heading comes back; the heading shows today's layout, type rows and
    // totals come back from the cells.
    void savedOrderComesBack()
    {
        OrderPageFixture saved(2);
        fillSmallOrder(saved);
        saved.page.txtOrderDate->setText(u"2024/01/02"_qs);
        saved.page.txtStoreID->setText(u"001"_qs);
        QPushButton button;
        save(saved, button);

        OrderPageFixture loaded(2);
        loaded.grid().setTextMatrix(0, order::batchColumn(1), u"08:30"_qs);
        QVERIFY(order::LoadOrder(loaded.page, u"2024/01/02"_qs, u"001"_qs));
        platform::FlexGrid& grid = loaded.grid();
        QCOMPARE(grid.rows(), saved.grid().rows());
        QCOMPARE(grid.cols(), saved.grid().cols());
        for (int row = 1; row < grid.rows(); ++row)
            for (int col = 0; col < grid.cols(); ++col)
                if (col != order::col::Total)
                    QCOMPARE(grid.textMatrix(row, col), saved.grid().textMatrix(row, col));
        QCOMPARE(grid.textMatrix(0, order::batchColumn(1)), u"08:30"_qs);
        QCOMPARE(grid.textMatrix(0, order::col::ItemName), u"產品名稱"_qs);
        QVERIFY(grid.colHidden(order::col::TypeNo));
        QVERIFY(order::isTypeRow(grid, 1));
        QVERIFY(grid.isSubtotal(1));
        QVERIFY(!order::isTypeRow(grid, 2));
        QCOMPARE(grid.textMatrix(2, order::col::Total), u"5"_qs);
        QCOMPARE(grid.textMatrix(4, order::col::Total), QString()); // no quantity: no total
        QCOMPARE(grid.colWidth(order::batchColumn(2)), 650);
    }

    void fileWithMoreRowsThanTheCatalogueKeepsItsRows()
    {
        OrderPageFixture saved(1);
        saved.addType(u"吐司"_qs);
        for (int i = 0; i < 30; ++i)
            saved.addProduct(u"10"_qs, u"吐司"_qs, u"p%1"_qs.arg(i), {QString::number(i)});
        saved.page.txtOrderDate->setText(u"2024/01/02"_qs);
        saved.page.txtStoreID->setText(u"001"_qs);
        QPushButton button;
        save(saved, button);

        OrderPageFixture loaded(2);
        fillSmallOrder(loaded);
        QVERIFY(order::LoadOrder(loaded.page, u"2024/01/02"_qs, u"001"_qs));
        QCOMPARE(loaded.grid().rows(), 32);
        QCOMPARE(loaded.grid().textMatrix(31, order::col::ItemName), u"p29"_qs);
    }

    void recallWithoutFile_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("timedMessage");
        QTest::addColumn<QString>("status");
        QTest::newRow("no file") << "2024/01/02"
                                 << "001"
                                 << ""
                                 << "找不到當日訂單";
        QTest::newRow("no date") << " "
                                 << "001"
                                 << "請輸入訂貨日期"
                                 << "";
        QTest::newRow("no store code") << "2024/01/02"
                                       << ""
                                       << "請先設定分店代號"
                                       << "";
    }
    void recallWithoutFile()
    {
        QFETCH(QString, date);
        QFETCH(QString, store);
        QFETCH(QString, timedMessage);
        QFETCH(QString, status);
        OrderPageFixture fixture(2);
        fillSmallOrder(fixture);
        QVERIFY(!order::LoadOrder(fixture.page, date, store));
        QCOMPARE(fixture.statusLine(), status);
        if (timedMessage.isEmpty()) {
            QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgShowMsg), 0);
            QCOMPARE(fixture.grid().rows(), 1); // the empty catalogue (there is no product file)
        } else {
            QCOMPARE(m_world->clerk.calls(ScriptedClerk::Kind::MsgShowMsg).first().message, timedMessage);
            QCOMPARE(fixture.grid().rows(), 5); // untouched
        }
    }

    void recallFromTheDatabase_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void recallFromTheDatabase()
    {
        QFETCH(bool, postgres);
        std::unique_ptr<demostore::PgTestDatabase> database;
        if (postgres) {
            ZOZE_REQUIRE_POSTGRES();
            database = std::make_unique<demostore::PgTestDatabase>(*demostore::PgServer::fromEnvironment());
            platform::Db setup;
            setup.open(database->connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL);
            connectSeededStore(database->connectionString());
        } else {
            connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        }
        addPurchaseOrder(u"240102SA01-2"_qs, u"2024/01/02"_qs, {{u"許願蛋糕"_qs, 4}, {u"草莓蛋糕"_qs, 6}});
        addPurchaseOrder(u"240102SA01-1"_qs, u"2024/01/02"_qs, {{u"許願蛋糕"_qs, 1}, {u"不在目錄"_qs, 9}});
        addPurchaseOrder(u"240103SA01-1"_qs, u"2024/01/03"_qs, {{u"功夫麵包"_qs, 5}});

        OrderPageFixture fixture(3, true);
        QVERIFY(order::LoadOrderFromDB(fixture.page, u"2024/01/02"_qs));
        platform::FlexGrid& grid = fixture.grid();
        const int wish = rowOf(grid, u"許願蛋糕"_qs);
        QVERIFY(wish > 0);
        QCOMPARE(grid.textMatrix(wish, order::batchColumn(1)), u"1"_qs);
        QCOMPARE(grid.textMatrix(wish, order::batchColumn(2)), u"4"_qs);
        QCOMPARE(grid.textMatrix(wish, order::col::Total), u"5"_qs);
        const int strawberry = rowOf(grid, u"草莓蛋糕"_qs);
        const int secondStrawberry = rowOf(grid, u"草莓蛋糕"_qs, strawberry + 1);
        QVERIFY(secondStrawberry > strawberry);
        QCOMPARE(grid.textMatrix(strawberry, order::batchColumn(2)), u"6"_qs);
        QCOMPARE(grid.textMatrix(secondStrawberry, order::batchColumn(2)), QString());
        QCOMPARE(grid.textMatrix(rowOf(grid, u"功夫麵包"_qs), order::col::Total), QString());
        db::gConn->close();
    }

    void orderNumberWithoutDashFails()
    {
        connectSeededStore(demostore::createSqliteStore(m_world->sandbox.path(u"store.db"_qs)));
        addPurchaseOrder(u"240102SA01"_qs, u"2024/01/02"_qs, {{u"許願蛋糕"_qs, 4}});
        OrderPageFixture fixture(3, true);
        QVERIFY(!order::LoadOrderFromDB(fixture.page, u"2024/01/02"_qs));
        QVERIFY(platform::fromAnsi(m_world->sandbox.readFile(u"LOG/ZOZE.ERR"_qs))
                    .contains(u"(fmZOZE_LoadOrderFromDB)"));
        QCOMPARE(m_world->clerk.count(ScriptedClerk::Kind::MsgBox), 1);
    }

    void dateBoxCompletesAndRecalls_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("focusStays");
        QTest::newRow("eight digits") << "20240102"
                                      << "2024/01/02"
                                      << "找不到當日訂單" << false;
        QTest::newRow("seven digits") << "2024012"
                                      << "2024012"
                                      << "日期格式錯誤" << true;
        QTest::newRow("not a day") << "20241332"
                                   << "2024/13/32"
                                   << "日期格式錯誤" << true;
    }
    void dateBoxCompletesAndRecalls()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        QFETCH(bool, focusStays);
        OrderPageFixture fixture(2);
        fixture.page.txtStoreID->setText(u"001"_qs);
        new order::OrderDateBox(fixture.page, &fixture.window);
        fixture.window.show();
        QApplication::setActiveWindow(&fixture.window);
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        QLineEdit* box = fixture.page.txtOrderDate;
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, typed);
        fixture.page.txtStoreID->setFocus();

        QTRY_COMPARE(fixture.statusLine(), status);
        QCOMPARE(box->text(), focusStays ? typed : shown);
        if (focusStays) {
            QTRY_VERIFY(box->hasFocus());
            QCOMPARE(box->selectedText(), typed);
        } else {
            QVERIFY(fixture.page.txtStoreID->hasFocus());
        }
    }
};

QTEST_MAIN(TestOrderFiles)
#include "tst_orderfiles.moc"
