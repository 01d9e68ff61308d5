#pragma once

#include "reports/PreviewWindow.h"

namespace reports {

// The analysis preview: a fresh window per report, shown modally (exec()). Every page after
// the first begins with the heading lines fvHead1 and fvHead2 in their formats, shaded yellow,
// so that each page names its columns; every page carries the print time, the store code and
// its page number.
class frmPrintRptF : public PreviewWindow {
    Q_OBJECT
public:
    explicit frmPrintRptF(QWidget* parent = nullptr);

    QString fvFmtH1;
    QString fvHead1;
    QString fvFmtH2;
    QString fvHead2;
    QString fvStoreID; // the store code in the page footer

    // As frmPrint::ResetPage, with this window's page defaults.
    void ResetPage(std::optional<int> columns = {});

    // After EndDoc: shows the document and waits until the clerk leaves the window.
    int exec() override;

private:
    void Form_Load();
    void vsp_NewPage();
    void vsp_EndDoc();
};

} // namespace reports
