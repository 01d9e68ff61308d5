/*
 * Drives the analysis from the report page to the print preview. cmdPrintRptF_Click runs the whole
 * action under Trap and a ReadingGuard, and buildAnalysisReport checks the page into an
 * AnalysisRequest before reading the products. startAnalysisDocument then sets the layout, page
 * orientation, separators and headings, and finishAnalysisDocument writes every body line to both
 * the print document and the window's table buffer. The document has to be started and its
 * separators set before the body goes in, and EndDoc comes only after it. ReadingGuard disables
 * the main window and shows the wait cursor while the report is read, undoing both in its
 * destructor on any exit; QueryDateBox fills the date box from a picker on double-click.
 */
#include "reports/AnalysisReport.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "common/basVS.h"
#include "db/globals.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/Ui.h"
#include "reports/Analysis.h"
#include "reports/frmPrintRptF.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>

namespace reports {

namespace {

const QString Title = QStringLiteral("單品時段產銷分析表");
constexpr int SideMargin = 300;
constexpr int Gap = 200;
// Progress is shown at most about ten times a second.
constexpr int ProgressEveryMs = 100;

// The type numbers of the selected rows of the type list, in row order; none when the box
// is not ticked or the list is empty.
QStringList selectedTypeNumbers(const AnalysisPage& page)
{
    QStringList numbers;
    const platform::FlexGrid& types = *page.fgType;
    // Fixed rows are headings and are skipped; column 1 holds the type number.
    if (!page.chkPrintSelect->isChecked() || types.rows() <= types.fixedRows())
        return numbers;
    for (int row : types.selectedRows())
        if (row >= types.fixedRows())
            numbers << types.textMatrix(row, 1);
    return numbers;
}

QList<TimePeriod> periodsOf(const platform::FlexGrid& fg0)
{
    QList<TimePeriod> periods;
    // Column 0 holds the name and column 1 the start; any later column, such as an end time, is
    // not read.
    for (int row = fg0.fixedRows(); row < fg0.rows(); ++row)
        periods << TimePeriod{fg0.textMatrix(row, 0), fg0.textMatrix(row, 1)};
    return periods;
}

void setUpPage(platform::PrintDoc& doc, int tableWidth)
{
    doc.setOrientation(platform::PrintOrientation::Portrait);
    doc.setMarginLeft(SideMargin);
    doc.setMarginRight(SideMargin);
    // Portrait comes first with the margins set, and the page turns to landscape only when the
    // table is wider than the space between those margins.
    if (tableWidth > doc.PageWidth() - doc.MarginLeft() - doc.MarginRight())
        doc.setOrientation(platform::PrintOrientation::Landscape);
}

void setText(platform::PrintDoc& doc, platform::PrintAlign align, double points, bool bold)
{
    doc.setTextAlign(align);
    doc.setFontSize(points);
    doc.setFontBold(bold);
}

// Title, query date and the two heading lines, on the page and into the buffer.
void addHeadings(frmPrintRptF& window, const AnalysisLayout& layout, const QString& queryDate)
{
    platform::PrintDoc& doc = window.vsp;
    setText(doc, platform::PrintAlign::Center, 14, true);
    doc.addText(Title);
    window.AddFGLine(Title);
    doc.setCurrentY(doc.CurrentY() + Gap);
    setText(doc, platform::PrintAlign::Left, 12, false);
    const QString dateLine = u"查詢日期:" + queryDate;
    doc.addText(dateLine);
    window.AddFGLine(dateLine);
    doc.setCurrentY(doc.CurrentY() + Gap);
    doc.setTextAlign(platform::PrintAlign::Center);
    doc.setFontSize(9);
    doc.addTable(layout.fmtH1, QString(), layout.head1, platform::NoShade, platform::ShadeYellow);
    // The buffer takes its own form of heading 1, with one cell per column, while the page takes
    // the wide period cells.
    window.AddFGLine(layout.bufferHead1);
    doc.addTable(layout.fmtH2, QString(), layout.head2, platform::NoShade, platform::ShadeYellow);
    window.AddFGLine(layout.head2);
}

} // namespace

ReadingGuard::~ReadingGuard()
{
    restorePointer();
    if (m_disabled && m_mainWindow)
        m_mainWindow->setEnabled(true);
}

void ReadingGuard::begin()
{
    // The flags make begin safe to call twice; Qt stacks override cursors, so each one set needs
    // exactly one restore.
    if (m_mainWindow && !m_disabled) {
        m_mainWindow->setEnabled(false);
        m_disabled = true;
    }
    if (!m_hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_hourglass = true;
    }
}

void ReadingGuard::restorePointer()
{
    // Clearing the flag lets the pointer be restored early and the destructor run later without a
    // second restore.
    if (m_hourglass)
        QApplication::restoreOverrideCursor();
    m_hourglass = false;
}

QString pageTypeFilter(const AnalysisPage& page)
{
    return typeFilter(selectedTypeNumbers(page));
}

std::optional<AnalysisRequest> pageRequest(const AnalysisPage& page)
{
    // The date is checked before the periods, and each failure is shown on the page's message
    // panel.
    const QString filter = pageTypeFilter(page);
    const QString queryDate = page.txtQryDate->text();
    if (!isQueryDate(queryDate)) {
        common::DispElaMsg(page.elaMsg, QStringLiteral("日期格式不對"));
        return std::nullopt;
    }
    if (page.fg0->rows() <= page.fg0->fixedRows()) {
        common::DispElaMsg(page.elaMsg, QStringLiteral("沒有設定時段"));
        return std::nullopt;
    }
    AnalysisRequest request;
    request.queryDate = queryDate;
    request.periods = periodsOf(*page.fg0);
    request.typeFilter = filter;
    request.perPeriodRemainder = page.chkTimeNoTotal->isChecked();
    request.skipZeroProduction = page.chkPrintSkip0->isChecked();
    return request;
}

bool buildAnalysisReport(const AnalysisPage& page, frmPrintRptF& window, ReadingGuard& guard)
{
    const std::optional<AnalysisRequest> read = pageRequest(page);
    if (!read)
        return false;
    const AnalysisRequest& request = *read;
    const QString& filter = request.typeFilter;
    // As for the chart: a connection the server dropped since the last read is opened again.
    db::conn().reopenIfLost();

    window.fvStoreID = page.txtStoreID->text().trimmed();
    startAnalysisDocument(window, request);
    // The main window stays enabled until products are found; only the body reading runs under the
    // guard.
    const QList<AnalysisProduct> products = analysisProducts(filter);
    if (products.isEmpty()) {
        common::DispElaMsg(page.elaMsg, QStringLiteral("沒有可以統計的品項"));
        return false;
    }
    common::DispElaMsg(page.elaMsg, QStringLiteral("列印中,請稍待..."));
    guard.begin();
    // The product being read is told a few times a second: told and repainted for every one of
    // thousands, the telling took longer than the reading.
    QElapsedTimer sinceTold;
    sinceTold.start();
    // The timer starts just before, so the first product is shown only after 100 ms have passed.
    finishAnalysisDocument(window, request, products, [&](const QString& itemName) {
        if (sinceTold.elapsed() < ProgressEveryMs)
            return;
        sinceTold.restart();
        page.elaMsg->setCaption(u"查詢品項:" + itemName);
        platform::ui::doEvents();
    });
    common::DispElaMsg(page.elaMsg, QStringLiteral("印表完成"));
    window.vsp.EndDoc();
    return true;
}

void startAnalysisDocument(frmPrintRptF& window, const AnalysisRequest& request)
{
    const AnalysisLayout layout = analysisLayout(request.periods);
    window.fvFmtH1 = layout.fmtH1;
    window.fvHead1 = layout.head1;
    window.fvFmtH2 = layout.fmtH2;
    window.fvHead2 = layout.head2;
    window.ResetPage(layout.bufferColumns);
    setUpPage(window.vsp, layout.tableWidth);
    window.vsp.StartDoc();
    window.vsp.setTableSeparators(QStringLiteral("|;"));
    addHeadings(window, layout, request.queryDate);
}

void finishAnalysisDocument(frmPrintRptF& window, const AnalysisRequest& request,
                            const QList<AnalysisProduct>& products,
                            const std::function<void(const QString&)>& onProduct)
{
    const QString bodyFormat = analysisLayout(request.periods).bodyFormat;
    const QString separators = window.vsp.TableSeparators();
    for (const AnalysisLine& line : withTotals(analysisLines(request, products))) {
        if (line.kind == AnalysisLine::Kind::Product)
            onProduct(line.itemName);
        // The cells go to the page and the buffer as they are, shared by both; a name holding a
        // separator goes as text, so that it splits as the table notation splits it.
        if (line.itemName.contains(separators.at(0)) || line.itemName.contains(separators.at(1))) {
            const QString text = line.text();
            window.vsp.addTable(bodyFormat, QString(), text);
            window.AddFGLine(text);
        } else {
            const QStringList cells = line.cells();
            window.vsp.addTable(bodyFormat, {}, {cells});
            window.AddFGCells(cells);
        }
    }
}

void cmdPrintRptF_Click(const AnalysisPage& page, const std::function<void(frmPrintRptF&)>& show)
{
    common::Trap(QStringLiteral("cmdPrintRptF_Click"), [&] {
        // Declared before the window and so destroyed after it: the main window is enabled again
        // only once the preview is gone.
        ReadingGuard guard(page.mainWindow);
        frmPrintRptF window;
        if (!buildAnalysisReport(page, window, guard))
            return;
        // The clerk works in the preview; only the main window waits.
        guard.restorePointer();
        // A caller can take the filled window through show instead of the modal exec.
        if (show)
            show(window);
        else
            window.exec();
    });
}

QueryDateBox::QueryDateBox(QLineEdit* txtQryDate, QObject* parent)
    : QObject(parent)
    , m_box(txtQryDate)
{
    m_box->installEventFilter(this);
}

bool QueryDateBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonDblClick) {
        QDate picked;
        // The picked day is written as yyyy/MM/dd; returning false lets the box still handle the
        // double-click itself.
        if (common::clerk().pickDate(QVariant(), picked))
            m_box->setText(picked.toString(QStringLiteral("yyyy/MM/dd")));
    }
    return false;
}

} // namespace reports
