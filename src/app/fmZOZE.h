#pragma once

#include "order/OrderPage.h"
#include "order/PendingSends.h"
#include "reports/AnalysisReport.h"
#include "reports/Backtest.h"
#include "reports/OrderSheets.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTcpSocket;
class QTimer;

namespace exchange {
struct PoFileOutcome;
}

namespace order {
class OrderDateBox;
class OrderGridEvents;
class OrderPageAids;
class OrderTotalsRow;
} // namespace order

namespace platform {
class ElasticPanel;
class FlexGridView;
} // namespace platform

namespace app {

class HostExchange;
class SettingsPage;
class UnsentOrders;
struct HostExchangeControls;
struct SettingsControls;

// The main window: owns the controls and the window state, lays out the mode that start-up
// (StartUp.h) decides and wires every control's events to the procedures of the subsystems.
class fmZOZE : public QWidget {
    Q_OBJECT
public:
    explicit fmZOZE(QWidget* parent = nullptr);
    ~fmZOZE() override;

    // Start-up: settings into the boxes, the store database and the mode, grids, catalogue,
    // recall.
    void InitFrom();

    bool DBConnected() const { return m_dbConnected; }
    QString MenuTitle() const { return m_menuTitle; }

    // The order page's procedures.
    void LoadItem();
    void PrepareTime();
    bool LoadOrder(const QString& orderDate, const QString& storeCode);
    bool LoadOrderFromDB(const QString& orderDate);
    // Connects and logs in to host profile `index` (0 head office, 1 the store-system server).
    bool ConnectHost(int index);
    // The two sends to head office: TCP in remote mode, FTP in the store.
    void cmdSend_Click();
    void cmdSendJVX_Click();
    // "建議量(S)": suggested quantities into the empty batch cells, from the store's own sales.
    void cmdSuggest_Click();

protected:
    // Closing the window with entries that were never saved asks the clerk first.
    void closeEvent(QCloseEvent* event) override;

private:
    // True when nothing typed is unsaved, or the clerk agrees to drop it.
    bool mayEnd();
    // True when the order on screen is its date's and may be sent or printed (`action`); else the
    // status line says why not.
    bool orderOnScreenMay(const QString& action);

    // The controls, each with its name as object name: that is how tests find them, as the
    // clerk finds them by their captions. The helpers below get the ones they work on.

    // Header and status bands.
    platform::ElasticPanel* elaHead;
    std::array<QLabel*, 3> lblHead;
    platform::ElasticPanel* elaSBar;
    platform::ElasticPanel* elaMsg;
    QPushButton* cmdExit;
    QTabWidget* tabPage;

    // Page 0: order entry.
    QLineEdit* txtOrderDate;
    platform::FlexGridView* fgOrder;
    QCheckBox* chkCollapsed;
    QPushButton* cmdClear;
    QPushButton* cmdSuggest;
    QPushButton* cmdSaveOrder;
    QPushButton* cmdSetTime;
    QPushButton* cmdCopyOrder;
    QPushButton* cmdLoadMenu;
    QPushButton* cmdSend;
    QPushButton* cmdSendJVX;
    QPushButton* cmdResend;
    QPushButton* cmdPrintA;
    QPushButton* cmdPrintTM;
    QPushButton* cmdPrint;
    QCheckBox* chkNotPrintByZero;
    QLabel* lblSendStatus; // where each batch of the day on screen stands with head office
    QLineEdit* txtFind;
    order::OrderTotalsRow* fgOrderTotals;

    // Page 1: analysis.
    platform::FlexGridView* fg0;
    platform::FlexGridView* fgType;
    platform::FlexGridView* fgProdRpt;
    platform::FlexGridView* fgTemp;
    QLineEdit* txtQryDate;
    QPushButton* cmdPrintRptF;
    QCheckBox* chkTimeNoTotal;
    QCheckBox* chkPrintSkip0;
    QCheckBox* chkPrintSelect;
    QPushButton* cmdChart;
    QPushButton* cmdBacktest;
    QSpinBox* spnBacktestDays;
    QPushButton* cmdBacktestCsv;
    platform::FlexGridView* fgBacktest;
    QLineEdit* txtProdDate;
    QPushButton* cmdQryProdRpt;

    // Page 2: settings; the two connection blocks are control arrays indexed by block.
    QLineEdit* txtStoreID;
    QLineEdit* txtBatchCount;
    QCheckBox* chkNoKPTypeB;
    std::array<platform::ElasticPanel*, 2> elaConnectSetting;
    std::array<QLineEdit*, 2> txtIP;
    std::array<QLineEdit*, 2> txtPWD;
    std::array<QPushButton*, 2> cmdInputPWD;
    std::array<QPushButton*, 2> cmdTest;
    std::array<QPushButton*, 2> cmdTestIP;
    QPushButton* cmdSelectPath;
    QLineEdit* txtSavePath;
    QPushButton* cmdPingTest;
    QPushButton* cmdTestHinet;
    QPushButton* cmdSetting;
    QTcpSocket* Winsock1;

    QWidget* buildHeader();
    QWidget* buildStatusBar();
    QWidget* buildOrderPage();
    QWidget* buildAnalysisPage();
    QWidget* buildSettingsPage();
    QWidget* buildConnectBlock(int index, QWidget* parent);

    void tabPage_Switch(int oldPage, int newPage);
    // What the order sheets read from the window.
    reports::OrderSheetInput orderSheetInput() const;

    void readPersistedSettings();
    // The password files at the mode they may have, or the status line says which is not.
    void warnOfReadablePasswords();
    void tellConnectionFailed(const QString& message);
    void enterInStoreMode();
    void prepareProdRptGrid();
    void layOutOrderGrid();
    void readStoreIDParameter();
    SettingsControls settingsControls() const;
    HostExchangeControls hostExchangeControls();
    void wireOrderPage();
    void wireOrderPageAids();
    // A fill of the grid (the suggestions, a copied order) taken back as one step.
    void fillOrder(const std::function<void()>& action);
    void wireAnalysisPage();
    // The analysis page's controls that read the store database beyond the report: in-store only.
    QList<QWidget*> storeReadingControls() const;
    void fillAnalysisGrids();

    // The order file of `orderDate` and the store on screen; empty when they name none.
    QString orderFileOf(const QString& orderDate) const;
    // The send-status file of the order date and store on screen; empty when they name no
    // order file.
    QString sendStatusFile() const;
    void showSendStatus();
    void recordUpload(const QString& orderDate, const exchange::PoFileOutcome& outcome);
    // The FTP send of `orderDate`'s saved order; quietly: nobody pressed for it.
    void sendJVX(const QString& orderDate, bool quietly);
    // True when the store has a head office to send to: its FTP server in the store, its
    // host otherwise.
    bool headOfficeSet() const;
    // Every saved order from today on whose batches head office lacks, and the one on screen.
    QList<order::PendingDay> pendingSends() const;
    // Where head office answers: its FTP server in the store, its host otherwise.
    std::pair<QString, quint16> headOfficeAddress() const;
    void sendSavedDay(const order::PendingDay& day, bool quietly);
    // The batches a send goes out with, as the clerk chose them: every batch (empty), only
    // those head office lacks, or none (nullopt).
    std::optional<QList<int>> batchesForSend();
    // The saved order's batches of `orderDate` that head office lacks, each as the page
    // tells it; none when there is no head office to send to.
    QStringList unsentSavedBatches(const QString& orderDate) const;
    // True when leaving the order of `orderDate` ("換日期") loses nothing, or the clerk still
    // wants to, asked once about the unsaved entries and the saved batches head office lacks.
    bool mayLeaveOrder(const QString& orderDate, const QString& action);
    // The same for `unsent`, the saved batches head office lacks, each as the page tells it.
    bool mayLeave(const QStringList& unsent, const QString& action);

    order::OrderPage m_orderPage;
    // The helpers that watch the controls' events; they go before the controls do.
    SettingsPage* m_settingsPage = nullptr;
    order::OrderDateBox* m_orderDateBox = nullptr;
    order::OrderGridEvents* m_orderGridEvents = nullptr;
    order::OrderPageAids* m_orderPageAids = nullptr;
    HostExchange* m_hostExchange = nullptr;
    UnsentOrders* m_unsentOrders = nullptr;
    reports::QueryDateBox* m_queryDateBox = nullptr;
    reports::AnalysisPage m_analysisPage;
    std::optional<reports::BacktestResult> m_backtest; // the last back-test run to its end
    bool m_dbConnected = false;
    QString m_menuTitle;
    int m_currentPage = 0;
    // Gathers the grid's changes into one look at the send status once events settle.
    QTimer* m_sendStatusTimer = nullptr;
};

} // namespace app
