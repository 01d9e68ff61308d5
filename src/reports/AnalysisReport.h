#pragma once

#include "reports/Analysis.h"

#include <QObject>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace platform {
class ElasticPanel;
class FlexGrid;
} // namespace platform

namespace reports {

class frmPrintRptF;

// What the analysis reads on the report page of the main window, and where it reports.
struct AnalysisPage {
    QWidget* mainWindow = nullptr; // disabled while the report is read and shown
    platform::ElasticPanel* elaMsg = nullptr;
    QLineEdit* txtQryDate = nullptr;
    const QLineEdit* txtStoreID = nullptr;      // the store code printed on every page
    const platform::FlexGrid* fg0 = nullptr;    // the time periods after the heading row
    const platform::FlexGrid* fgType = nullptr; // the type list: column 1 the type number
    QCheckBox* chkTimeNoTotal = nullptr;
    QCheckBox* chkPrintSkip0 = nullptr;
    QCheckBox* chkPrintSelect = nullptr;
    QSpinBox* spnBacktestDays = nullptr;         // the days the back-test goes back
    platform::FlexGrid* fgBacktest = nullptr;    // the back-test's figures
    const platform::FlexGrid* fgOrder = nullptr; // the order grid, whose batch times the back-test tests
};

// The main window disabled and the hourglass pointer shown from begin() on; both undone when
// the guard goes out of scope, so on every way out of the report, failures included.
class ReadingGuard {
public:
    explicit ReadingGuard(QWidget* mainWindow)
        : m_mainWindow(mainWindow)
    {}
    ~ReadingGuard();
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;

    void begin();
    // The pointer back to normal while the window stays disabled (for the modal preview).
    void restorePointer();

private:
    QWidget* m_mainWindow;
    bool m_disabled = false;
    bool m_hourglass = false;
};

// The type filter of the page: the selected types when "只列印選擇類別" is ticked.
QString pageTypeFilter(const AnalysisPage& page);

// The request the page's controls make: the query date, periods, type filter and options. Nothing,
// with the status line's message, when the date is no date or there are no periods.
std::optional<AnalysisRequest> pageRequest(const AnalysisPage& page);

// Builds the analysis report of the page into the fresh `window`, from StartDoc to EndDoc,
// with every table line in its buffer. False when the report stops with a message on the
// status line (no valid query date, no time periods, no products); the document is then
// abandoned. `guard` is begun once the products are being read. Throws RuntimeError when a
// query or the document fails.
bool buildAnalysisReport(const AnalysisPage& page, frmPrintRptF& window, ReadingGuard& guard);

// The two halves of the document, for the report and its benchmark. The first sets the
// window's headings and page, starts the document and adds the title, the query date and the
// heading lines; the second adds the lines of the products (reading their figures), calling
// `onProduct` with each product's name before its line. The caller ends the document.
void startAnalysisDocument(frmPrintRptF& window, const AnalysisRequest& request);
void finishAnalysisDocument(frmPrintRptF& window, const AnalysisRequest& request,
                            const QList<AnalysisProduct>& products,
                            const std::function<void(const QString&)>& onProduct);

// The click of cmdPrintRptF: builds the report and shows it in a fresh frmPrintRptF, modally
// by default (`show` replaces that, for tests). Failures are written as "cmdPrintRptF_Click".
void cmdPrintRptF_Click(const AnalysisPage& page, const std::function<void(frmPrintRptF&)>& show = {});

// The query-date box: a double click picks the day on the calendar.
class QueryDateBox : public QObject {
    Q_OBJECT
public:
    explicit QueryDateBox(QLineEdit* txtQryDate, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
};

} // namespace reports
