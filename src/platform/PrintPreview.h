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

    int Zoom() const { return m_zoom; }
    void setZoom(int percent);
    bool wholePage() const { return m_wholePage; }
    void setWholePage(bool whole);

    // Pages or zoom changed outside: lay the page out again.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PageView;
    double pixelsPerTwip() const;

    const PrintDoc* m_doc = nullptr;
    PageView* m_view;
    int m_page = 1;
    int m_zoom = 100;
    bool m_wholePage = false;
};

} // namespace platform
