#include "app/fmZOZE.h"
#include "db/globals.h"
#include "demostore/PgTestDatabase.h"
#include "demostore/StoreSeed.h"
#include "order/OrderGrid.h"
#include "platform/Db.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "support/ScriptedClerk.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using testsupport::control;
using Kind = ScriptedClerk::Kind;

namespace {

// The demo store's day after its business date, typed into the date box as the clerk does.
const QString OrderDate = u"2024/03/06"_qs;
const QString OrderFile = u"240306SA01.txt"_qs;
const QString NotOrdered = u"本批次未訂貨:-"_qs;
const QString SendQuestion = u"是否要將訂貨/生產資料回傳總公司?"_qs;

// A product's quantities for batches 1, 2, 3; "" leaves the cell untouched.
using Quantities = QStringList;

// The product rows of the grid, type rows left out.
QList<int> productRows(const platform::FlexGrid& grid)
{
    QList<int> rows;
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        if (!order::isTypeRow(grid, row))
            rows << row;
    }
    return rows;
}

// (item name, quantity) of the rows a table holds for one key, in the order they were written.
QList<std::pair<QString, double>> postedLines(platform::Db& store, const QString& table,
                                              const QString& keyColumn, const QString& key)
{
    QList<std::pair<QString, double>> lines;
    for (platform::Recordset records = store.execute(u"SELECT ItemName, Qty FROM "_qs + table + u" WHERE " +
                                                     keyColumn + u" = '" + key + u"' ORDER BY RNo");
         !records.eof(); records.moveNext())
        lines.append({records.value(0).toString(), records.value(1).toDouble()});
    return lines;
}

int orderHeads(platform::Db& store, const QString& orderNo)
{
    return store.execute(u"SELECT COUNT(*) FROM PO_H WHERE OrderNo = '"_qs + orderNo + u'\'')
        .value(0)
        .toInt();
}

} // namespace

// The real main window driven as the clerk drives it: found by the controls' names, typed into
// and clicked, its windows answered through the clerk's-window seam.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savingPostsTheTypedOrder_data()
    {
        QTest::addColumn<Quantities>("first");  // the first product of the grid
        QTest::addColumn<Quantities>("second"); // the product after it
        QTest::addColumn<QStringList>("told");  // the confirmations the save shows, in order

        QTest::newRow("every batch ordered")
            << Quantities{"3", "2", "5"} << Quantities{"1", "", "4"} << QStringList{SendQuestion};
        QTest::newRow("middle batch empty")
            << Quantities{"4", "", "6"} << Quantities{"", "", "2"}
            << QStringList{NotOrdered + u'2', NotOrdered + u'2', SendQuestion};
    }
    void savingPostsTheTypedOrder()
    {
        QFETCH(Quantities, first);
        QFETCH(Quantities, second);
        QFETCH(QStringList, told);
        ZOZE_REQUIRE_POSTGRES();
        demostore::PgTestDatabase database(*demostore::PgServer::fromEnvironment());
        {
            platform::Db setup;
            setup.open(database.connectionString(), 10);
            demostore::createStore(setup, demostore::Dialect::PostgreSQL);
        }
        testsupport::TestWorld world;
        world.sandbox.setSetting(u"SYS"_qs, u"WQ"_qs, u"APID"_qs, u"ZOZE"_qs);
        world.sandbox.setSetting(u"WQ_KIT"_qs, u"ADOCntStr"_qs, u"ZOZE"_qs, database.connectionString());
        // With an FTP server set the save offers the send; the clerk declines it.
        world.sandbox.setSetting(u"ZNSENDJVX"_qs, u"FTP"_qs, u"FtpHostIP"_qs, u"127.0.0.1"_qs);

        app::fmZOZE window;
        window.InitFrom();
        QVERIFY(window.DBConnected());
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QLineEdit& date = control<QLineEdit>(window, u"txtOrderDate"_qs);
        QTest::mouseClick(&date, Qt::LeftButton);
        QTRY_COMPARE(date.selectedText(), date.text());
        QTest::keyClicks(&date, u"20240306"_qs);
        QTest::keyClick(&date, Qt::Key_Return);
        QTRY_COMPARE(date.text(), OrderDate);

        auto& view = control<platform::FlexGridView>(window, u"fgOrder"_qs);
        platform::FlexGrid& grid = view.grid();
        const QList<int> rows = productRows(grid);
        QVERIFY(rows.size() >= 2);
        const QList<std::pair<int, Quantities>> typed{{rows[0], first}, {rows[1], second}};
        for (const auto& [row, quantities] : typed) {
            for (int n = 1; n <= quantities.size(); ++n) {
                if (quantities[n - 1].isEmpty())
                    continue;
                grid.setRow(row);
                grid.setCol(order::batchColumn(n));
                testsupport::typeEntry(view, quantities[n - 1]);
            }
        }
        for (int i = 0; i < told.size(); ++i)
            world.clerk.queueSure(told[i] != SendQuestion);
        const qsizetype shownBefore = world.clerk.calls().size();

        auto& save = control<QPushButton>(window, u"cmdSaveOrder"_qs);
        QTest::mouseClick(&save, Qt::LeftButton);

        QStringList shown;
        for (const ScriptedClerk::Call& call : world.clerk.calls().mid(shownBefore))
            shown << (call.kind == Kind::SureShowMsg ? call.message : u"other window: "_qs + call.message);
        QCOMPARE(shown, told);
        QCOMPARE(world.clerk.unusedAnswers(), 0);
        QCOMPARE(testsupport::statusLine(window), u"已存檔"_qs);
        QVERIFY(save.isEnabled());

        // The order file holds the grid as typed.
        platform::FlexGrid saved;
        QVERIFY(saved.loadGrid(world.sandbox.path(OrderFile)));
        for (const auto& [row, quantities] : typed) {
            QCOMPARE(saved.textMatrix(row, order::col::ItemName), grid.textMatrix(row, order::col::ItemName));
            for (int n = 1; n <= quantities.size(); ++n)
                QCOMPARE(saved.textMatrix(row, order::batchColumn(n)), quantities[n - 1]);
        }

        // Each batch is posted as production and as a purchase order, with the products
        // ordered in it; a batch without any is not posted at all.
        platform::Db store;
        store.open(database.connectionString(), 10);
        for (int n = 1; n <= 3; ++n) {
            QList<std::pair<QString, double>> ordered;
            for (const auto& [row, quantities] : typed) {
                if (!quantities[n - 1].isEmpty())
                    ordered.append(
                        {grid.textMatrix(row, order::col::ItemName), quantities[n - 1].toDouble()});
            }
            const QString production = u"P240306S0"_qs + QString::number(n);
            const QString orderNo = u"240306SA01-"_qs + QString::number(n);
            QCOMPARE(postedLines(store, u"PRODI"_qs, u"ProdID"_qs, production), ordered);
            QCOMPARE(postedLines(store, u"PO_I"_qs, u"OrderNo"_qs, orderNo), ordered);
            QCOMPARE(orderHeads(store, orderNo), ordered.isEmpty() ? 0 : 1);
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
