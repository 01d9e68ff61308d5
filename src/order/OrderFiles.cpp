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
#include "platform/SharedFiles.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <algorithm>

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

// The first item row of each product. Names are compared without their blanks: the posting
// writes them trimmed, and a store whose names sit in fixed-width columns reads them back padded.
QHash<ProductKey, int> firstRowOfEachProduct(const platform::FlexGrid& grid)
{
    QHash<ProductKey, int> rows;
    rows.reserve(grid.rows());
    for (int row = 1; row < grid.rows(); ++row) {
        if (isTypeRow(grid, row))
            continue;
        const ProductKey key = productKey(grid, row);
        if (!rows.contains(key))
            rows.insert(key, row);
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

// Each line's quantity into the row of its product; lines of products the grid does not
// show are left out.
void fillPostedLines(platform::FlexGrid& grid, const PostedOrder& posted)
{
    const platform::RedrawOff redrawOff(grid);
    const QHash<ProductKey, int> rowOf = firstRowOfEachProduct(grid);
    for (const PostedLine& line : posted.lines) {
        const auto row = rowOf.constFind(line.product);
        if (row != rowOf.cend())
            grid.setTextMatrix(*row, batchColumn(line.batch), decimalText(line.qty));
    }
    fillTotals(grid);
}

enum class FileRead { Read, Missing, Refused };

// Reads an order file aside: one that is not an order of today's layout (saved under another
// batch count, cut short, or some other file) is refused with the reason.
FileRead readOrderFile(const OrderPage& page, const QString& path, platform::FlexGrid& file, QString& reason)
{
    if (!common::FileExists(path))
        return FileRead::Missing;
    if (!file.loadGrid(path, &reason))
        return FileRead::Refused;
    const int todaysCols = col::FirstBatch + page.batches;
    if (file.cols() != todaysCols) {
        reason = QStringLiteral("訂單檔有 %1 欄,與今日 %2 批次的 %3 欄不符")
                     .arg(file.cols())
                     .arg(page.batches)
                     .arg(todaysCols);
        return FileRead::Refused;
    }
    return FileRead::Read;
}

// The file's rows become the grid's: the file carries its own products.
void showFileRows(OrderPage& page, const platform::FlexGrid& file)
{
    platform::FlexGrid& grid = page.fgOrder->grid();
    const platform::RedrawOff redrawOff(grid);
    takeRows(grid, file);
    restoreStructure(grid);
    grid.outline(-1);
    for (int n = 1; n <= batchCount(grid); ++n)
        grid.setColWidth(batchColumn(n), BatchWidth);
}

// What could not be read, as the status line and the save's question name it.
QString unreadSubject(const OrderPage::UnreadOrder& unread)
{
    if (unread.file.isEmpty())
        return unread.reason;
    return u"訂單檔 " + QFileInfo(unread.file).fileName() + u" 未載入:" + unread.reason;
}

// The grid holds no quantities then, so that no other date's order stands under this date.
void tellUnread(OrderPage& page, const QString& orderDate, const QString& file, const QString& reason)
{
    page.unread = OrderPage::UnreadOrder{orderDate, file, reason};
    showStatus(page, u"無法讀取 " + orderDate + u" 的訂單(" + unreadSubject(*page.unread) +
                         u"),畫面只列產品;存檔前不能傳送或列印");
}

void clearQuantities(platform::FlexGrid& grid)
{
    const platform::RedrawOff redrawOff(grid);
    for (int row = grid.fixedRows(); row < grid.rows(); ++row)
        for (int c = col::Total; c < grid.cols(); ++c)
            grid.setTextMatrix(row, c, QString());
}

bool sameDay(const QString& one, const QString& other)
{
    const QDateTime day = db::basADODB::readAsDate(one);
    return day.isValid() && day.date() == db::basADODB::readAsDate(other).date();
}

// The order file of `orderDate` for `storeCode`, once the code can name one; else the clerk is
// told why and there is none.
std::optional<QString> checkedOrderFile(OrderPage& page, const QString& orderDate, const QString& storeCode)
{
    if (storeCode.trimmed().isEmpty()) {
        common::clerk().msgShowMsg(QStringLiteral("請先設定分店代號"), 3);
        return std::nullopt;
    }
    if (const QString fault = storeCodeFault(storeCode); !fault.isEmpty()) {
        showStatus(page, fault);
        return std::nullopt;
    }
    return orderFilePath(page, orderDate, storeCode);
}

void tellCopied(OrderPage& page, const QString& date)
{
    page.unsaved = true;
    showStatus(page, u"已複製 " + date + u" 的訂單,尚未存檔");
}

void tellNothingToCopy(OrderPage& page, const QString& date)
{
    showStatus(page, date + u" 沒有訂單,畫面未變更");
}

void copyPostedOrder(OrderPage& page, const QString& date)
{
    const PostedOrder posted = readPostedOrder(db::conn(), date);
    if (!posted.found)
        return tellNothingToCopy(page, date);
    if (!mayDropEntries(page, QStringLiteral("複製訂單")))
        return;
    LoadItem(page);
    fillPostedLines(page.fgOrder->grid(), posted);
    tellCopied(page, date);
}

void copyOrderFile(OrderPage& page, const QString& date)
{
    const std::optional<QString> path = checkedOrderFile(page, date, page.txtStoreID->text().trimmed());
    if (!path)
        return;
    platform::FlexGrid file;
    QString reason;
    switch (readOrderFile(page, *path, file, reason)) {
    case FileRead::Missing:
        return tellNothingToCopy(page, date);
    case FileRead::Refused:
        return showStatus(page, u"無法讀取 " + date + u" 的訂單(訂單檔 " + QFileInfo(*path).fileName() +
                                    u" 未載入:" + reason + u"),畫面未變更");
    case FileRead::Read:
        if (!mayDropEntries(page, QStringLiteral("複製訂單")))
            return;
        showFileRows(page, file);
        return tellCopied(page, date);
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

// Whether this save may replace what another workstation posted of the day since the page
// recalled it: the clerk decides, having been told.
bool mayReplaceNewerPosting(OrderPage& page, const QString& orderDate)
{
    if (common::clerk().sureShowMsg(
            u"另一台電腦在本畫面讀取之後已存了 " + orderDate +
                u" 的訂單。\n確定:以本畫面的訂單取代它\n取消:不存檔(換日期再回來可看到它)",
            QStringLiteral("訊息視窗"), QStringLiteral("Y"), nullptr, QStringLiteral("確定"),
            QStringLiteral("取消"), false))
        return true;
    showStatus(page, u"訂單未存檔:另一台電腦已存了 " + orderDate + u" 的訂單");
    return false;
}

// The whole order is posted in one transaction; a failure stays on the status line. True when
// it was posted.
bool postOrder(OrderPage& page, const QString& orderDate, const QString& storeCode)
{
    const platform::FlexGrid& grid = page.fgOrder->grid();
    PostingInput input;
    input.orderDate = orderDate;
    input.storeCode = storeCode;
    input.storeParameterID = page.storeParameterID();
    input.posID = page.posID();
    input.grid = &grid;
    input.watch = PostingInput::PostedOrderWatch{};
    if (page.recalledPosting && sameDay(page.recalledPosting->date, orderDate))
        input.watch->recalled = page.recalledPosting->fingerprint;
    const auto post = [&] {
        return PostOrder(
            input, db::conn(), [&](int step, int steps) { showPostingProgress(page, step, steps); },
            [&] {
                page.elaMsg->setCaption(QStringLiteral("另一台電腦正在存同一天的訂單,等它存完…"));
                platform::ui::repaintWindows();
            });
    };
    PostingResult result = post();
    if (result.changedSinceRecall) {
        if (!mayReplaceNewerPosting(page, orderDate))
            return false;
        input.watch->recalled.reset();
        result = post();
    }
    if (!result.posted) {
        showStatus(page, postingFailure(result));
        return false;
    }
    page.recalledPosting = OrderPage::RecalledPosting{orderDate, result.postedNow};
    return true;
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

// A link planted at the order's name is named as such; any other failure is the folder's.
void tellUnwritable(OrderPage& page, const QString& path, const platform::FileWrite& failed)
{
    showStatus(page, QStringLiteral("訂單未存檔"));
    const QString refusal = platform::linkRefusal(path);
    common::clerk().msgBox(
        refusal.isEmpty() ? platform::unwritableFolderText(QFileInfo(path).absolutePath()) : refusal,
        QString::fromUtf16(common::ProgramTitle), common::MsgIcon::Exclamation, common::MsgButtons::Ok);
    common::WriteLog(u"訂單未存檔: " + failed.failure);
}

// Why a save must not replace the day's order unasked: the last recall could not read it, or
// the grid has no batch columns and would replace an order with its heading. Empty when it may.
bool unreadFromDatabase(const OrderPage& page, const QString& orderDate)
{
    return page.unread && page.unread->file.isEmpty() && sameDay(page.unread->date, orderDate);
}

QString reasonToKeep(const OrderPage& page, const QString& orderDate, const QString& path)
{
    if (unreadFromDatabase(page, orderDate))
        return page.unread->reason;
    if (!QFileInfo::exists(path))
        return QString();
    if (page.unread && page.unread->file == path && sameDay(page.unread->date, orderDate))
        return page.unread->reason;
    if (batchCount(page.fgOrder->grid()) == 0)
        return QStringLiteral("畫面沒有批次欄");
    return QString();
}

// Such an order is replaced only when the clerk says so, and the file's bytes are kept beside it
// under a name that says so; otherwise the save stops and the status line names what and why.
bool mayReplace(OrderPage& page, const QString& orderDate, const QString& path)
{
    const QString reason = reasonToKeep(page, orderDate, path);
    if (reason.isEmpty())
        return true;
    const bool fileExists = QFileInfo::exists(path);
    const bool fromDatabase = unreadFromDatabase(page, orderDate);
    const QString subject = fromDatabase ? QString(orderDate + u" 的訂單未能讀取")
                                         : QString(QFileInfo(path).fileName() + u" 未載入");
    const QString kept =
        path + u".refused-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString keptNote = fileExists ? u",原檔保留為 " + QFileInfo(kept).fileName() : QString();
    if (!common::clerk().sureShowMsg((fromDatabase ? QString() : u"訂單檔 "_qs) + subject + u"(" + reason +
                                         u"),存檔會取代它。\n確定:存檔" + keptNote + u"\n取消:不存檔",
                                     QStringLiteral("訊息視窗"), QStringLiteral("Y"), nullptr,
                                     QStringLiteral("確定"), QStringLiteral("取消"), false)) {
        showStatus(page, u"訂單未存檔:" + subject + u'(' + reason + u')');
        return false;
    }
    if (QFile original(path); fileExists && !original.copy(kept)) {
        tellUnwritable(page, kept, {u"無法保留原檔 " + path + u": " + original.errorString()});
        return false;
    }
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
        page.unread.reset();
        if (orderDate.trimmed().isEmpty()) {
            common::clerk().msgShowMsg(QStringLiteral("請輸入訂貨日期"), 3);
            return;
        }
        const std::optional<QString> path = checkedOrderFile(page, orderDate, storeCode);
        if (!path) {
            // Whatever the grid held belongs to another date.
            LoadItem(page);
            return;
        }
        platform::FlexGrid file;
        QString reason;
        switch (readOrderFile(page, *path, file, reason)) {
        case FileRead::Missing:
            showStatus(page, QStringLiteral("找不到當日訂單"));
            LoadItem(page);
            return;
        case FileRead::Refused:
            LoadItem(page);
            tellUnread(page, orderDate, *path, reason);
            return;
        case FileRead::Read:
            showFileRows(page, file);
            page.unsaved = false;
            qCDebug(lcOrder).noquote() << "recalled" << *path << "," << file.rows() << "rows";
            result = true;
            return;
        }
    });
    return result;
}

bool LoadOrderFromDB(OrderPage& page, const QString& orderDate)
{
    bool result = false;
    const std::optional<platform::RuntimeError> failure =
        common::TrapError(QStringLiteral("fmZOZE_LoadOrderFromDB"), [&] {
            page.unread.reset();
            page.recalledPosting.reset();
            const PostedOrder posted = readPostedOrder(db::conn(), orderDate);
            page.recalledPosting = OrderPage::RecalledPosting{orderDate, posted.fingerprint()};
            LoadItem(page);
            platform::FlexGrid& grid = page.fgOrder->grid();
            if (grid.rows() <= grid.fixedRows()) {
                if (posted.found)
                    tellUnread(page, orderDate, QString(), QStringLiteral("產品資料未載入"));
                return;
            }
            if (!posted.found)
                return;
            fillPostedLines(grid, posted);
            result = true;
        });
    if (failure) {
        page.recalledPosting.reset();
        clearQuantities(page.fgOrder->grid());
        page.unsaved = false;
        tellUnread(page, orderDate, QString(), failure->description());
    }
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
        if (!mayReplace(page, orderDate, path))
            return;
        platform::StagedFile file(path);
        if (const platform::FileWrite written = file.write(page.fgOrder->grid().commaText()); !written.ok())
            return tellUnwritable(page, path, written);
        qCDebug(lcOrder).noquote() << "written aside" << file.stagedPath();
        const bool posted = !page.dbConnected || postOrder(page, orderDate, storeCode);
        qCDebug(lcOrder).noquote() << (page.dbConnected ? (posted ? "posted" : "posting failed")
                                                        : "remote, not posted");
        if (!posted)
            return;
        if (const platform::FileWrite placed = file.place(); !placed.ok())
            return tellUnwritable(page, path, placed);
        showStatus(page, QStringLiteral("已存檔"));
        // On a PC shared by several clerks the general log says who saved which day.
        common::WriteLog(u"訂單已存檔: " + QFileInfo(path).fileName());
        page.unsaved = false;
        page.unread.reset();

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
        // Read aside first: a date without an order, or one that cannot be read, leaves the page
        // as it was. The copy is today's order only once it is saved.
        const QString date = picked.toString(DateFormat);
        if (page.dbConnected)
            copyPostedOrder(page, date);
        else
            copyOrderFile(page, date);
    });
}

bool mayDropEntries(const OrderPage& page, const QString& action)
{
    return !page.unsaved ||
           common::clerk().msgBox(u"尚未存檔,確定要" + action + u"嗎?",
                                  QString::fromUtf16(common::ProgramTitle), common::MsgIcon::Question,
                                  common::MsgButtons::YesNo) == common::MsgAnswer::Yes;
}

QString unreadRefusal(const OrderPage& page, const QString& action)
{
    if (!page.unread || !sameDay(page.unread->date, page.txtOrderDate->text()))
        return QString();
    return u"無法讀取 " + page.unread->date + u" 的訂單,存檔後才能" + action;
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
    // A question of the check takes the focus from the box, whose leaving would check it again.
    if (m_checking)
        return true;
    m_checking = true;
    const auto checked = qScopeGuard([this] { m_checking = false; });
    bool accepted = true;
    common::Trap(QStringLiteral("txtOrderDate_Validate"), [&] {
        QLineEdit* box = m_page.txtOrderDate;
        if (box->text().isEmpty() || box->isReadOnly())
            return;
        const QString date = db::basADODB::typedDate(box->text());
        if (date.isEmpty()) {
            showStatus(m_page, QStringLiteral("日期格式錯誤"));
            common::SelectAllText(box);
            accepted = false;
            return;
        }
        recall(date);
    });
    return accepted;
}

bool OrderDateBox::showsRecalledDate()
{
    if (m_page.txtOrderDate->text() == m_lastRecalled)
        return true;
    // The clerk changed the date and went straight on: the new date's page comes first, and the
    // action waits for the clerk to see it.
    txtOrderDate_Validate();
    return false;
}

void OrderDateBox::recall(const QString& date)
{
    QLineEdit* box = m_page.txtOrderDate;
    // The date on screen typed another way: the grid holds its order already, entries and all.
    if (sameDay(date, m_lastRecalled)) {
        box->setText(m_lastRecalled);
        return;
    }
    const QString action = QStringLiteral("換日期");
    if (m_page.mayLeaveOrder ? !m_page.mayLeaveOrder(m_lastRecalled, action)
                             : !mayDropEntries(m_page, action)) {
        box->setText(m_lastRecalled);
        return;
    }
    box->setText(date);
    m_lastRecalled = date;
    recallOrder(m_page, date, m_page.txtStoreID->text());
}

void OrderDateBox::txtOrderDate_DblClick()
{
    // Errors are ignored here: the recall procedures write their own records.
    QDate picked;
    if (common::clerk().pickDate(QVariant(), picked))
        recall(picked.toString(DateFormat));
}

} // namespace order
