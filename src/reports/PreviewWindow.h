#pragma once

#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"

#include <QDialog>
#include <optional>

class QFrame;
class QLabel;
class QPrinter;
class QPushButton;

namespace platform {
class PrintPreview;
}

namespace reports {

// What the three preview windows share: the document `vsp` on show in the preview area, the
// tool bar with the page and print commands, the table buffer `fgList` and its CSV save.
// Callers build the document in `vsp` (StartDoc … EndDoc) and then show the window.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // The report title, and the suggested name of a saved file.
    QString fvHeader;
    // The name a saved file is offered under, without its extension; fvHeader when empty.
    QString fvFileName;

    // The document; the preview follows it once it has ended.
    platform::PrintDoc vsp;
    // The table buffer: one row per AddFGLine.
    platform::FlexGrid fgList;

    // The tool bar's commands, as a click on each button runs them.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdPrint_Click();
    void cmdPrintPage_Click();
    void cmdSetupPrinter_Click();
    void cmdSaveDoc_Click();
    void cmdSavePdf_Click();
    void cmdExit_Click();
    // A click on the tool-bar strip: whole page ↔ 80 %.
    void toggleZoom();
    // Says where a save wrote its file.
    static void tellSaved(const QString& path);
    // Where a file the clerk saves is offered: the clerk's own documents folder, never the
    // program folder that every user of the workstation shares.
    static QString inDocumentsFolder(const QString& fileName);

    // Appends one table line to the buffer, split at the document's cell separator; a
    // trailing row separator is dropped.
    void AddFGLine(const QString& line);
    // The same with the line's cells at hand, none of them holding a separator.
    void AddFGCells(const QStringList& cells);

    int PreviewPage() const;
    // Where a save is offered: the clerk's documents folder, under fvFileName.
    QString suggestedPath(const QString& extension) const;
    platform::PrintPreview* preview() const { return m_preview; }
    // The name the window's procedures log with ("frmPrint", "frmPrintRptF" …).
    QString formName() const { return objectName(); }

    // The printer a print goes to: Device() when set, else the default printer. When the
    // named printer is not installed (or no printer is) the clerk is told and may choose one
    // in the print dialog. False when there is nowhere to print.
    bool choosePrinter(QPrinter& printer);

protected:
    PreviewWindow(const QString& name, QWidget* parent = nullptr);

    // Preview on page 1 at 80 %, whole page on show.
    void applyPreviewDefaults();
    // Buffer columns and the save button after ResetPage; see frmPrint::ResetPage.
    void resetBuffer(std::optional<int> columns);
    // Shows the document as it now stands, from page 1.
    void showDocument();
    // On every finished page: the print time right-aligned above the top margin and, on the
    // footer line, `footerLeft` at the left and the page over the page count at the right, in
    // `fontName` 8 pt bold.
    void drawPageMarks(const QString& footerLeft, const QString& fontName);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QFrame* vsFrame;
    QPushButton* cmdSetupPrinter;
    QPushButton* cmdFirst;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdLast;
    QLabel* lblPage; // the page on show over the page count
    QPushButton* cmdZoomPage;
    QPushButton* cmdZoomWidth;
    QPushButton* cmdZoom100;
    QPushButton* cmdSaveDoc;
    QPushButton* cmdSavePdf;
    QPushButton* cmdPrintPage;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;

private:
    QPushButton* toolButton(const QString& name, const QString& caption, const QString& tip = {});
    void showPage(int page);
    void printPages(int fromPage, int toPage);

    platform::PrintPreview* m_preview;
};

} // namespace reports
