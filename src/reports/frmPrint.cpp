/*
 * A single A4 preview window that is not modal. Its constructor hooks the end of each document to
 * vsp_EndDoc, loads the logo and sets the page defaults. ResetPage brings back those defaults and
 * empties the buffer before each report. When the report's EndDoc runs, every page gets the header
 * title and the logo, then the page marks with the program number. Show then displays the document
 * without blocking the caller.
 */
#include "reports/frmPrint.h"

#include "common/basBase.h"

#include <QImage>

namespace reports {

using platform::PrintAlign;
using platform::PrintFont;

namespace {

const QString BodyFont = QStringLiteral("標楷體");

// A picture's own size in twips, from its resolution (96 dpi when it gives none).
QSize twipsSize(const QImage& image)
{
    // Dots per metre times 0.0254 gives dots per inch. For example, 3780 gives 96.012 dpi, so a
    // picture 200 pixels wide is 200*1440/96.012, about 2999.6, rounded to 3000 twips. A picture
    // with no resolution counts as 96 dpi, so 96 pixels make 1440 twips.
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
    return QSize(qRound(image.width() * 1440 / dpiX), qRound(image.height() * 1440 / dpiY));
}

} // namespace

frmPrint& frmPrint::instance(const QString& logoFile)
{
    // The window is built only on the first call, so the logoFile of any later call is ignored.
    static frmPrint* window = new frmPrint(logoFile);
    return *window;
}

frmPrint::frmPrint(const QString& logoFile)
    : PreviewWindow(QStringLiteral("frmPrint"))
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // The hook is set before Form_Load, so every document ended in this window gets its page
    // headers.
    vsp.setEndDocHook([this](platform::PrintDoc&) { vsp_EndDoc(); });
    Form_Load(logoFile);
}

void frmPrint::Form_Load(const QString& logoFile)
{
    common::Trap(QStringLiteral("frmPrint_Form_Load"), [&] {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        // The logo is kept only when the file exists and decodes. Otherwise m_logoFile stays empty
        // and vsp_EndDoc draws no picture.
        if (common::FileExists(logoFile)) {
            const QImage logo(logoFile);
            if (!logo.isNull()) {
                m_logoFile = logoFile;
                m_logoSize = twipsSize(logo);
            }
        }
        applyPageDefaults();
    });
}

void frmPrint::applyPageDefaults()
{
    applyPreviewDefaults();
    vsp.setTableSeparators(QStringLiteral("#;"));
    vsp.setTableBorder(true);
    vsp.setMarginTop(1200);
    vsp.setMarginBottom(1000);
    vsp.setFontName(BodyFont);
    vsp.setFontSize(10);
}

void frmPrint::ResetPage(std::optional<int> columns)
{
    common::Trap(
        formName() + QStringLiteral("_ResetPage"),
        [&] {
            // Each report starts from the same margins and font, whatever the last report changed.
            applyPageDefaults();
            fvFileName.clear();
            vsp.setFontBold(false);
            vsp.setTextAlign(PrintAlign::Left);
            resetBuffer(columns);
        },
        common::ErrorWriter::Quiet);
}

void frmPrint::Show()
{
    showDocument();
    show();
    raise();
    activateWindow();
}

void frmPrint::vsp_EndDoc()
{
    common::Trap(QStringLiteral("frmPrint_vsp_EndDoc"), [&] {
        const int left = vsp.MarginLeft();
        const int width = vsp.PageWidth() - vsp.MarginLeft() - vsp.MarginRight();
        const PrintFont title{BodyFont, 15, true};
        // The title box ends at 700 twips whatever its font's line height. For example, a height
        // of 300 puts its top at 400.
        const int titleHeight = platform::PrintDoc::lineHeight(title);
        // Pages are counted from 1 to PageCount inclusive.
        for (int page = 1; page <= vsp.PageCount(); ++page) {
            // The customer-name texts of the store system are blank here and draw nothing.
            vsp.drawText(page, QRect(left, 700 - titleHeight, width, titleHeight), fvHeader, title,
                         PrintAlign::Center, true);
            if (!m_logoFile.isEmpty())
                vsp.drawPicture(page, QRect(QPoint(800, 500), m_logoSize), m_logoFile);
        }
        drawPageMarks(QStringLiteral("程式編號:") + fvProgID, BodyFont);
    });
}

} // namespace reports
