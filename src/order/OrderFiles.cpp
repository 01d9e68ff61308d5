#include "order/OrderFiles.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "common/basVS.h"
#include "db/basADODB.h"
#include "db/globals.h"
#include "order/Catalogue.h"
#include "order/OrderGrid.h"
#include "order/OrderPage.h"
#include "order/Posting.h"
#include "platform/DiagnosticLog.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace order {

namespace {

const QColor TypeRowColor(0, 255, 255);
constexpr int BatchWidth = 650;
const QString DateFormat = QStringLiteral("yyyy/MM/dd");

void showStatus(OrderPage& page, const QString& message)
{
    common::gMsgText = message;
    common::DispElaMsg(page.elaMsg, common::gMsgText);
}

bool readsAsDate(const QString& text)
{
    return db::basADODB::readAsDate(text).isValid();
}

// The file carries cell texts only: type rows come back from their empty product name, the
// totals from the quantities, the heading from the grid's current layout.
void restoreStructure(platform::FlexGrid& grid)
{
    for (int row = 1; row < grid.rows(); ++row) {
        if (grid.textMatrix(row, col::ItemName).isEmpty()) {
            grid.setIsSubtotal(row, true);
            grid.setRowOutlineLevel(row, 1);
            grid.setRowData(row, TypeRowMark);
            grid.setCellBackColor(row, 0, row, grid.cols() - 1, TypeRowColor);
            continue;
        }
        double sum = 0;
        for (int c = col::FirstBatch; c < grid.cols(); ++c)
            sum += leadingNumber(grid.textMatrix(row, c));
        grid.setTextMatrix(row, col::Total, sum == 0 ? QString() : decimalText(sum));
        grid.setRowOutlineLevel(row, 2);
    }
}

// The file's rows below its heading line replace the grid's; the grid keeps its own heading
// and layout.
void takeRows(platform::FlexGrid& grid, const platform::FlexGrid& file)
{
    grid.setRows(grid.fixedRows());
    for (int row = 1; row < file.rows(); ++row) {
        QStringList cells;
        cells.reserve(file.cols());
        for (int c = 0; c < file.cols(); ++c)
            cells << file.textMatrix(row, c);
        grid.addItem(cells);
    }
}

// The first row of each product name. Names are compared without their blanks: the posting
// writes them trimmed, and a store whose names sit in fixed-width columns reads them back padded.
QHash<QString, int> firstRowOfEachName(const platform::FlexGrid& grid)
{
    QHash<QString, int> rows;
    rows.reserve(grid.rows());
    for (int row = 1; row < grid.rows(); ++row) {
        const QString name = grid.textMatrix(row, col::ItemName).trimmed();
        if (!rows.contains(name))
            rows.insert(name, row);
    }
    return rows;
}

void fillTotals(platform::FlexGrid& grid)
{
    for (int row = 1; row < grid.rows(); ++row) {
        if (isTypeRow(grid, row))
            continue;
        double sum = 0;
        for (int c = col::FirstBatch; c < grid.cols(); ++c)
            sum += leadingNumber(grid.textMatrix(row, c));
        if (sum != 0)
            grid.setTextMatrix(row, col::Total, decimalText(sum));
    }
}

// The status line tells which batch the save writes, counted over both postings, and the
// window repaints meanwhile; the clerk's input waits until the save is done.
void showPostingProgress(OrderPage& page, int step, int steps)
{
    page.elaMsg->setCaption(QStringLiteral("寫入第 %1/%2 批次…").arg(step).arg(steps));
    platform::ui::repaintWindows();
}

// The status-line message of a failed posting: a refused insert's own message, else the step
// that failed and the database's reason.
QString postingFailure(const PostingResult& result)
{
    if (!result.statusLine.isEmpty())
        return result.statusLine;
    return u"訂單未存檔(" + result.procedure + u"):" + result.reason;
}

// The whole order is posted in one transaction; a failure stays on the status line. True when
// it was posted.
bool postOrder(OrderPage& page, const QString& orderDate, const QString& storeCode)
{
    const platform::FlexGrid& grid = page.fgOrder->grid();
    const PostingInput input{orderDate, storeCode, page.storeParameterID(), page.posID(), &grid};
    const PostingResult result = PostOrder(
        input, db::conn(), [&](int step, int steps) { showPostingProgress(page, step, steps); },
        [&] {
            page.elaMsg->setCaption(QStringLiteral("另一台電腦正在存同一天的訂單,等它存完…"));
            platform::ui::repaintWindows();
        });
    if (!result.posted)
        showStatus(page, postingFailure(result));
    return result.posted;
}

// The written-aside order file takes the place of the day's file in one step, so that the file
// is either the earlier save's or this one's.
bool replaceOrderFile(const QString& aside, const QString& path)
{
    return std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0;
}

// The save button is enabled again on every way out.
struct EnableAgain {
    QWidget* widget;
    ~EnableAgain()
    {
        if (widget)
            widget->setEnabled(true);
    }
};

void tellUnwritable(OrderPage& page, const QString& folder)
{
    showStatus(page, QStringLiteral("訂單未存檔"));
    common::clerk().msgBox(platform::unwritableFolderText(folder), QString::fromUtf16(common::ProgramTitle),
                           common::MsgIcon::Exclamation, common::MsgButtons::Ok);
}

void refuseOrderFile(OrderPage& page, const QString& path, const QString& reason)
{
    page.refusedOrderFile = path;
    page.refusalReason = reason;
}

// Why a save must not replace the day's file unasked: the last recall refused it, or the grid
// has no batch columns and would replace an order with its heading. Empty when it may.
QString reasonToKeep(const OrderPage& page, const QString& path)
{
    if (!QFileInfo::exists(path))
        return QString();
    if (path == page.refusedOrderFile)
        return page.refusalReason;
    if (batchCount(page.fgOrder->grid()) == 0)
        return QStringLiteral("畫面沒有批次欄");
    return QString();
}

// Such a file is replaced only when the clerk says so, and its bytes are kept beside it under
// a name that says so; otherwise the save stops and the status line names the file and why.
bool mayReplace(OrderPage& page, const QString& path)
{
    const QString reason = reasonToKeep(page, path);
    if (reason.isEmpty())
        return true;
    const QString name = QFileInfo(path).fileName();
    const QString kept =
        path + u".refused-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!common::clerk().sureShowMsg(u"訂單檔 " + name + u" 未載入(" + reason +
                                         u"),存檔會取代它。\n確定:存檔," + u"原檔保留為 " +
                                         QFileInfo(kept).fileName() + u"\n取消:不存檔",
                                     QStringLiteral("訊息視窗"), QStringLiteral("Y"), nullptr,
                                     QStringLiteral("確定"), QStringLiteral("取消"), false)) {
        showStatus(page, u"訂單未存檔:" + name + u" 未載入(" + reason + u')');
        return false;
    }
    if (!QFile::copy(path, kept)) {
        tellUnwritable(page, QFileInfo(path).absolutePath());
        return false;
    }
    page.refusedOrderFile.clear();
    return true;
}

} // namespace

QString storeCodeFault(const QString& storeCode)
{
    if (storeCode.contains(u'/') || storeCode.contains(u'\\') || storeCode.contains(QStringLiteral("..")))
        return QStringLiteral("分店代號不可含有路徑字元");
    if (std::any_of(storeCode.cbegin(), storeCode.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("分店代號不可含有控制字元");
    return QString();
}

QString orderFilePath(const OrderPage& page, const QString& orderDate, const QString& storeCode)
{
    QString folder = page.txtSavePath->text().trimmed();
    if (!common::FolderExists(folder))
        folder = platform::programFolder();
    return common::pathAddSep(folder, QStringLiteral("/")) +
           db::basADODB::DBDateDisp(orderDate, QStringLiteral("YYMMDD")) + u'S' + storeCode + u".txt";
}

bool LoadOrder(OrderPage& page, const QString& orderDate, const QString& storeCode)
{
    bool result = false;
    common::Trap(QStringLiteral("fmZOZE_LoadOrder"), [&] {
        if (orderDate.trimmed().isEmpty()) {
            common::clerk().msgShowMsg(QStringLiteral("請輸入訂貨日期"), 3);
            return;
        }
        if (storeCode.trimmed().isEmpty()) {
            common::clerk().msgShowMsg(QStringLiteral("請先設定分店代號"), 3);
            return;
        }
        if (const QString fault = storeCodeFault(storeCode); !fault.isEmpty()) {
            showStatus(page, fault);
            return;
        }
        const QString path = orderFilePath(page, orderDate, storeCode);
        page.refusedOrderFile.clear();
        page.refusalReason.clear();
        if (!common::FileExists(path)) {
            showStatus(page, QStringLiteral("找不到當日訂單"));
            LoadItem(page);
            return;
        }
        // Read aside first: a file that is not an order of today's layout (saved under another
        // batch count, cut short, or some other file) leaves the grid as it is.
        platform::FlexGrid file;
        QString refusal;
        if (!file.loadGrid(path, &refusal)) {
            refuseOrderFile(page, path, refusal);
            showStatus(page, u"訂單檔 " + QFileInfo(path).fileName() + u" 未載入:" + refusal);
            return;
        }
        const int todaysCols = col::FirstBatch + page.batches;
        if (file.cols() != todaysCols) {
            refuseOrderFile(page, path,
                            QStringLiteral("訂單檔有 %1 欄,與今日 %2 批次的 %3 欄不符")
                                .arg(file.cols())
                                .arg(page.batches)
                                .arg(todaysCols));
            showStatus(page, page.refusalReason + u",未載入");
            return;
        }
        platform::FlexGrid& grid = page.fgOrder->grid();
        const platform::RedrawOff redrawOff(grid);
        takeRows(grid, file);
        restoreStructure(grid);
        grid.outline(-1);
        for (int n = 1; n <= batchCount(grid); ++n)
            grid.setColWidth(batchColumn(n), BatchWidth);
        qCDebug(lcOrder).noquote() << "recalled" << path << "," << grid.rows() << "rows";
        result = true;
    });
    return result;
}

bool LoadOrderFromDB(OrderPage& page, const QString& orderDate)
{
    bool result = false;
    common::Trap(QStringLiteral("fmZOZE_LoadOrderFromDB"), [&] {
        using namespace db::basADODB;
        LoadItem(page);
        platform::FlexGrid& grid = page.fgOrder->grid();
        if (grid.rows() <= grid.fixedRows())
            return;
        platform::Recordset orders =
            Execute(u"Select orderno , shiptime from po_h "_qs + u" where shipdate = " + QuotDate(orderDate) +
                    u"   And OrderType = '1' " + u"   And PayType = 'SO' ");
        if (orders.eof())
            return;
        const platform::RedrawOff redrawOff(grid);
        const QHash<QString, int> rowOfName = firstRowOfEachName(grid);
        for (; !orders.eof(); orders.moveNext()) {
            const QString orderNo = fieldText(orders.value(QStringLiteral("orderno")));
            const int target = batchColumn(batchOfOrderNumber(orderNo));
            platform::Recordset lines =
                Execute(u"Select itemName , Qty from PO_I "_qs + u" where orderno = " + QuotStr(orderNo));
            for (; !lines.eof(); lines.moveNext()) {
                const auto row = rowOfName.constFind(fieldText(lines.value(0)).trimmed());
                if (row != rowOfName.cend())
                    grid.setTextMatrix(*row, target, decimalText(leadingNumber(fieldText(lines.value(1)))));
            }
        }
        fillTotals(grid);
        result = true;
    });
    return result;
}

void recallOrder(OrderPage& page, const QString& orderDate, const QString& storeCode)
{
    if (page.dbConnected)
        LoadOrderFromDB(page, orderDate);
    else
        LoadOrder(page, orderDate, storeCode);
}

void loadCatalogueAndRecall(OrderPage& page, const QString& orderDate, const QString& storeCode)
{
    // The in-store recall starts from the catalogue it loads itself.
    if (!page.dbConnected)
        LoadItem(page);
    recallOrder(page, orderDate, storeCode);
}

void cmdSaveOrder_Click(OrderPage& page, QWidget* saveButton, const SendOrder& send)
{
    common::Trap(QStringLiteral("fmZOZE_cmdSaveOrder_Click"), [&] {
        page.elaMsg->setCaption(QString());
        saveButton->setEnabled(false);
        EnableAgain enableAgain{saveButton};

        const QString orderDate = page.txtOrderDate->text().trimmed();
        const QString storeCode = page.txtStoreID->text().trimmed();
        if (!readsAsDate(orderDate)) {
            showStatus(page, QStringLiteral("日期格式錯誤"));
            return;
        }
        if (storeCode.isEmpty()) {
            showStatus(page, QStringLiteral("店代號一定要設"));
            return;
        }
        if (const QString fault = storeCodeFault(storeCode); !fault.isEmpty()) {
            showStatus(page, fault);
            return;
        }
        // The day's earlier file stays until the new one has been written whole and the order
        // posted: a failed or killed posting leaves the earlier file with the earlier rows.
        const QString path = orderFilePath(page, orderDate, storeCode);
        if (!mayReplace(page, path))
            return;
        const QString aside = path + u".new";
        if (!page.fgOrder->grid().saveGrid(aside)) {
            tellUnwritable(page, QFileInfo(path).absolutePath());
            return;
        }
        qCDebug(lcOrder).noquote() << "written aside" << aside;
        const bool posted = !page.dbConnected || postOrder(page, orderDate, storeCode);
        qCDebug(lcOrder).noquote() << (page.dbConnected ? (posted ? "posted" : "posting failed")
                                                        : "remote, not posted");
        if (!posted) {
            QFile::remove(aside);
            return;
        }
        if (!replaceOrderFile(aside, path)) {
            QFile::remove(aside);
            tellUnwritable(page, QFileInfo(path).absolutePath());
            return;
        }
        showStatus(page, QStringLiteral("已存檔"));
        page.unsaved = false;

        if (page.txtHostIP->text().trimmed().isEmpty())
            return;
        if (!common::clerk().sureShowMsg(QStringLiteral("是否要將訂貨/生產資料回傳總公司?"),
                                         QStringLiteral("訊息視窗"), QStringLiteral("Y"), nullptr,
                                         QStringLiteral("確定"), QStringLiteral("取消"), false))
            return;
        send();
    });
}

void cmdCopyOrder_Click(OrderPage& page)
{
    common::Trap(QStringLiteral("fmZOZE_cmdCopyOrder_Click"), [&] {
        QDate picked;
        if (!common::clerk().pickDate(QVariant(), picked))
            return;
        recallOrder(page, picked.toString(DateFormat), page.txtStoreID->text().trimmed());
        // The copy is today's order only once it is saved.
        page.unsaved = true;
    });
}

OrderDateBox::OrderDateBox(OrderPage& page, QObject* parent)
    : QObject(parent)
    , m_page(page)
{
    page.txtOrderDate->installEventFilter(this);
}

void OrderDateBox::setLastRecalled(const QString& date)
{
    m_lastRecalled = date;
}

bool OrderDateBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_page.txtOrderDate)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // After the click that brought the focus, so that the click does not undo it.
        QTimer::singleShot(0, m_page.txtOrderDate,
                           [box = m_page.txtOrderDate] { common::SelectAllText(box); });
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            common::KeyToTab(common::keycode::Enter);
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            common::KeyToTab(key->key() == Qt::Key_Down ? common::keycode::Down : common::keycode::Up);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        txtOrderDate_DblClick();
        return true;
    case QEvent::FocusOut:
        // Leaving the box on the date whose order the grid holds recalls nothing, so that the
        // entries on the grid stay; a refused text is checked again on every exit.
        if (m_page.txtOrderDate->text() != m_lastRecalled && !txtOrderDate_Validate())
            QTimer::singleShot(0, m_page.txtOrderDate, [box = m_page.txtOrderDate] {
                box->setFocus();
                common::SelectAllText(box);
            });
        return false;
    default:
        return false;
    }
}

bool OrderDateBox::txtOrderDate_Validate()
{
    bool accepted = true;
    common::Trap(QStringLiteral("txtOrderDate_Validate"), [&] {
        QLineEdit* box = m_page.txtOrderDate;
        if (box->text().isEmpty() || box->isReadOnly())
            return;
        const QString date = db::basADODB::dateAddSep(box->text());
        if (!readsAsDate(date)) {
            showStatus(m_page, QStringLiteral("日期格式錯誤"));
            common::SelectAllText(box);
            accepted = false;
            return;
        }
        if (!mayRecall(date)) {
            box->setText(m_lastRecalled);
            return;
        }
        box->setText(date);
        m_lastRecalled = date;
        recallOrder(m_page, date, m_page.txtStoreID->text());
    });
    return accepted;
}

bool OrderDateBox::mayRecall(const QString& date) const
{
    return date == m_lastRecalled || !m_page.mayLeaveOrder || m_page.mayLeaveOrder(m_lastRecalled);
}

void OrderDateBox::txtOrderDate_DblClick()
{
    // Errors are ignored here: the recall procedures write their own records.
    QDate picked;
    if (!common::clerk().pickDate(QVariant(), picked))
        return;
    const QString date = picked.toString(DateFormat);
    if (!mayRecall(date))
        return;
    m_page.txtOrderDate->setText(date);
    m_lastRecalled = date;
    recallOrder(m_page, date, m_page.txtStoreID->text());
}

} // namespace order
