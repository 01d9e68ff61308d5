/*
 * Keeps the production time of each batch. cmdSetTime_Click takes a keypad entry and checks it
 * with productionTimeOf. It writes the result into the batch column's heading and stores it as a
 * 'ProdTime' code. PrepareTime reads those headings back to build the analysis periods. It falls
 * back to the store's report periods only when no heading holds a time and the database is
 * connected.
 */
#include "order/Batches.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "common/basVS.h"
#include "db/basADODB.h"
#include "db/basADOFG.h"
#include "db/globals.h"
#include "order/OrderGrid.h"
#include "order/OrderPage.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"

#include <QRegularExpression>
#include <QTime>

namespace order {

namespace {

// The format is shared by the parse of each start time and the written end time, so both stay in
// the same form.
const QString TimeFormat = QStringLiteral("HH:mm");

// This is an upsert on xxCode keyed by CodeType 'ProdTime' and the batch number as text, so batch
// 2 is Code '2'. FileDate is written only when the row is first inserted.
void storeProductionTime(int batch, const QString& time)
{
    using db::basADODB::QuotStr;
    const QString code = QString::number(batch);
    db::gSQL = u"Select * from xxCode  Where CodeType = 'ProdTime'   And Code = " + QuotStr(code);
    const bool exists = !db::basADODB::Execute(db::gSQL).eof();
    if (!exists)
        db::gSQL = u"INSERT INTO xxCode (  CodeType,  Code,  Dscp,  FileDate  ) VALUES (  'ProdTime' , " +
                   QuotStr(code) + u", " + QuotStr(time) + u", " + db::gNowFunc + u") ";
    else
        db::gSQL = u"Update xxCode Set Dscp = " + QuotStr(time) + u" Where CodeType = 'ProdTime'" +
                   u"   And Code = " + QuotStr(code);
    db::basADODB::Execute(db::gSQL);
}

} // namespace

QString productionTimeOf(const QString& entry)
{
    // The pattern is anchored, so "830", "08:30" and "08300" are all rejected.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(entry).hasMatch())
        return {};
    const int hour = entry.left(2).toInt();
    const int minute = entry.mid(2).toInt();
    // Digits only, so neither part can be negative. For example, "0830" gives "08:30", while
    // "2460" gives "" because 60 exceeds 59.
    if (hour > 23 || minute > 59)
        return {};
    return entry.left(2) + u':' + entry.mid(2);
}

void cmdSetTime_Click(OrderPage& page)
{
    common::Trap(QStringLiteral("fmZOZE_cmdSetTime_Click"), [&] {
        platform::FlexGrid& grid = page.fgOrder->grid();
        const int c = grid.col();
        // Only columns to the right of the total column are batch columns. Any other cursor
        // position does nothing.
        if (c <= col::Total || c >= grid.cols())
            return;
        QString entry;
        if (!common::clerk().showInput2(entry, QStringLiteral("請輸入生產時間(四位數字)"), QString()))
            return;
        const QString time = productionTimeOf(entry);
        if (time.isEmpty()) {
            common::DispElaMsg(page.elaMsg, u"「" + entry + u"」不是時間,請輸入四位數字,例如 0830");
            return;
        }
        // Row 0 is the batch heading, which PrepareTime later reads back as the batch's time.
        grid.setTextMatrix(0, c, time);
        storeProductionTime(c - col::Total, time);
    });
}

void PrepareTime(OrderPage& page)
{
    common::Trap(QStringLiteral("fmZOZE_PrepareTime"), [&] {
        platform::FlexGrid& periods = *page.fg0;
        const platform::FlexGrid& grid = page.fgOrder->grid();
        periods.setFormatString(QStringLiteral("時段名稱|開始時間|結束時間|備 註"));
        periods.setRows(periods.fixedRows());
        // Batches whose heading is not a time add no period. Each period's name and start both
        // take the heading text.
        for (int n = 1; n <= batchCount(grid); ++n) {
            const QString heading = grid.textMatrix(0, batchColumn(n));
            if (isBatchTime(heading))
                periods.addItem(heading + u'\t' + heading);
        }
        // Each end is the next start less one minute. For example, starts of 08:30 and 11:00 give
        // the first period an end of 10:59. The last period's end stays empty.
        for (int row = periods.fixedRows(); row < periods.rows() - 1; ++row) {
            const QTime nextStart = QTime::fromString(periods.textMatrix(row + 1, 1), TimeFormat);
            periods.setTextMatrix(row, 2, nextStart.addSecs(-60).toString(TimeFormat));
        }
        // The report periods are loaded only when no batch heading gave a period, so batch times
        // take precedence.
        if (page.dbConnected && periods.rows() == periods.fixedRows())
            db::basADOFG::FGLoad(periods, QStringLiteral("SELECT  RptTimeName, TimeB, TimeE , Remark  From "
                                                         "RPTTIMESET ORDER BY ListNo"));
        periods.autoSize(0, periods.cols() - 1);
    });
}

} // namespace order
