#pragma once

#include <QString>
#include <functional>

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
    // The day's order file that the last recall refused, and why: a save must not replace it
    // unasked. Set by a refusing recall, cleared by a recall that loads or finds no file.
    QString refusedOrderFile;
    QString refusalReason;

    // The store values loaded at start-up that the posting writes: the store parameter
    // StoreID and the workstation identifier POSID.
    std::function<QString()> storeParameterID;
    std::function<QString()> posID;
    // Asked before the order of `orderDate` on the grid is left for another date's; false
    // keeps it. Unset: always left.
    std::function<bool(const QString& orderDate)> mayLeaveOrder;
};

} // namespace order
