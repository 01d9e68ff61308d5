/*
 * The main window: it builds the order-entry, daily production and sales analysis, and settings
 * tabs and a status bar in code. It then hands its controls to helper objects (HostExchange,
 * SettingsPage, OrderGridEvents, OrderDateBox, OrderPageAids, UnsentOrders, QueryDateBox) through
 * control structs and lambdas. The constructor only builds and wires; InitFrom must run next to
 * read the settings, open the store database, choose in-store or remote mode, lay out the order
 * grid and recall the order. m_dbConnected steers the rest: in the store a send is an FTP upload
 * through sendJVX, otherwise an exchange with the head office host. Every send outcome lands in
 * the send-status file beside the day's order file, and a zero-interval single-shot timer gathers
 * the changes into one refresh of lblSendStatus.
 */
#include "app/fmZOZE.h"

#include "app/HostExchange.h"
#include "app/SettingsPage.h"
#include "app/StartUp.h"
#include "app/UnsentOrders.h"
#include "app/fdVE3.h"
#include "common/ClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "common/basVS.h"
#include "db/basADODB.h"
#include "db/basADOFG.h"
#include "db/globals.h"
#include "exchange/OrderSend.h"
#include "exchange/SendJVX.h"
#include "exchange/basSOCKET.h"
#include "order/Batches.h"
#include "order/Catalogue.h"
#include "order/OrderFiles.h"
#include "order/OrderGrid.h"
#include "order/OrderGridEvents.h"
#include "order/OrderPageAids.h"
#include "order/OrderTotalsRow.h"
#include "order/SendStatus.h"
#include "order/Suggestion.h"
#include "platform/DiagnosticLog.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "reports/BacktestPage.h"
#include "reports/OrderSheets.h"
#include "reports/frmChart.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The one format for every date box on the page and for the dates this window passes to order
// files and sends.
const QString DateFormat = QStringLiteral("yyyy/MM/dd");

// Returns the same pointer, so a control is created, named and placed in one expression.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent = nullptr)
{
    return named(new QPushButton(caption, parent), name);
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent = nullptr)
{
    return named(new QCheckBox(caption, parent), name);
}

platform::FlexGridView* gridView(const QString& name)
{
    return named(new platform::FlexGridView, name);
}

QLineEdit* textBox(const QString& name, QWidget* parent = nullptr)
{
    return named(new QLineEdit(parent), name);
}

QString indexed(const char* name, int index)
{
    // indexed("txtIP", 1) gives "txtIP(1)", the name of each control in the two connection blocks.
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Places a child at a position given in twips, the way the settings page is laid out.
template <class W> W* placed(W* widget, int left, int top, int width = 0, int height = 0)
{
    // A zero width only moves the widget and keeps its own size, as the labels of the settings
    // page do. A positive width sets the whole rectangle from twips.
    if (width > 0)
        widget->setGeometry(platform::twipsRect(left, top, width, height));
    else
        widget->move(platform::twipsToPixels(left), platform::twipsToPixels(top));
    return widget;
}

QString batchNames(const QList<int>& batches)
{
    // {1, 3} gives "批次1、批次3"; an empty list gives an empty string.
    QStringList names;
    for (const int batch : batches)
        names << QStringLiteral("批次%1").arg(batch);
    return names.join(u'、');
}

QString ru35(const QString& key, const QString& defaultValue = {})
{
    // Reads application RU35 under a section named after the program, with the given default when
    // the key is absent.
    return platform::Settings::get(QStringLiteral("RU35"), platform::programName(), key, defaultValue);
}

} // namespace

fmZOZE::fmZOZE(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fmZOZE"));
    setWindowIcon(QIcon(QStringLiteral(":/desktop/org.zureze.ZOZE.svg")));
    setWindowTitle(QStringLiteral("fmZOZE"));

    // The widgets are all built before the helpers below, because the helpers are given pointers
    // to them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    tabPage = named(new QTabWidget(this), QStringLiteral("tabPage"));
    tabPage->addTab(buildOrderPage(), QStringLiteral("訂貨->生產資料輸入"));
    tabPage->addTab(buildAnalysisPage(), QStringLiteral("日產銷分析"));
    tabPage->addTab(buildSettingsPage(), QStringLiteral("設定"));
    layout->addWidget(tabPage, 1);
    layout->addWidget(buildStatusBar());

    Winsock1 = named(new QTcpSocket(this), QStringLiteral("Winsock1"));

    // currentChanged gives only the new page, so m_currentPage keeps the previous one for
    // tabPage_Switch.
    connect(tabPage, &QTabWidget::currentChanged, this, [this](int newPage) {
        const int oldPage = m_currentPage;
        m_currentPage = newPage;
        tabPage_Switch(oldPage, newPage);
    });
    // The exit button ends the program at once, without validating the box that has the focus.
    cmdExit->setFocusPolicy(Qt::NoFocus);
    // Ending asks about saved batches head office lacks; a refusal leaves the program running.
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        if (mayEnd())
            QApplication::exit(0);
    });
    // The exchange comes before the settings page, whose connect function forwards to it, and
    // before wireOrderPage, whose busy hook asks it whether an exchange runs.
    m_hostExchange = new HostExchange(hostExchangeControls(), this);
    m_settingsPage = new SettingsPage(
        settingsControls(), [this](int index) { return ConnectHost(index); }, this);
    wireOrderPage();
    wireAnalysisPage();
}

// A control that holds the focus sends its focus-out while it is destroyed, after this window's
// own parts have gone: the helpers watching the controls must not see it.
fmZOZE::~fmZOZE()
{
    // The helpers filter the events of controls that QWidget's destructor is about to delete:
    // they go first, while the window they look at is still whole.
    delete m_hostExchange;
    delete m_orderPageAids;
    delete m_orderGridEvents;
    delete m_orderDateBox;
    delete m_settingsPage;
    delete m_queryDateBox;
}

QWidget* fmZOZE::buildHeader()
{
    // The panel's own layout is deleted first, because QWidget::setLayout does nothing on a widget
    // that already has one.
    elaHead = named(new platform::ElasticPanel(this), QStringLiteral("elaHead"));
    auto* layout = new QHBoxLayout;
    const char* const captions[] = {"ZOZE", "zodi-de", ""};
    for (int i = 0; i < 3; ++i) {
        lblHead[i] = named(new QLabel(QString::fromUtf8(captions[i])), indexed("lblHead", i));
        // Only the middle label stretches and is centred, which keeps the title between the name
        // on the left and the date on the right.
        layout->addWidget(lblHead[i], i == 1 ? 1 : 0, i == 1 ? Qt::AlignCenter : Qt::Alignment());
    }
    // The third label stays empty here; readPersistedSettings writes today's date into it.
    lblHead[0]->setToolTip(QStringLiteral("3.1"));
    QFont title = lblHead[1]->font();
    title.setPointSizeF(18);
    title.setBold(true);
    lblHead[1]->setFont(title);
    delete elaHead->layout();
    elaHead->setLayout(layout);
    return elaHead;
}

QWidget* fmZOZE::buildStatusBar()
{
    elaSBar = named(new platform::ElasticPanel(this), QStringLiteral("elaSBar"));
    elaMsg = named(new platform::ElasticPanel(elaSBar), QStringLiteral("elaMsg"));
    // 495 twips keep room for a status message even when the line is empty.
    elaMsg->setMinimumHeight(platform::twipsToPixels(495));
    // The ampersand makes Alt+Z press the button.
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("&Z結束"));
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(elaMsg, 1);
    layout->addWidget(cmdExit);
    delete elaSBar->layout();
    elaSBar->setLayout(layout);
    return elaSBar;
}

QWidget* fmZOZE::buildOrderPage()
{
    auto* page = new QWidget;
    txtOrderDate = textBox(QStringLiteral("txtOrderDate"));
    fgOrder = gridView(QStringLiteral("fgOrder"));
    chkCollapsed = checkBox(QStringLiteral("chkCollapsed"), QStringLiteral("全部摺疊"));
    cmdClear = button(QStringLiteral("cmdClear"), QStringLiteral("清除畫面"));
    cmdSuggest = button(QStringLiteral("cmdSuggest"), QStringLiteral("建議量(S)"));
    // The caption shows its letter in brackets, which Qt does not take for a mnemonic.
    cmdSuggest->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    cmdSaveOrder = button(QStringLiteral("cmdSaveOrder"), QStringLiteral("確認寫入"));
    // Tab stays among the batch cells: the clerk saves from the grid without leaving it.
    cmdSaveOrder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    cmdSaveOrder->setToolTip(QStringLiteral("Ctrl+S"));
    cmdSetTime = button(QStringLiteral("cmdSetTime"), QStringLiteral("設定時段"));
    cmdCopyOrder = button(QStringLiteral("cmdCopyOrder"), QStringLiteral("複製訂單"));
    cmdLoadMenu = button(QStringLiteral("cmdLoadMenu"), QStringLiteral("下載產品"));
    cmdSend = button(QStringLiteral("cmdSend"), QStringLiteral("傳送總部(工廠)"));
    cmdSendJVX = button(QStringLiteral("cmdSendJVX"), QStringLiteral("FTP傳送總部   (工廠)"));
    cmdResend = button(QStringLiteral("cmdResend"), QStringLiteral("重送未傳送"));
    cmdPrintA = button(QStringLiteral("cmdPrintA"), QStringLiteral("列印訂單"));
    cmdPrintTM = button(QStringLiteral("cmdPrintTM"), QStringLiteral("TM88列印"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("列印訂單"));
    chkNotPrintByZero = checkBox(QStringLiteral("chkNotPrintByZero"), QStringLiteral("不印訂貨量為0的品項"));
    // cmdSendJVX and cmdSuggest stay hidden in remote mode; enterInStoreMode shows them and hides
    // cmdSend.
    cmdPrint->hide();
    cmdSendJVX->hide();
    // Only the store database has sales to suggest from.
    cmdSuggest->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(named(new QLabel(QStringLiteral("訂貨日")), QStringLiteral("lblOrderDate")));
    top->addWidget(txtOrderDate);
    top->addWidget(chkCollapsed);
    top->addWidget(cmdClear);
    top->addWidget(cmdSuggest);
    top->addStretch(1);

    auto* buttons = new QVBoxLayout;
    for (QWidget* w :
         {static_cast<QWidget*>(cmdSaveOrder), static_cast<QWidget*>(cmdSetTime),
          static_cast<QWidget*>(cmdCopyOrder), static_cast<QWidget*>(cmdLoadMenu),
          static_cast<QWidget*>(cmdSend), static_cast<QWidget*>(cmdSendJVX), static_cast<QWidget*>(cmdResend),
          static_cast<QWidget*>(cmdPrintA), static_cast<QWidget*>(cmdPrintTM),
          static_cast<QWidget*>(cmdPrint), static_cast<QWidget*>(chkNotPrintByZero)})
        buttons->addWidget(w);
    buttons->addStretch(1);

    lblSendStatus = named(new QLabel, QStringLiteral("lblSendStatus"));
    // The host's answers are text from outside.
    lblSendStatus->setTextFormat(Qt::PlainText);
    txtFind = textBox(QStringLiteral("txtFind"));
    // The totals row is built on fgOrder, under which it sits in the column.
    fgOrderTotals = new order::OrderTotalsRow(fgOrder);
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->addWidget(txtFind);
    gridColumn->addWidget(fgOrder, 1);
    gridColumn->addWidget(fgOrderTotals);
    gridColumn->addWidget(lblSendStatus);

    auto* body = new QHBoxLayout;
    body->addLayout(gridColumn, 1);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    return page;
}

QWidget* fmZOZE::buildAnalysisPage()
{
    auto* page = new QWidget;
    fg0 = gridView(QStringLiteral("fg0"));
    fgType = gridView(QStringLiteral("fgType"));
    fgProdRpt = gridView(QStringLiteral("fgProdRpt"));
    fgTemp = gridView(QStringLiteral("fgTemp"));
    txtQryDate = textBox(QStringLiteral("txtQryDate"));
    cmdPrintRptF = button(QStringLiteral("cmdPrintRptF"), QStringLiteral("單品時段產銷分析表(F)"));
    chkTimeNoTotal = checkBox(QStringLiteral("chkTimeNoTotal"), QStringLiteral("各時段不累計"));
    chkPrintSkip0 = checkBox(QStringLiteral("chkPrintSkip0"), QStringLiteral("不列印生產量為0的品項"));
    chkPrintSelect = checkBox(QStringLiteral("chkPrintSelect"), QStringLiteral("只列印選擇類別"));
    cmdChart = button(QStringLiteral("cmdChart"), QStringLiteral("圖表(G)"));
    cmdChart->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    cmdBacktest = button(QStringLiteral("cmdBacktest"), QStringLiteral("建議量回測"));
    spnBacktestDays = named(new QSpinBox, QStringLiteral("spnBacktestDays"));
    spnBacktestDays->setRange(1, reports::MaxBacktestDays);
    spnBacktestDays->setValue(reports::DefaultBacktestDays);
    spnBacktestDays->setSuffix(QStringLiteral(" 天"));
    cmdBacktestCsv = button(QStringLiteral("cmdBacktestCsv"), QStringLiteral("回測存檔(CSV)"));
    fgBacktest = gridView(QStringLiteral("fgBacktest"));
    txtProdDate = textBox(QStringLiteral("txtProdDate"));
    cmdQryProdRpt = button(QStringLiteral("cmdQryProdRpt"), QStringLiteral("查詢"));
    auto* prodDateLabel = named(new QLabel(QStringLiteral("庫存檢查日")), QStringLiteral("lblProdDate"));
    // These production-report controls are still built and never shown, because the host exchange
    // and the order page are handed fgProdRpt, fgTemp, txtProdDate and cmdQryProdRpt.
    for (QWidget* hidden : {static_cast<QWidget*>(txtProdDate), static_cast<QWidget*>(cmdQryProdRpt),
                            static_cast<QWidget*>(prodDateLabel), static_cast<QWidget*>(fgProdRpt),
                            static_cast<QWidget*>(fgTemp)})
        hidden->hide();
    // The chart and the back-test read the store database: in-store only.
    for (QWidget* inStore : storeReadingControls())
        inStore->hide();

    auto* controls = new QVBoxLayout;
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(named(new QLabel(QStringLiteral("查詢日期:")), QStringLiteral("lblQryDate")));
    dateRow->addWidget(txtQryDate);
    controls->addLayout(dateRow);
    controls->addWidget(cmdPrintRptF);
    controls->addWidget(chkTimeNoTotal);
    controls->addWidget(chkPrintSkip0);
    controls->addWidget(chkPrintSelect);
    controls->addWidget(cmdChart);
    auto* backtestRow = new QHBoxLayout;
    backtestRow->addWidget(cmdBacktest);
    backtestRow->addWidget(spnBacktestDays);
    controls->addLayout(backtestRow);
    controls->addWidget(cmdBacktestCsv);
    auto* prodRow = new QHBoxLayout;
    prodRow->addWidget(prodDateLabel);
    prodRow->addWidget(txtProdDate);
    prodRow->addWidget(cmdQryProdRpt);
    controls->addLayout(prodRow);
    controls->addStretch(1);

    auto* grids = new QVBoxLayout;
    grids->addWidget(fg0, 1);
    grids->addWidget(fgType, 2);
    grids->addWidget(fgBacktest, 1);
    grids->addWidget(fgProdRpt);
    grids->addWidget(fgTemp);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(grids, 1);
    layout->addLayout(controls);
    return page;
}

QWidget* fmZOZE::buildConnectBlock(int index, QWidget* parent)
{
    auto* block = named(new platform::ElasticPanel(parent), indexed("elaConnectSetting", index));
    delete block->layout();
    // The two blocks are the same size and differ only in their top: 720 twips for head office,
    // 2670 for the store system server.
    placed(block, 360, index == 0 ? 720 : 2670, 9675, 1785);
    // Without a caption the two blocks of the same controls cannot be told apart.
    QLabel* caption = placed(
        named(new QLabel(index == 0 ? QStringLiteral("總公司主機") : QStringLiteral("門市系統伺服器"), block),
              indexed("lblConnect", index)),
        150, 90);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->adjustSize();
    placed(named(new QLabel(QStringLiteral("IP 位址"), block), indexed("lblIP", index)), 510, 570);
    txtIP[index] = placed(textBox(indexed("txtIP", index), block), 2100, 510, 2655, 435);
    placed(named(new QLabel(QStringLiteral("連線密碼"), block), indexed("lblPWD", index)), 510, 1140);
    txtPWD[index] = placed(textBox(indexed("txtPWD", index), block), 2100, 1080, 1425, 435);
    txtPWD[index]->setEchoMode(QLineEdit::Password);
    // The password box cannot be typed into; the password comes through cmdInputPWD on the
    // settings page.
    txtPWD[index]->setReadOnly(true);
    cmdInputPWD[index] = placed(button(indexed("cmdInputPWD", index), QStringLiteral("輸入密碼"), block),
                                3630, 1080, 1305, 495);
    cmdTest[index] =
        placed(button(indexed("cmdTest", index), QStringLiteral("測試連線"), block), 6930, 450, 2055, 495);
    cmdTestIP[index] =
        placed(button(indexed("cmdTestIP", index), QStringLiteral("測試IP"), block), 6930, 1080, 2055, 495);
    return block;
}

QWidget* fmZOZE::buildSettingsPage()
{
    auto* page = new QWidget;
    placed(named(new QLabel(QStringLiteral("分店代號"), page), QStringLiteral("lblStoreID")), 330, 225);
    txtStoreID = placed(textBox(QStringLiteral("txtStoreID"), page), 1890, 150, 1605, 435);
    txtStoreID->setAlignment(Qt::AlignCenter);
    placed(named(new QLabel(QStringLiteral("每日訂貨/生產次數:"), page), QStringLiteral("Label4")), 3960,
           210);
    txtBatchCount = placed(textBox(QStringLiteral("txtBatchCount"), page), 6180, 120, 585, 435);
    // The batch count is only shown here. It comes from the RU35 setting or, in the store, from
    // the store database.
    txtBatchCount->setReadOnly(true);
    txtBatchCount->setAlignment(Qt::AlignCenter);
    txtBatchCount->setStyleSheet(QStringLiteral("background-color: rgb(192,255,255);"));
    QFont countFont(QStringLiteral("Times New Roman"), 18);
    countFont.setBold(true);
    txtBatchCount->setFont(countFont);
    chkNoKPTypeB =
        placed(checkBox(QStringLiteral("chkNoKPTypeB"), QStringLiteral("不處理B部門"), page), 7380, 120);
    for (int i = 0; i < 2; ++i)
        elaConnectSetting[i] = static_cast<platform::ElasticPanel*>(buildConnectBlock(i, page));
    cmdSelectPath = placed(button(QStringLiteral("cmdSelectPath"), QStringLiteral("訂單檔存放路徑"), page),
                           180, 4770, 2295, 465);
    txtSavePath = placed(textBox(QStringLiteral("txtSavePath"), page), 2520, 4815, 5985, 375);
    cmdPingTest = placed(button(QStringLiteral("cmdPingTest"), QStringLiteral("測試寬頻分享器"), page), 360,
                         5430, 1515, 855);
    cmdTestHinet = placed(button(QStringLiteral("cmdTestHinet"), QStringLiteral("測試HinetDNS"), page), 1950,
                          5430, 1515, 855);
    cmdSetting =
        placed(button(QStringLiteral("cmdSetting"), QStringLiteral("設定"), page), 6450, 5430, 2055, 795);
    // The fixed twip positions above need this much room, or the controls at the bottom right are
    // cut off.
    page->setMinimumSize(platform::twipsToPixels(10200), platform::twipsToPixels(6400));
    return page;
}

void fmZOZE::tabPage_Switch(int oldPage, int newPage)
{
    // A message belongs to the page that gave it.
    elaMsg->setCaption(QString());
    common::Trap(QStringLiteral("fmZOZE_tabPage_Switch"), [&] {
        // The analysis page's time periods are prepared only when coming from the order page to
        // it.
        if (oldPage == 0 && newPage == 1)
            PrepareTime();
    });
}

void fmZOZE::InitFrom()
{
    // Order matters: the persisted settings go first, in-store mode then overwrites the batch
    // count and the head office address, the grid is laid out from the final batch count, and the
    // store's own code replaces the persisted one before the order is recalled with it.
    common::Trap(QStringLiteral("fmZOZE_InitFrom"), [&] {
        // Without a window manager (a bare X server) maximising does nothing: take the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        // The explicit geometry above stays in force where maximising does nothing.
        setWindowState(windowState() | Qt::WindowMaximized);
        readPersistedSettings();
        prepareProdRptGrid();
        // The remote-mode buttons; enterInStoreMode swaps them when the store database opened.
        cmdSend->show();
        cmdSendJVX->hide();
        const StoreConnection connection = connectStoreDatabase();
        if (!connection.failureMessage.isEmpty())
            tellConnectionFailed(connection.failureMessage);
        m_dbConnected = connection.dbConnected;
        // The order page keeps its own copy of the mode, read by the order helpers.
        m_orderPage.dbConnected = m_dbConnected;
        if (m_dbConnected)
            enterInStoreMode();
        layOutOrderGrid();
        if (m_dbConnected)
            readStoreIDParameter();
        fillAnalysisGrids();
        tabPage->setCurrentIndex(0);
        order::loadCatalogueAndRecall(m_orderPage, txtOrderDate->text().trimmed(),
                                      txtStoreID->text().trimmed());
        // Records which date the grid holds, so that showsRecalledDate can later tell whether the
        // date box still shows it.
        m_orderDateBox->setLastRecalled(txtOrderDate->text());
        showSendStatus();
        // The clerk types the first quantity without a click.
        m_orderPageAids->focusFirstCell();
        // After the window is up, so that the clerk sees what the list is about.
        QTimer::singleShot(0, m_unsentOrders, &UnsentOrders::tellAtStart);
        // Last, so that the mode and the recall do not cover it.
        if (!order::readBatchCount(txtBatchCount->text())) {
            common::gMsgText = order::tooManyBatchesMessage() + u",未排批次欄";
            common::DispElaMsg(elaMsg, common::gMsgText);
        }
        warnOfReadablePasswords();
    });
}

void fmZOZE::warnOfReadablePasswords()
{
    // The files are tightened as part of start-up and logged under fmZOZE_InitFrom. Any warnings
    // become one status line joined with ';'.
    const QStringList warnings = protectPasswordFiles(QStringLiteral("fmZOZE_InitFrom"));
    if (warnings.isEmpty())
        return;
    common::gMsgText = warnings.join(u';');
    common::DispElaMsg(elaMsg, common::gMsgText);
}

void fmZOZE::readPersistedSettings()
{
    // The menu title is handed to each FTP upload in sendJVX.
    m_menuTitle =
        platform::Settings::get(QStringLiteral("SYS"), QStringLiteral("WQ"), QStringLiteral("WQMENUTITLE"));
    const QString defaultPassword = common::systemSetting(QStringLiteral("DefaultLoginPassword"));
    txtSavePath->setText(ru35(QStringLiteral("SavePath")));
    txtBatchCount->setText(ru35(QStringLiteral("BatchCount")));
    txtStoreID->setText(ru35(QStringLiteral("StoreID")));
    // Index 1 is the store system server (RU35 keys) and index 0 the head office host (JVX keys).
    // Each password falls back to the DefaultLoginPassword system setting.
    txtPWD[1]->setText(ru35(QStringLiteral("RU35LoginPWD"), defaultPassword));
    txtIP[1]->setText(ru35(QStringLiteral("RU35HostIP")));
    txtPWD[0]->setText(ru35(QStringLiteral("JVXLoginPWD"), defaultPassword));
    txtIP[0]->setText(ru35(QStringLiteral("JVXHostIP")));
    // Products can be downloaded only from a head office with an address.
    cmdLoadMenu->setVisible(!txtIP[0]->text().isEmpty());

    const auto ve3 = [](const QString& section, const QString& key, const QString& defaultValue = {}) {
        return platform::Settings::get(QStringLiteral("VE3"), section, key, defaultValue);
    };
    // Only an exact "Y" checks these boxes; chkNoKPTypeB is upper-cased first and defaults to "N".
    chkNotPrintByZero->setChecked(ve3(QStringLiteral("ZOZE"), QStringLiteral("chkNotPrintByZero")) == u"Y");
    chkTimeNoTotal->setChecked(ve3(QStringLiteral("ZOZE"), QStringLiteral("chkTimeNoTotal")) == u"Y");

    const QDate today = QDate::currentDate();
    // A new order is for tomorrow; the production and query dates are today.
    txtOrderDate->setText(today.addDays(1).toString(DateFormat));
    txtProdDate->setText(today.toString(DateFormat));
    txtQryDate->setText(today.toString(DateFormat));
    lblHead[2]->setText(today.toString(DateFormat));

    chkNoKPTypeB->setChecked(
        ve3(QStringLiteral("JV0401"), QStringLiteral("chkNoKPTypeB"), QStringLiteral("N")).toUpper() == u"Y");
}

void fmZOZE::tellConnectionFailed(const QString& message)
{
    common::gMsgText = message;
    // The answer is not used: whichever button is pressed, start-up goes on in remote mode.
    common::clerk().sureShowMsg(common::gMsgText, QString(), QStringLiteral("N"), nullptr,
                                QStringLiteral("確定"), QStringLiteral("取消"), false);
}

QList<QWidget*> fmZOZE::storeReadingControls() const
{
    // One list, so that buildAnalysisPage hides exactly the controls that enterInStoreMode shows.
    return {cmdChart, cmdBacktest, spnBacktestDays, cmdBacktestCsv, fgBacktest};
}

void fmZOZE::enterInStoreMode()
{
    cmdSendJVX->show();
    cmdSend->hide();
    cmdSuggest->show();
    for (QWidget* inStore : storeReadingControls())
        inStore->show();
    const InStoreValues store = prepareInStore();
    txtBatchCount->setText(store.batchCount);
    // In the store, the head office block, the save path and the settings button are hidden.
    for (QWidget* hidden : {static_cast<QWidget*>(elaConnectSetting[0]), static_cast<QWidget*>(cmdSelectPath),
                            static_cast<QWidget*>(txtSavePath), static_cast<QWidget*>(cmdSetting)})
        hidden->hide();
    // The head office box shows the FTP server; the order page reads the host address from this
    // box.
    txtIP[0]->setText(store.ftpHostIP);
    // The store code comes from the store and nothing on the page saves it here.
    txtStoreID->setReadOnly(true);
}

void fmZOZE::prepareProdRptGrid()
{
    platform::FlexGrid& grid = fgProdRpt->grid();
    grid.setFormatString(
        QStringLiteral("項目名稱|上期結餘|生產量|轉入量|轉出量|試吃量|下架量|贈送量|銷售量|庫存量|"
                       "庫存金額|盤盈虧|備註說明"));
    // Leaves only the heading rows.
    grid.setRows(grid.fixedRows());
}

// The time periods and the product types come from the store database; remote mode shows
// the type list's heading only.
void fmZOZE::fillAnalysisGrids()
{
    platform::FlexGrid& types = fgType->grid();
    types.setFormatString(QStringLiteral("序號|類別編號|類別|價格標示|價格2標示|價格3標示|備註說明"));
    types.setRows(types.fixedRows());
    // Remote mode returns before the period grid gets its heading, so fg0 stays empty.
    if (!m_dbConnected) {
        elaMsg->setCaption(QStringLiteral("REMOTE"));
        return;
    }
    elaMsg->setCaption(QStringLiteral("店內作業"));
    // The store system server block is hidden in the store, where the database connection is
    // already open.
    elaConnectSetting[1]->hide();

    platform::FlexGrid& periods = fg0->grid();
    periods.setFormatString(QStringLiteral("時段名稱|開始時間|結束時間|備 註"));
    periods.setRows(periods.fixedRows());
    db::basADOFG::FGLoad(
        periods,
        QStringLiteral("SELECT  RptTimeName, TimeB, TimeE , Remark  From RPTTIMESET ORDER BY ListNo"));
    periods.autoSize(0, periods.cols() - 1);

    // Hides the sequence number and the three price captions and the remark, leaving TypeNo and
    // TypeName to choose from.
    for (int col : {0, 3, 4, 5, 6})
        types.setColHidden(col, true);
    types.setSelectionMode(platform::FlexGrid::SelectionMode::ListBox);
    db::basADOFG::LoadFG(types,
                         QStringLiteral("SELECT RNo, TypeNo, TypeName, Price1Cap,  Price2Cap , Price3Cap, "
                                        "Remark From MENUTYPE   ORDER BY TypeNo"));
    types.autoSize(0, types.cols() - 1);
}

SettingsControls fmZOZE::settingsControls() const
{
    SettingsControls page;
    page.txtStoreID = txtStoreID;
    page.txtBatchCount = txtBatchCount;
    page.chkNoKPTypeB = chkNoKPTypeB;
    page.txtIP = txtIP;
    page.txtPWD = txtPWD;
    page.cmdInputPWD = cmdInputPWD;
    page.cmdTest = cmdTest;
    page.cmdTestIP = cmdTestIP;
    page.cmdSelectPath = cmdSelectPath;
    page.txtSavePath = txtSavePath;
    page.cmdPingTest = cmdPingTest;
    page.cmdTestHinet = cmdTestHinet;
    page.cmdSetting = cmdSetting;
    page.chkNotPrintByZero = chkNotPrintByZero;
    page.chkTimeNoTotal = chkTimeNoTotal;
    page.elaMsg = elaMsg;
    return page;
}

HostExchangeControls fmZOZE::hostExchangeControls()
{
    HostExchangeControls exchange;
    exchange.Winsock1 = Winsock1;
    exchange.elaMsg = elaMsg;
    exchange.txtIP = txtIP;
    exchange.txtPWD = txtPWD;
    exchange.txtOrderDate = txtOrderDate;
    exchange.txtStoreID = txtStoreID;
    exchange.txtProdDate = txtProdDate;
    exchange.fgOrder = &fgOrder->grid();
    exchange.fgTemp = &fgTemp->grid();
    exchange.fgProdRpt = &fgProdRpt->grid();
    exchange.cmdLoadMenu = cmdLoadMenu;
    exchange.cmdQryProdRpt = cmdQryProdRpt;
    // Every control that could start another action or change the address, date or store code
    // during an exchange.
    exchange.lockedControls = {txtOrderDate,   fgOrder,        cmdClear,         cmdSuggest,  cmdSaveOrder,
                               cmdSetTime,     cmdCopyOrder,   cmdLoadMenu,      cmdSend,     cmdSendJVX,
                               cmdResend,      cmdQryProdRpt,  txtProdDate,      cmdExit,     txtStoreID,
                               chkNoKPTypeB,   txtIP[0],       txtIP[1],         txtPWD[0],   txtPWD[1],
                               cmdInputPWD[0], cmdInputPWD[1], cmdTest[0],       cmdTest[1],  cmdTestIP[0],
                               cmdTestIP[1],   cmdSelectPath,  txtSavePath,      cmdPingTest, cmdTestHinet,
                               cmdSetting,     chkTimeNoTotal, chkNotPrintByZero};
    exchange.mayReloadCatalogue = [this] {
        // A catalogue reload is allowed only while the date box shows the recalled order and the
        // clerk agrees to drop unsaved entries.
        return m_orderDateBox->showsRecalledDate() &&
               order::mayDropEntries(m_orderPage, QStringLiteral("下載產品"));
    };
    exchange.LoadItem = [this] {
        // A reload that dropped nothing shows no message.
        if (const int dropped = order::reloadCatalogueKeepingQuantities(m_orderPage))
            common::DispElaMsg(
                elaMsg,
                QStringLiteral("產品資料下載完成,%1 項產品已不在產品表,其數量已移除,尚未存檔").arg(dropped));
    };
    // The date box is locked while a send runs: its record is the one of the date on screen.
    exchange.batchDone = [this](int batch, const exchange::BatchOutcome& outcome) {
        // The recorder is built at each call from the date on screen, so the outcome goes to that
        // date's send-status file; the timer then refreshes the status label.
        batchRecorder(sendStatusFile(), &fgOrder->grid())(batch, outcome);
        m_sendStatusTimer->start();
    };
    exchange.answerUnsure = [this](int batch) {
        unsureRecorder(sendStatusFile())(batch);
        m_sendStatusTimer->start();
    };
    return exchange;
}

void fmZOZE::wireOrderPage()
{
    m_orderPage.fgOrder = fgOrder;
    m_orderPage.fgTemp = &fgTemp->grid();
    m_orderPage.fg0 = &fg0->grid();
    m_orderPage.elaMsg = elaMsg;
    m_orderPage.txtOrderDate = txtOrderDate;
    m_orderPage.txtStoreID = txtStoreID;
    m_orderPage.txtSavePath = txtSavePath;
    m_orderPage.txtBatchCount = txtBatchCount;
    m_orderPage.txtHostIP = txtIP[0];
    m_orderPage.chkNoKPTypeB = chkNoKPTypeB;
    m_orderPage.chkCollapsed = chkCollapsed;
    // These lambdas read gVE3 when they are called, so they see the values InitVE3 loads after
    // this window is built.
    m_orderPage.storeParameterID = [] { return fdVE3::gVE3.StoreID; };
    m_orderPage.posID = [] { return fdVE3::gVE3.POSID; };
    m_orderPage.mayLeaveOrder = [this](const QString& orderDate, const QString& action) {
        return mayLeaveOrder(orderDate, action);
    };

    platform::FlexGrid& grid = fgOrder->grid();
    grid.setSelectionMode(platform::FlexGrid::SelectionMode::Free);
    grid.setEditable(platform::FlexGrid::EditMode::Keyboard);
    m_orderGridEvents = new order::OrderGridEvents(m_orderPage, this);
    // Clearing reloads the empty catalogue only after the clerk agrees to lose unsaved entries.
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        common::Trap(QStringLiteral("fmZOZE_cmdClear_Click"), [this] {
            if (order::mayDropEntries(m_orderPage, QStringLiteral("清除畫面")))
                LoadItem();
        });
    });
    connect(cmdSuggest, &QPushButton::clicked, this, [this] {
        // Order actions are ignored while the date box shows a date other than the recalled
        // order's, so they never act on the wrong day.
        if (m_orderDateBox->showsRecalledDate())
            cmdSuggest_Click();
    });
    connect(cmdSetTime, &QPushButton::clicked, this, [this] { order::cmdSetTime_Click(m_orderPage); });
    connect(cmdCopyOrder, &QPushButton::clicked, this, [this] {
        if (m_orderDateBox->showsRecalledDate())
            fillOrder([this] { order::cmdCopyOrder_Click(m_orderPage); });
    });
    connect(cmdSaveOrder, &QPushButton::clicked, this, [this] {
        if (!m_orderDateBox->showsRecalledDate())
            return;
        // After a save the order goes out by the mode's own route: an FTP upload in the store,
        // otherwise the host exchange.
        order::cmdSaveOrder_Click(m_orderPage, cmdSaveOrder, [this] {
            if (m_dbConnected)
                cmdSendJVX_Click();
            else
                cmdSend_Click();
        });
    });
    connect(cmdSend, &QPushButton::clicked, this, &fmZOZE::cmdSend_Click);
    connect(cmdSendJVX, &QPushButton::clicked, this, &fmZOZE::cmdSendJVX_Click);
    // The hooks in order: pending, sendDay, busy (an exchange runs or any modal window is open),
    // status and headOfficeAddress. The resend timer starts as soon as this object is built.
    m_unsentOrders = new UnsentOrders(
        {[this] { return pendingSends(); },
         [this](const order::PendingDay& day, bool quietly) { sendSavedDay(day, quietly); },
         [this] { return m_hostExchange->exchangeRunning() || QApplication::activeModalWidget() != nullptr; },
         [this](const QString& message) { common::DispElaMsg(elaMsg, message); },
         [this] { return headOfficeAddress(); }},
        this);
    connect(cmdResend, &QPushButton::clicked, this, [this] {
        if (m_orderDateBox->showsRecalledDate())
            m_unsentOrders->resendAll();
    });
    connect(cmdPrintA, &QPushButton::clicked, this, [this] {
        if (orderOnScreenMay(QStringLiteral("列印")))
            reports::cmdPrintA_Click(orderSheetInput(), fdVE3::gVE3.LogoFile);
    });
    connect(cmdPrintTM, &QPushButton::clicked, this, [this] {
        if (orderOnScreenMay(QStringLiteral("列印")))
            reports::cmdPrintTM_Click(orderSheetInput(), fgTemp->grid());
    });
    // Built after the lambdas above that use it, which is harmless because they run only on later
    // clicks.
    m_orderDateBox = new order::OrderDateBox(m_orderPage, this);
    wireOrderPageAids();

    // Zero interval and single shot: any number of grid signals within one turn of the event loop
    // lead to a single showSendStatus, since starting a running timer restarts it.
    m_sendStatusTimer = new QTimer(this);
    m_sendStatusTimer->setSingleShot(true);
    m_sendStatusTimer->setInterval(0);
    connect(m_sendStatusTimer, &QTimer::timeout, this, &fmZOZE::showSendStatus);
    // A recall, a copy, an edit or a cleared page: each may change where a batch stands. The
    // timer itself receives them, because the grid still signals while the window is torn down.
    const auto lookAgain = qOverload<>(&QTimer::start);
    connect(&grid, &QAbstractItemModel::dataChanged, m_sendStatusTimer, lookAgain);
    connect(&grid, &QAbstractItemModel::modelReset, m_sendStatusTimer, lookAgain);
    connect(&grid, &QAbstractItemModel::rowsInserted, m_sendStatusTimer, lookAgain);
    connect(&grid, &QAbstractItemModel::rowsRemoved, m_sendStatusTimer, lookAgain);
    connect(txtStoreID, &QLineEdit::editingFinished, m_sendStatusTimer, lookAgain);
}

void fmZOZE::wireOrderPageAids()
{
    m_orderPageAids =
        new order::OrderPageAids(m_orderPage, *m_orderDateBox, tabPage->widget(0), txtFind, this);
}

void fmZOZE::fillOrder(const std::function<void()>& action)
{
    m_orderPageAids->fill(action);
}

QString fmZOZE::orderFileOf(const QString& orderDate) const
{
    const QString date = orderDate.trimmed();
    const QString storeCode = txtStoreID->text().trimmed();
    // No order file is named for a date that does not parse, an empty store code, or a store code
    // with a fault.
    if (!db::basADODB::readAsDate(date).isValid() || storeCode.isEmpty() ||
        !order::storeCodeFault(storeCode).isEmpty())
        return QString();
    return order::orderFilePath(m_orderPage, date, storeCode);
}

QString fmZOZE::sendStatusFile() const
{
    const QString orderFile = orderFileOf(txtOrderDate->text());
    return orderFile.isEmpty() ? QString() : order::sendStatusPath(orderFile);
}

void fmZOZE::showSendStatus()
{
    const QString path = sendStatusFile();
    // An order file that cannot be named clears the label.
    lblSendStatus->setText(
        path.isEmpty() ? QString()
                       : order::sendStatusLines(order::readSendStatus(path), fgOrder->grid()).join(u'\n'));
}

// The upload sends what the posting wrote, which is the day's order file, not the grid's
// entries since.
void fmZOZE::recordUpload(const QString& orderDate, const exchange::PoFileOutcome& outcome)
{
    common::Trap(QStringLiteral("fmZOZE_recordUpload"), [&] {
        const int batch = order::batchOfOrderNumber(outcome.orderNo);
        platform::FlexGrid saved;
        const QString orderFile = orderFileOf(orderDate);
        // The saved file is used only when it loads and still has the uploaded batch; otherwise
        // the grid on screen stands in for it.
        const bool fromFile = saved.loadGrid(orderFile) && batch <= order::batchCount(saved);
        using Outcome = order::BatchSendRecord::Outcome;
        // The upload's path goes into the record alongside the uploaded or failed outcome.
        if (!order::recordBatchSend(order::sendStatusPath(orderFile), batch,
                                    order::sentRecord(outcome.uploaded ? Outcome::Uploaded : Outcome::Failed,
                                                      outcome.failure, fromFile ? saved : fgOrder->grid(),
                                                      batch, outcome.path)))
            common::WriteLog(u"無法記錄批次傳送結果:" + order::sendStatusPath(orderFile));
        m_sendStatusTimer->start();
    });
}

reports::OrderSheetInput fmZOZE::orderSheetInput() const
{
    // The print input is read fresh at each print, so it follows the checkboxes as they are at the
    // moment of printing.
    return {
        &fgOrder->grid(),     &fgType->grid(),   chkPrintSelect->isChecked(), chkNotPrintByZero->isChecked(),
        txtOrderDate->text(), txtStoreID->text()};
}

void fmZOZE::wireAnalysisPage()
{
    m_analysisPage.mainWindow = this;
    m_analysisPage.elaMsg = elaMsg;
    m_analysisPage.txtQryDate = txtQryDate;
    m_analysisPage.txtStoreID = txtStoreID;
    m_analysisPage.fg0 = &fg0->grid();
    m_analysisPage.fgType = &fgType->grid();
    m_analysisPage.chkTimeNoTotal = chkTimeNoTotal;
    m_analysisPage.chkPrintSkip0 = chkPrintSkip0;
    m_analysisPage.chkPrintSelect = chkPrintSelect;
    m_analysisPage.spnBacktestDays = spnBacktestDays;
    m_analysisPage.fgBacktest = &fgBacktest->grid();
    m_analysisPage.fgOrder = &fgOrder->grid();
    connect(cmdPrintRptF, &QPushButton::clicked, this,
            [this] { reports::cmdPrintRptF_Click(m_analysisPage); });
    // The chart and the CSV use the result of the last back-test, kept in m_backtest.
    connect(cmdChart, &QPushButton::clicked, this,
            [this] { reports::cmdChart_Click(m_analysisPage, m_backtest); });
    connect(cmdBacktest, &QPushButton::clicked, this,
            [this] { m_backtest = reports::cmdBacktest_Click(m_analysisPage); });
    connect(cmdBacktestCsv, &QPushButton::clicked, this,
            [this] { reports::cmdBacktestCsv_Click(m_analysisPage, m_backtest); });
    m_queryDateBox = new reports::QueryDateBox(txtQryDate, this);
}

// Batch n is headed with its production time when the store database has one, else with n. A
// count beyond any store's lays out no batch columns rather than exhaust the memory.
void fmZOZE::layOutOrderGrid()
{
    const std::optional<int> count = order::readBatchCount(txtBatchCount->text());
    const int batches = count.value_or(0);
    m_orderPage.batches = batches;
    // A count too large gives 0 batches, which m_orderPage also keeps.
    order::layOutOrderGrid(fgOrder->grid(), batches,
                           [this](int n) { return batchHeading(m_dbConnected, n); });
}

void fmZOZE::readStoreIDParameter()
{
    // The persisted store code stays when the store database has no StoreID.
    if (const std::optional<QString> storeID = storeIDParameter())
        txtStoreID->setText(*storeID);
}

void fmZOZE::LoadItem()
{
    order::LoadItem(m_orderPage);
}

bool fmZOZE::LoadOrder(const QString& orderDate, const QString& storeCode)
{
    return order::LoadOrder(m_orderPage, orderDate, storeCode);
}

bool fmZOZE::LoadOrderFromDB(const QString& orderDate)
{
    return order::LoadOrderFromDB(m_orderPage, orderDate);
}

bool fmZOZE::ConnectHost(int index)
{
    return m_hostExchange->ConnectHost(index);
}

bool fmZOZE::orderOnScreenMay(const QString& action)
{
    // A date box away from the recalled order refuses silently; a refusal from the order page is
    // shown in the status line.
    if (!m_orderDateBox->showsRecalledDate())
        return false;
    const QString refusal = order::unreadRefusal(m_orderPage, action);
    if (refusal.isEmpty())
        return true;
    common::DispElaMsg(elaMsg, refusal);
    return false;
}

void fmZOZE::cmdSend_Click()
{
    if (!orderOnScreenMay(QStringLiteral("傳送")))
        return;
    // The withdrawal question comes before the batch choice, so the clerk hears about batches head
    // office still holds before anything else goes.
    if (const QString path = sendStatusFile(); !path.isEmpty())
        askAboutWithdrawals(path, fgOrder->grid());
    // No value means the clerk declined, and nothing is sent. An empty list is what both "全部重送"
    // and the no-answered-batches case return.
    if (const std::optional<QList<int>> batches = batchesForSend())
        m_hostExchange->cmdSend_Click(*batches);
}

// Head office keeps the last order of a batch; one it has answered and that has not changed
// since need not go again, but the clerk may still send it.
std::optional<QList<int>> fmZOZE::batchesForSend()
{
    const QString path = sendStatusFile();
    // Without a send-status file no batch can be known as answered.
    if (path.isEmpty())
        return QList<int>();
    const platform::FlexGrid& grid = fgOrder->grid();
    const order::SendStatus status = order::readSendStatus(path);
    QList<int> answered;
    for (int batch = 1; batch <= order::batchCount(grid); ++batch) {
        if (order::batchState(status, grid, batch) == order::BatchState::Answered)
            answered << batch;
    }
    if (answered.isEmpty())
        return QList<int>();
    const QList<int> needed = order::batchesToSend(status, grid);
    const QString known = u"總部已收到且傳送後未修改: " + batchNames(answered) + u"\r\n";
    // Both buttons are a send: a question closed without one sends nothing.
    const std::optional<bool> onlyNeeded =
        needed.isEmpty()
            ? common::clerk().sureChoose(known + u"沒有其他批次需要傳送", QStringLiteral("訊息視窗"),
                                         QStringLiteral("不傳送"), QStringLiteral("全部重送"))
            : common::clerk().sureChoose(
                  known + u"只傳送未傳送、失敗或已修改的批次: " + batchNames(needed) + u" ?",
                  QStringLiteral("訊息視窗"), QStringLiteral("只傳送這些"), QStringLiteral("全部重送"));
    if (!onlyNeeded) {
        common::DispElaMsg(elaMsg, QStringLiteral("未傳送"));
        return std::nullopt;
    }
    if (!*onlyNeeded)
        return QList<int>();
    if (needed.isEmpty()) {
        common::DispElaMsg(elaMsg, QStringLiteral("沒有需要傳送的批次"));
        return std::nullopt;
    }
    return needed;
}

void fmZOZE::cmdSendJVX_Click()
{
    if (!orderOnScreenMay(QStringLiteral("傳送")))
        return;
    if (const QString path = sendStatusFile(); !path.isEmpty())
        askAboutWithdrawals(path, fgOrder->grid());
    sendJVX(txtOrderDate->text(), false);
}

void fmZOZE::sendJVX(const QString& orderDate, bool quietly)
{
    // The exchange lock and the disabled window last until the upload returns; the scope guard
    // re-enables the window on every way out.
    const HostExchange::ExchangeLock lock(*m_hostExchange);
    setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { setEnabled(true); });
    exchange::SendJVXPage page;
    page.orderDate = orderDate;
    page.savePath = txtSavePath->text();
    page.menuTitle = m_menuTitle;
    page.quiet = quietly;
    page.showStatus = [this](const QString& message) { common::DispElaMsg(elaMsg, message); };
    // The upload blocks the thread; the status line is painted before each file goes up.
    page.showProgress = [this](const QString& message) {
        elaMsg->setCaption(message);
        elaMsg->repaint();
    };
    // The date is captured, so a quiet resend of an earlier day records its uploads against that
    // day and not the date on screen.
    page.fileDone = [this, orderDate](const exchange::PoFileOutcome& outcome) {
        recordUpload(orderDate, outcome);
    };
    exchange::cmdSendJVX(page);
}

bool fmZOZE::headOfficeSet() const
{
    // In the store, head office counts as set when an FTP host is configured; remotely, when the
    // head office box has an address.
    return m_dbConnected ? !exchange::readFtpSettings().server.host.isEmpty()
                         : !txtIP[0]->text().trimmed().isEmpty();
}

std::pair<QString, quint16> fmZOZE::headOfficeAddress() const
{
    if (m_dbConnected) {
        const exchange::FtpSettings ftp = exchange::readFtpSettings();
        // A negative port becomes 0, which tryQuietly treats as no address.
        return {ftp.server.host, quint16(std::max(ftp.server.port, 0))};
    }
    QString prefix;
    QString port;
    exchange::basSOCKET::profileFor(exchange::JvxProfile, prefix, port);
    // A port that is not a number, or is over 65535, becomes 0. "70000" gives 0, and no knock is
    // made.
    const uint number = port.trimmed().toUInt();
    return {txtIP[0]->text().trimmed(), quint16(number <= 65535 ? number : 0)};
}

QList<order::PendingDay> fmZOZE::pendingSends() const
{
    const QString storeCode = txtStoreID->text().trimmed();
    // With no head office or no usable store code, nothing counts as pending.
    if (!headOfficeSet() || storeCode.isEmpty() || !order::storeCodeFault(storeCode).isEmpty())
        return {};
    // Today's date and a checked store code pass orderFileOf's checks, so this path's folder is
    // where the store's order files lie.
    const QString someOrder = orderFileOf(QDate::currentDate().toString(DateFormat));
    QList<order::PendingDay> days =
        order::pendingSends(QFileInfo(someOrder).path(), storeCode, QDate::currentDate());
    // The date on screen may have gone by; its order is still the clerk's concern here.
    const QString onScreen = m_orderDateBox->lastRecalled().trimmed();
    // A recalled date that has gone by is put first in the list, which also makes it the first one
    // sent.
    const QDate date = db::basADODB::readAsDate(onScreen).date();
    if (date.isValid() && date < QDate::currentDate()) {
        if (std::optional<order::PendingDay> day = order::pendingDay(orderFileOf(onScreen), date))
            days.prepend(*day);
    }
    return days;
}

// A day is sent as it was saved: the quantities of its order file, never the page's entries.
void fmZOZE::sendSavedDay(const order::PendingDay& day, bool quietly)
{
    const QString orderDate = day.orderDate.toString(DateFormat);
    // In the store a day is uploaded from what the posting wrote for its date, so the order file
    // is not loaded here.
    if (m_dbConnected)
        return sendJVX(orderDate, quietly);
    platform::FlexGrid saved;
    // An order file that cannot be loaded sends nothing for that day.
    if (!saved.loadGrid(day.orderFile))
        return;
    const QString record = order::sendStatusPath(day.orderFile);
    // The recorders write to the day's own send-status file and read the saved grid, so the
    // results attach to that day and not to the order on screen.
    HostExchange::OrderToSend order{
        orderDate, &saved, day.toSend, batchRecorder(record, &saved), unsureRecorder(record), {}};
    if (quietly)
        order.tell = [](const QString& message) {
            // A message's line breaks become " / " so that each one stays a single log line.
            qCWarning(lcHost).noquote()
                << "automatic resend:" << QString(message).replace(u"\r\n"_qs, u" / "_qs);
        };
    m_hostExchange->sendOrder(order);
    m_sendStatusTimer->start();
}

void fmZOZE::cmdSuggest_Click()
{
    elaMsg->setCaption(QString());
    common::Trap(QStringLiteral("fmZOZE_cmdSuggest_Click"), [this] {
        order::SuggestionResult result;
        fillOrder(
            [&] { result = order::fillSuggestions(db::conn(), fgOrder->grid(), txtOrderDate->text()); });
        m_orderPageAids->showSuggestions(result);
        // Filled suggestions mark the page unsaved; this never clears the mark.
        m_orderPage.unsaved = m_orderPage.unsaved || result.filledCells > 0;
        elaMsg->setCaption(order::suggestionStatusText(result));
    });
}

bool fmZOZE::mayEnd()
{
    // Ending lists every pending day, not only the order on screen.
    return mayLeave(order::pendingLines(pendingSends()), QStringLiteral("結束"));
}

// What head office has is what was saved and sent: entries not saved yet are the unsaved
// question's concern.
QStringList fmZOZE::unsentSavedBatches(const QString& orderDate) const
{
    const QString orderFile = orderFileOf(orderDate);
    const QDate date = db::basADODB::readAsDate(orderDate.trimmed()).date();
    // With no head office, no order file name, or no file yet, there are no unsent saved batches.
    if (!headOfficeSet() || orderFile.isEmpty() || !QFileInfo(orderFile).isFile())
        return {};
    const std::optional<order::PendingDay> day = order::pendingDay(orderFile, date);
    return day ? day->lines : QStringList();
}

bool fmZOZE::mayLeaveOrder(const QString& orderDate, const QString& action)
{
    return mayLeave(unsentSavedBatches(orderDate), action);
}

bool fmZOZE::mayLeave(const QStringList& unsent, const QString& action)
{
    // With nothing unsent, only the usual question about unsaved entries remains.
    if (unsent.isEmpty())
        return order::mayDropEntries(m_orderPage, action);
    // When entries are also unsaved, the same window says they will be lost too.
    const QString unsaved = m_orderPage.unsaved ? u"畫面上尚未存檔的數量也會清除\r\n"_qs : QString();
    return common::clerk().sureShowMsg(u"以下批次已存檔, 但總部沒有收到:\r\n" + unsent.join(u"\r\n") +
                                           u"\r\n" + unsaved + u"確定要" + action + u"嗎?",
                                       QStringLiteral("訊息視窗"), QStringLiteral("Y"), nullptr,
                                       QStringLiteral("確定"), QStringLiteral("取消"), false);
}

void fmZOZE::closeEvent(QCloseEvent* event)
{
    // Ending now would leave head office with a batch whose answer nobody sees: the program
    // waits for the exchange to end.
    if (m_hostExchange->exchangeRunning()) {
        // The window stays open and the status line says why, while the exchange goes on.
        common::DispElaMsg(elaMsg, HostExchange::LockText);
        event->ignore();
        return;
    }
    // Closing the window asks the same question as the exit button.
    if (mayEnd())
        event->accept();
    else
        event->ignore();
}

void fmZOZE::PrepareTime()
{
    order::PrepareTime(m_orderPage);
}

} // namespace app
