#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace platform {
class ElasticPanel;
class FlexGrid;
class FlexGridView;
} // namespace platform

namespace order {

// What the order procedures work on: the main window's controls of the order page and the
// few window values they read. The main window builds it; tests build it around bare
// widgets and grids.
struct OrderPage {
    platform::FlexGridView* fgOrder = nullptr; // the order grid (its model: fgOrder->grid())
    platform::FlexGrid* fgTemp = nullptr;      // the invisible work grid
    platform::FlexGrid* fg0 = nullptr;         // the time periods of the analysis page
    platform::ElasticPanel* elaMsg = nullptr;  // the status line
    QLineEdit* txtOrderDate = nullptr;
    QLineEdit* txtStoreID = nullptr;
    QLineEdit* txtSavePath = nullptr;
    QLineEdit* txtBatchCount = nullptr;
    QLineEdit* txtHostIP = nullptr; // txtIP(0): the head-office host, or the FTP server in-store
    QCheckBox* chkNoKPTypeB = nullptr;
    QCheckBox* chkCollapsed = nullptr;
    bool dbConnected = false; // in-store mode, fixed at start-up
    int batches = 0;          // the batch columns of today's layout, fixed at start-up
    // The grid holds entries that no save has written yet: set by the clerk's edits, the
    // suggestions and a copied order; cleared by a load of the catalogue and by a save.
    bool unsaved = false;
    // The order of the date on screen that the last recall could not read: the grid then holds
    // the catalogue without quantities, a save does not replace that order unasked, and the date
    // is neither sent nor printed until a save. Set by a failed recall; cleared by a recall that
    // reads an order or finds none, and by a save.
    struct UnreadOrder {
        QString date;   // the order date, as the box shows it
        QString file;   // the order file that was refused; empty when the database failed
        QString reason; // why, as the status line tells it
    };
    std::optional<UnreadOrder> unread;
    // In the store: the day's posted order as the page last recalled or saved it, by its
    // fingerprint; a save replaces that order unasked only while another workstation has not
    // saved over it since.
    struct RecalledPosting {
        QString date;
        QByteArray fingerprint;
    };
    std::optional<RecalledPosting> recalledPosting;

    // The store values loaded at start-up that the posting writes: the store parameter
    // StoreID and the workstation identifier POSID.
    std::function<QString()> storeParameterID;
    std::function<QString()> posID;
    // Asked before the order of `orderDate` on the grid is left (`action`: "換日期"), once,
    // about all that would be lost: unsaved entries and saved batches head office lacks; false
    // keeps it. Unset: only unsaved entries are asked about.
    std::function<bool(const QString& orderDate, const QString& action)> mayLeaveOrder;
};

} // namespace order
