#pragma once

#include "reports/PreviewWindow.h"

#include <QSize>

namespace reports {

// The A4 preview: shown without blocking; when the document ends every page gets the page
// header (title, print time, logo) and footer (program number, "頁次:i/n").
class frmPrint : public PreviewWindow {
    Q_OBJECT
public:
    // The one window, loaded on first use with the logo file (the store's LogoFile path).
    static frmPrint& instance(const QString& logoFile = {});

    // The program number printed after "程式編號:".
    QString fvProgID;

    // Page defaults; with a column count the buffer gets that many columns and the save
    // button shows, without one 100 columns and no save button. Empties the buffer.
    void ResetPage(std::optional<int> columns = {});

    // After EndDoc: shows the document without blocking the caller.
    void Show();

    // The logo as loaded: its file and its own size in twips (empty when none).
    QString logoFile() const { return m_logoFile; }
    QSize logoSize() const { return m_logoSize; }

private:
    explicit frmPrint(const QString& logoFile);
    void Form_Load(const QString& logoFile);
    void applyPageDefaults();
    void vsp_EndDoc();

    QString m_logoFile;
    QSize m_logoSize;
};

} // namespace reports
