#include "platform/PrintPreview.h"

#include "platform/PrintDoc.h"
#include "platform/PrintRender.h"

#include <QPainter>
#include <QScrollBar>

namespace platform {

class PrintPreview::PageView : public QWidget {
public:
    explicit PageView(PrintPreview* owner)
        : m_owner(owner)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const PrintDoc* doc = m_owner->document();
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
    m_page = qBound(1, page, qMax(1, count));
    refresh();
}

void PrintPreview::setZoom(int percent)
{
    m_zoom = qMax(1, percent);
    refresh();
}

void PrintPreview::setWholePage(bool whole)
{
    m_wholePage = whole;
    refresh();
}

double PrintPreview::pixelsPerTwip() const
{
    const double width = m_doc ? m_doc->PageWidth() : PrintDoc::A4Width;
    const double height = m_doc ? m_doc->PageHeight() : PrintDoc::A4Height;
    if (m_wholePage) {
        const QSize room = viewport()->size() - QSize(8, 8);
        return qMax(0.01, qMin(room.width() / width, room.height() / height));
    }
    return m_zoom / 100.0 * logicalDpiX() / 1440.0;
}

void PrintPreview::refresh()
{
    const double scale = pixelsPerTwip();
    const double width = m_doc ? m_doc->PageWidth() : PrintDoc::A4Width;
    const double height = m_doc ? m_doc->PageHeight() : PrintDoc::A4Height;
    m_view->resize(qCeil(width * scale), qCeil(height * scale));
    m_view->update();
}

void PrintPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (m_wholePage)
        refresh();
}

} // namespace platform
