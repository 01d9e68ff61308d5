#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace order {

struct OrderPage;

// The order file of a day and store: "YYMMDD" + "S" + store code + ".txt" in the save folder
// when it exists, else in the program's folder.
QString orderFilePath(const OrderPage& page, const QString& orderDate, const QString& storeCode);

// Why a store code cannot name an order file, as the status line says it: one that would take
// the file out of its folder, or one with a control character (a NUL cuts the name short).
// Empty for a usable code.
QString storeCodeFault(const QString& storeCode);

// Remote-mode recall from the order file; true when a file was loaded.
bool LoadOrder(OrderPage& page, const QString& orderDate, const QString& storeCode);

// In-store recall from the day's purchase orders; true when some were found and filled in.
bool LoadOrderFromDB(OrderPage& page, const QString& orderDate);

// Recalls the order of `orderDate` the way the current mode keeps orders.
void recallOrder(OrderPage& page, const QString& orderDate, const QString& storeCode);

// The catalogue with the order of `orderDate` recalled into it, as start-up shows them; the
// catalogue is read once.
void loadCatalogueAndRecall(OrderPage& page, const QString& orderDate, const QString& storeCode);

// The send that follows a confirmed save: the FTP send in the store, the TCP send remotely.
using SendOrder = std::function<void()>;

// "確認寫入": the order file, the posting in in-store mode, "已存檔", the offer to send.
void cmdSaveOrder_Click(OrderPage& page, QWidget* saveButton, const SendOrder& send);

// "複製訂單": another day's order as the start of this one. A date without an order, or one
// whose order cannot be read, leaves the page as it was.
void cmdCopyOrder_Click(OrderPage& page);

// True when the grid holds no unsaved entries, or the clerk agrees to drop them for `action`
// ("換日期", "清除畫面" …); asked once.
bool mayDropEntries(const OrderPage& page, const QString& action);

// Why the order on screen may not be sent or printed (`action`): its date's order could not be
// read and nothing has been saved for the date since. Empty when it may.
QString unreadRefusal(const OrderPage& page, const QString& action);

// The order-date box: selects on focus, Enter and arrows move on, a double click picks a
// date in the calendar, leaving the box completes and checks the date and recalls its order.
class OrderDateBox : public QObject {
    Q_OBJECT
public:
    OrderDateBox(OrderPage& page, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The date whose order the grid holds, recalled without the box (at start-up).
    void setLastRecalled(const QString& date);
    QString lastRecalled() const { return m_lastRecalled; }

    // Checks the box's text; false keeps the focus in the box.
    bool txtOrderDate_Validate();
    void txtOrderDate_DblClick();

    // True when the grid holds the order of the date in the box. A date typed and not yet
    // checked is checked now (and its order recalled), and false tells the caller to stop: the
    // clerk sees the new date's page before anything is saved, sent or printed for it.
    bool showsRecalledDate();

private:
    // The grid's order gives way to the order of `date` when the clerk agrees to drop what
    // would be lost; otherwise the box shows the grid's date again.
    void recall(const QString& date);

    OrderPage& m_page;
    QString m_lastRecalled; // the box's text at the last recall, set only once checked
    bool m_checking = false;
};

} // namespace order
