#pragma once

#include <QScrollArea>

namespace platform {

class PrintDoc;

// Shows one page of a document at a zoom, or the whole page fitted into the view.
class PrintPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit PrintPreview(QWidget* parent = nullptr);

    void setDocument(const PrintDoc* doc);
    const PrintDoc* document() const { return m_doc; }

    // The page on show, from 1; kept within the document's pages.
    int PreviewPage() const { return m_page; }
    void setPreviewPage(int page);

    // How the page is sized: at the zoom, or fitted into the view whole or by its width.
    enum class Fit { Zoom, WholePage, Width };
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    // The zoom in percent of the page's real size; setting it leaves any fitting.
    int Zoom() const { return m_zoom; }
    void setZoom(int percent);
    bool wholePage() const { return m_fit == Fit::WholePage; }
    void setWholePage(bool whole);

    // The page drawn in pixels, for the clerk at any fit.
    QSize pageSize() const;

    // Pages or zoom changed outside: lay the page out again.
    void refresh();

Q_SIGNALS:
    // After every refresh: the page on show and the page count.
    void pageShown(int page, int pageCount);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl+wheel zooms in and out, as in the usual document viewers.
    void wheelEvent(QWheelEvent* event) override;

private:
    class PageView;
    double pixelsPerTwip() const;

    const PrintDoc* m_doc = nullptr;
    PageView* m_view;
    int m_page = 1;
    int m_zoom = 100;
    Fit m_fit = Fit::Zoom;
};

} // namespace platform
