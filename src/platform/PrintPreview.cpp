/*
 * Shows one page of a PrintDoc in a scroll area: the area holds a single PageView widget sized to
 * the page at the current scale, and that view paints the page through renderPage. Every setter
 * funnels into refresh, which works out pixelsPerTwip from the fit mode, resizes the view,
 * repaints it and emits pageShown. The document is read live through its pointer, so refresh must
 * be called after its pages change.
 */
#include "platform/PrintPreview.h"

#include "platform/PrintDoc.h"
#include "platform/PrintRender.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace platform {

class PrintPreview::PageView : public QWidget {
public:
    explicit PageView(PrintPreview* owner)
        : m_owner(owner)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // White goes down first, so a missing or empty document still shows a blank page.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const PrintDoc* doc = m_owner->document();
        // The page is drawn only when there is one, since pages are numbered from 1.
        if (doc && doc->PageCount() > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            renderPage(painter, *doc, m_owner->PreviewPage(), m_owner->pixelsPerTwip());
        }
    }

private:
    PrintPreview* m_owner;
};

PrintPreview::PrintPreview(QWidget* parent)
    : QScrollArea(parent)
    , m_view(new PageView(this))
{
    setWidget(m_view);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

void PrintPreview::setDocument(const PrintDoc* doc)
{
    m_doc = doc;
    refresh();
}

void PrintPreview::setPreviewPage(int page)
{
    const int count = m_doc ? m_doc->PageCount() : 0;
    // With no document or no pages the upper bound is still 1: a count of 0 always gives page 1.
    m_page = qBound(1, page, qMax(1, count));
    refresh();
}

void PrintPreview::setFit(Fit fit)
{
    m_fit = fit;
    refresh();
}

void PrintPreview::setZoom(int percent)
{
    // Zoom is held to 10–400 %, and setting it always switches to Fit::Zoom, which refreshes.
    m_zoom = qBound(10, percent, 400);
    setFit(Fit::Zoom);
}

void PrintPreview::setWholePage(bool whole)
{
    setFit(whole ? Fit::WholePage : Fit::Zoom);
}

double PrintPreview::pixelsPerTwip() const
{
    const double width = m_doc ? m_doc->PageWidth() : PrintDoc::A4Width;
    const double height = m_doc ? m_doc->PageHeight() : PrintDoc::A4Height;
    const QSize room = viewport()->size() - QSize(8, 8); // the page's edges
    // A page fitted by its width is taller than the view: room for the scroll bar it brings.
    const int scrollBar = verticalScrollBar()->isVisible() ? 0 : verticalScrollBar()->sizeHint().width();
    switch (m_fit) {
    case Fit::WholePage:
        // The smaller ratio makes both width and height fit; the 0.01 floor keeps the scale
        // positive when the viewport is smaller than its 8-pixel allowance.
        return qMax(0.01, qMin(room.width() / width, room.height() / height));
    case Fit::Width:
        return qMax(0.01, (room.width() - scrollBar) / width);
    case Fit::Zoom:
        break;
    }
    // At 100 % the page has its real size: at 96 logical DPI that is 96/1440 pixels per twip, so
    // A4's 11906 twips show about 794 pixels wide.
    return m_zoom / 100.0 * logicalDpiX() / 1440.0;
}

QSize PrintPreview::pageSize() const
{
    return m_view->size();
}

void PrintPreview::refresh()
{
    const double scale = pixelsPerTwip();
    const double width = m_doc ? m_doc->PageWidth() : PrintDoc::A4Width;
    const double height = m_doc ? m_doc->PageHeight() : PrintDoc::A4Height;
    // qCeil rounds up, so the widget never falls short of the scaled page by a fraction of a
    // pixel.
    m_view->resize(qCeil(width * scale), qCeil(height * scale));
    m_view->update();
    Q_EMIT pageShown(m_page, m_doc ? m_doc->PageCount() : 0);
}

void PrintPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Only the fitted modes depend on the viewport; at a fixed zoom the page keeps its size when
    // the window changes.
    if (m_fit != Fit::Zoom)
        refresh();
}

void PrintPreview::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // From whatever size the page has now, one notch is 10 % of its real size.
    const int shown = qRound(pixelsPerTwip() * 1440.0 / logicalDpiX() * 100);
    // A standard wheel notch is 120 units; smaller deltas from fine-grained devices give 0 steps
    // and are ignored.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setZoom(shown - shown % 10 + 10 * steps);
    // Accepted even without a step, so Ctrl+wheel never scrolls the page.
    event->accept();
}

} // namespace platform
