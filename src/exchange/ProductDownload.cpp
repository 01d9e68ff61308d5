/*
 * Downloads the product list from the head-office host into the product file, and queries one
 * day's stock report from the store server into a grid. cmdLoadMenu connects, sends the menu
 * request and waits on replyArrived. It then splits the reply text into records in the work grid,
 * saves that grid to menuItemPath and calls LoadItem. Every clerk message also becomes the shared
 * message text. cmdQryProdRpt builds the report query and hands it to basSOCKET::SelectData
 * together with the grid and the session.
 */
#include "exchange/ProductDownload.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "db/basADODB.h"
#include "exchange/ClerkMessages.h"
#include "exchange/HostProtocol.h"
#include "exchange/HostSession.h"
#include "exchange/basSOCKET.h"
#include "platform/FlexGrid.h"

namespace exchange {

namespace {

// The download's messages are the shared message text too.
void tell(const QString& message)
{
    common::gMsgText = message;
    inform(common::gMsgText);
}

void showStatus(const ProductDownloadInput& input, const QString& message)
{
    common::gMsgText = message;
    input.status(common::gMsgText);
}

// A wait that ran out says nothing more; a line that broke or a reply past its bound is told.
QString noReplyReason(const HostSession& session)
{
    // A timeout adds nothing to the message. A dropped line or an oversized reply appends the
    // session's reason on a new line.
    return session.noReplyReason() == HostSession::NoReply::TimedOut
               ? QString()
               : QString(u"\r\n" + session.noReplyText());
}

} // namespace

void cmdLoadMenu(const ProductDownloadInput& input)
{
    common::Trap(QStringLiteral("fmZOZE_cmdLoadMenu_Click"), [&] {
        HostSession& session = *input.session;
        ReplyState& state = session.state();
        // Cleared before connecting, so that an empty-reply check never sees text left by an
        // earlier exchange.
        state.replyText.clear();
        showStatus(input, QStringLiteral("開始與JVX主機連線...."));
        if (!input.connectHeadOffice())
            return tell(QStringLiteral("無法與JVX主機連線"));

        state.replyArrived = false;
        state.replyStatus.clear();
        session.expectReply();
        session.send(protocol::request(protocol::JvxPrefix, protocol::command::Menu, protocol::Success));
        showStatus(input, QStringLiteral("開始下載產品資料"));
        // The wait lasts longSteps(waitFactor) steps of ShortStepMs. A wait that ends without the
        // reply stops the download, leaving the work grid and the file untouched.
        if (!session.waitUntil([&state] { return state.replyArrived; }, wait::longSteps(state.waitFactor),
                               wait::ShortStepMs, QStringLiteral("等待JVX主機產品資料")))
            return tell(QStringLiteral("無法下載產品資料") + noReplyReason(session));

        state.replyArrived = false;
        platform::FlexGrid& work = *input.fgTemp;
        // The work grid is emptied before the checks, so a reply that fails the checks leaves it
        // without rows.
        work.setRows(0);
        // The empty text is told first: a failed reply without text says nothing of its own.
        if (state.replyText.isEmpty())
            return tell(QStringLiteral("沒有收到主機回傳資料"));
        if (state.replyStatus != protocol::Success)
            return tell(QStringLiteral("JVX主機作業發生錯誤"));

        protocol::addRecords(work, protocol::splitRecords(state.replyText, true));
        // One row or none counts as no product list. In that case the file is not replaced and
        // LoadItem is not called.
        if (work.rows() <= 1)
            return tell(QStringLiteral("無法下載產品資料"));
        if (const platform::FileWrite saved = work.saveGrid(input.menuItemPath); !saved.ok())
            common::Raise(platform::errnum::PathNotFound, saved.failure);
        tell(QStringLiteral("產品資料下載完成"));
        input.LoadItem();
    });
}

QString prodRptSql(const QString& date)
{
    return QStringLiteral("Select ItemName,  BBQty,  Qty,  InQty, ") +
           QStringLiteral(" OutQty,  TQty,  ODQty,  GQty,  SaleQty, ") +
           QStringLiteral(" PCQty, PCAmt,  AdjustQty, Remark From ProdRpt ") +
           QStringLiteral(" Where ProdDate = ") + db::basADODB::QuotDate(date);
}

void cmdQryProdRpt(const StockQueryInput& input)
{
    common::Trap(QStringLiteral("fmZOZE_cmdQryProdRpt_Click"), [&] {
        const QString date = input.date.trimmed();
        if (date.isEmpty())
            return common::clerk().msgShowMsg(QStringLiteral("請輸入庫存檢查日期"), TimedMessageSeconds);
        platform::FlexGrid& grid = *input.fgProdRpt;
        // The old rows are cleared before connecting, so a failed connection leaves only the fixed
        // rows.
        grid.setRows(grid.fixedRows());
        const QString sql = prodRptSql(date);
        if (!input.connectStoreServer())
            return;
        const bool keepFirst = false;
        basSOCKET::SelectData(protocol::Ru35Prefix, sql, grid, *input.session, keepFirst, protocol::Success);
        // Columns are sized only when at least one row came back beyond row 0.
        if (grid.rows() >= 2)
            grid.autoSize(0, grid.cols() - 1);
    });
}

} // namespace exchange
