/*
 * Turns a laid-out PrintDoc into drawing: renderPage scales the painter so one unit is a twip and
 * draws a page's items, text, shaded and bordered cells and pictures, in list order. printDocument
 * drives a QPrinter, a real printer or a PDF file, through a page range with that renderer, and
 * saveDocumentPdf is printDocument on a PDF printer. selectPrinter works the other way round,
 * writing an installed printer's default paper and unreachable margins into the document before
 * layout, so layout and output agree on the paper.
 */
#include "platform/PrintRender.h"

#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtMath>

namespace platform {

namespace {

// A point is 1/72 inch and a twip 1/1440 inch, so there are 20 twips to the point.
constexpr double TwipsPerPoint = 20;
constexpr int OneInch = 1440;

Qt::Alignment horizontal(PrintAlign align)
{
    switch (align) {
    case PrintAlign::Center:
        return Qt::AlignHCenter;
    case PrintAlign::Right:
        return Qt::AlignRight;
    case PrintAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The painter works in twips, so a font's pixel size in twips is its point size times 20.
QFont twipsFont(const PrintFont& font)
{
    QFont qfont = layoutFont(font.name, font.size, font.bold);
    // The pixel size replaces whatever size the font had: 10 pt becomes 200 pixels, which under
    // the painter's twip scale is 10 pt on paper.
    qfont.setPixelSize(qRound(font.size * 20));
    return qfont;
}

// A cell never cuts its text, least of all the sign of a number at its left: a text wider than
// the cell is drawn in a smaller font that fits.
QFont fittedFont(QFont font, const QString& text, int width)
{
    // Measured at the twip pixel size, so both the needed width and the cell width are in twips.
    const qreal needed = QFontMetricsF(font).horizontalAdvance(text);
    if (needed <= width)
        return font;
    // Scaled by width/needed: a 200-pixel font whose text needs 3000 twips in a 1500-twip cell
    // becomes 100 pixels; the int cast rounds down, and qMax keeps at least 1 pixel even when the
    // cell is narrower than its padding.
    font.setPixelSize(qMax(1, int(font.pixelSize() * width / needed)));
    return font;
}

void drawItem(QPainter& painter, const PrintItem& item)
{
    switch (item.kind) {
    case PrintItem::Kind::Picture: {
        // The picture is loaded from its file at every draw; a file that cannot be read draws
        // nothing.
        const QImage image(item.text);
        if (!image.isNull())
            painter.drawImage(item.rect, image);
        return;
    }
    case PrintItem::Kind::Text:
        painter.setFont(twipsFont(item.font));
        painter.drawText(item.rect,
                         horizontal(item.align) | (item.bottomAligned ? Qt::AlignBottom : Qt::AlignTop) |
                             Qt::TextDontClip,
                         item.text);
        return;
    case PrintItem::Kind::Cell: {
        // The fill goes down before the border and the text, so the shade covers neither.
        if (item.shade != NoShade)
            painter.fillRect(item.rect, QColor(QRgb(item.shade)));
        if (item.border)
            painter.drawRect(item.rect);
        // The text is inset by CellPadding on both sides but keeps the cell's full height and is
        // centred vertically in it.
        const QRect inner = item.rect.adjusted(PrintDoc::CellPadding, 0, -PrintDoc::CellPadding, 0);
        painter.setFont(fittedFont(twipsFont(item.font), item.text, inner.width()));
        painter.drawText(inner, horizontal(item.align) | Qt::AlignVCenter | Qt::TextDontClip, item.text);
        return;
    }
    }
}

} // namespace

void renderPage(QPainter& painter, const PrintDoc& doc, int page, double unitsPerTwip)
{
    // save and restore leave the caller's transform and pen as they were, so the next page or
    // other drawing starts from the caller's state.
    painter.save();
    painter.scale(unitsPerTwip, unitsPerTwip);
    QPen pen(Qt::black);
    // 10 pen units under the twip scale make every border half a point wide.
    pen.setWidth(10);
    painter.setPen(pen);
    for (const PrintItem& item : doc.page(page).items)
        drawItem(painter, item);
    painter.restore();
}

bool printDocument(const PrintDoc& doc, QPrinter& printer, int fromPage, int toPage)
{
    // An empty document succeeds without starting the printer, so no page is sent.
    if (doc.PageCount() == 0)
        return true;
    // fromPage below 1 becomes 1, and toPage 0 or past the end becomes the last page: the default
    // 0, 0 prints everything.
    if (fromPage < 1)
        fromPage = 1;
    if (toPage < 1 || toPage > doc.PageCount())
        toPage = doc.PageCount();
    // Full-page mode puts the painter's origin at the paper's corner, where item positions in
    // twips are measured from.
    printer.setFullPage(true);
    printer.setPageOrientation(doc.Orientation() == PrintOrientation::Landscape ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait);
    // A printer refuses a whole layout whose margins lie inside what it cannot reach; the size
    // alone it takes, matched to its own paper of that size.
    printer.setPageSize(QPageSize(QSizeF(doc.PaperSize()) / TwipsPerPoint, QPageSize::Point));
    printer.setDocName(QStringLiteral("zureze"));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Printer resolution is in dots per inch, and an inch holds 1440 twips.
    const double unitsPerTwip = printer.resolution() / 1440.0;
    for (int page = fromPage; page <= toPage; ++page) {
        // A new page is asked for only between pages; the first is already open once the painter
        // has begun.
        if (page > fromPage && !printer.newPage())
            return false;
        renderPage(painter, doc, page, unitsPerTwip);
    }
    return painter.end();
}

void selectPrinter(PrintDoc& doc, const QString& printerName)
{
    doc.setDevice(printerName);
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    // A printer that is not found, or one without a valid default size, gives an invalid QPageSize
    // and the A4 fallback.
    const QPageSize paper = info.isNull() ? QPageSize() : info.defaultPageSize();
    if (!paper.isValid()) {
        doc.setPaperSize(QSize(PrintDoc::A4Width, PrintDoc::A4Height));
        doc.setMarginLeft(OneInch);
        doc.setMarginRight(OneInch);
        doc.setMarginTop(OneInch);
        doc.setMarginBottom(OneInch);
        return;
    }
    // A temporary printer set to that paper in portrait reports the minimum margins; the paper
    // stays in portrait, as PaperSize expects, and the orientation turns it later.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(info.printerName());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(paper);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    // Points times 20 give twips, and qCeil rounds each margin up so nothing is laid out inside
    // the strip the printer cannot reach.
    const QMarginsF unreachable = layout.minimumMargins() * TwipsPerPoint;
    doc.setPaperSize((paper.size(QPageSize::Point) * TwipsPerPoint).toSize());
    doc.setMarginLeft(qCeil(unreachable.left()));
    doc.setMarginRight(qCeil(unreachable.right()));
    doc.setMarginTop(qCeil(unreachable.top()));
    doc.setMarginBottom(qCeil(unreachable.bottom()));
}

bool saveDocumentPdf(const PrintDoc& doc, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return printDocument(doc, printer);
}

} // namespace platform
