/*
 * A preview window made fresh for each report and shown modally. The constructor hooks new pages
 * and the end of the document. ResetPage sets this window's table separators, margins and body
 * font, then empties the buffer. Each new page after the first repeats the heading tables, and the
 * end of the document adds the page marks with the store code.
 */
#include "reports/frmPrintRptF.h"

#include "common/basBase.h"

namespace reports {

namespace {
const QString BodyFont = QStringLiteral("細明體");
} // namespace

frmPrintRptF::frmPrintRptF(QWidget* parent)
    : PreviewWindow(QStringLiteral("frmPrintRptF"), parent)
{
    vsp.setNewPageHook([this](platform::PrintDoc&) { vsp_NewPage(); });
    vsp.setEndDocHook([this](platform::PrintDoc&) { vsp_EndDoc(); });
    Form_Load();
}

void frmPrintRptF::Form_Load()
{
    common::Trap(
        QStringLiteral("Form_Load"),
        [&] {
            setWindowTitle(QStringLiteral("報表預覽畫面"));
            applyPreviewDefaults();
        },
        common::ErrorWriter::Ask);
}

void frmPrintRptF::ResetPage(std::optional<int> columns)
{
    common::Trap(
        formName() + QStringLiteral("_ResetPage"),
        [&] {
            applyPreviewDefaults();
            // These separators differ from frmPrint's, so report text meant for one window splits
            // its cells differently in the other.
            vsp.setTableSeparators(QStringLiteral("|;"));
            vsp.setTableBorder(true);
            vsp.setMarginTop(1200);
            vsp.setMarginBottom(1000);
            vsp.setFontName(BodyFont);
            vsp.setFontSize(10);
            vsp.setFontBold(false);
            vsp.setTextAlign(platform::PrintAlign::Left);
            resetBuffer(columns);
        },
        common::ErrorWriter::Quiet);
}

void frmPrintRptF::vsp_NewPage()
{
    // Page 1 gets its headings from the report itself.
    if (vsp.PageCount() < 2)
        return;
    vsp.addTable(fvFmtH1, QString(), fvHead1, platform::NoShade, platform::ShadeYellow);
    // The second heading line is optional and is added only when set.
    if (!fvHead2.isEmpty())
        vsp.addTable(fvFmtH2, QString(), fvHead2, platform::NoShade, platform::ShadeYellow);
}

void frmPrintRptF::vsp_EndDoc()
{
    common::Trap(QStringLiteral("frmPrintRptF_vsp_EndDoc"),
                 [&] { drawPageMarks(QStringLiteral("分店別:") + fvStoreID, BodyFont); });
}

int frmPrintRptF::exec()
{
    // The document is put on screen before the modal loop starts, since exec returns only when the
    // clerk leaves the window.
    showDocument();
    return PreviewWindow::exec();
}

} // namespace reports
