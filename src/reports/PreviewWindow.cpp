/*
 * Builds the dialog every preview window derives from: a navy tool-bar strip of page, zoom, save
 * and print buttons above a PrintPreview that shows the document vsp. A caller fills vsp and, for
 * a CSV save, the table buffer fgList through AddFGLine or AddFGCells, then calls showDocument.
 * The page label follows the preview's pageShown signal. Prints go through choosePrinter and
 * platform::printDocument, and saves go to a path that suggestedPath offers in the clerk's
 * documents folder. Each command runs its work inside common::Trap under a procedure name, and a
 * failure leaves the work as RuntimeError 482 for the printer or 75 for a file.
 */
#include "reports/PreviewWindow.h"

#include "common/ClerkWindows.h"
#include "common/basBase.h"
#include "platform/PrintPreview.h"
#include "platform/PrintRender.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace reports {

using common::ErrorWriter;
using common::Trap;

namespace {

// The zoom applyPreviewDefaults sets before it switches whole-page view on.
constexpr int ZoomPercent = 80;

// Puts the button and the pointer back however the print ends.
class PrintingGuard {
public:
    // Disables the button and shows the wait cursor for as long as the guard lives; because the
    // destructor undoes both, a print that throws still leaves the button usable and the pointer
    // normal.
    explicit PrintingGuard(QWidget* button)
        : m_button(button)
    {
        m_button->setEnabled(false);
        platform::ui::setWaitCursor();
    }
    ~PrintingGuard()
    {
        m_button->setEnabled(true);
        platform::ui::restoreCursor();
    }
    // Not copyable: a copy would enable the button and restore the cursor a second time.
    PrintingGuard(const PrintingGuard&) = delete;
    PrintingGuard& operator=(const PrintingGuard&) = delete;

private:
    // Not owned: it is the window's button, which outlives a guard made inside its click handler.
    QWidget* m_button;
};

// The system's general date format: the date, and the time when there is one.
QString generalDateTime(const QDateTime& moment)
{
    // With AP in the format, hh is a 12-hour count, so a 14:05:09 moment reads 下午 02:05:09 once
    // the AM/PM marker is swapped for its Chinese word.
    return moment.toString(QStringLiteral("yyyy/M/d AP hh:mm:ss"))
        .replace(QStringLiteral("AM"), QStringLiteral("上午"))
        .replace(QStringLiteral("PM"), QStringLiteral("下午"));
}

} // namespace

PreviewWindow::PreviewWindow(const QString& name, QWidget* parent)
    : QDialog(parent)
{
    // The object name doubles as the style-sheet selector below and, through formName(), as the
    // prefix of Trap's procedure names.
    setObjectName(name);
    fgList.setParent(this);
    // Only this window is navy: a bare type selector would reach the save and print dialogs
    // opened over it too, and leave their black texts on navy.
    setStyleSheet(u"QDialog#" + name + u" { background: rgb(0,0,128); }");

    vsFrame = new QFrame(this);
    vsFrame->setObjectName(QStringLiteral("vsFrame"));
    // 600 twips tall; the event filter lets a press on the strip's bare background call
    // toggleZoom.
    vsFrame->setFixedHeight(platform::twipsToPixels(600));
    vsFrame->installEventFilter(this);
    auto* bar = new QHBoxLayout(vsFrame);
    bar->setContentsMargins(4, 2, 4, 2);

    cmdSetupPrinter = toolButton(QStringLiteral("cmdSetupPrinter"), QStringLiteral("指定印表機"));
    // The four page buttons carry only an icon, so their names live in the tooltips.
    cmdFirst = toolButton(QStringLiteral("cmdFirst"), {}, QStringLiteral("第一頁"));
    cmdFirst->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    cmdPrevious = toolButton(QStringLiteral("cmdPrevious"), {}, QStringLiteral("上一頁"));
    cmdPrevious->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    cmdNext = toolButton(QStringLiteral("cmdNext"), {}, QStringLiteral("下一頁"));
    cmdNext->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    cmdLast = toolButton(QStringLiteral("cmdLast"), {}, QStringLiteral("最後一頁"));
    cmdLast->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    lblPage = new QLabel(vsFrame);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setStyleSheet(QStringLiteral("color: white;"));
    lblPage->setMinimumWidth(platform::twipsToPixels(900));
    lblPage->setAlignment(Qt::AlignCenter);
    cmdZoomPage = toolButton(QStringLiteral("cmdZoomPage"), QStringLiteral("整頁"));
    cmdZoomWidth = toolButton(QStringLiteral("cmdZoomWidth"), QStringLiteral("頁寬"));
    cmdZoom100 = toolButton(QStringLiteral("cmdZoom100"), QStringLiteral("100%"));
    cmdSaveDoc = toolButton(QStringLiteral("cmdSaveDoc"), QStringLiteral("存檔"));
    // Hidden until resetBuffer is given a column count, since only then is fgList meant to hold a
    // table to save.
    cmdSaveDoc->hide();
    cmdSavePdf = toolButton(QStringLiteral("cmdSavePdf"), QStringLiteral("存成PDF"));
    cmdPrintPage = toolButton(QStringLiteral("cmdPrintPage"), QStringLiteral("列印本頁"));
    cmdPrint = toolButton(QStringLiteral("cmdPrint"), QStringLiteral("&P 列印"));
    cmdExit = toolButton(QStringLiteral("cmdExit"), QStringLiteral("離開"));
    // The list order is the order on the bar, and the stretch keeps every control packed to the
    // left.
    for (QWidget* control : std::initializer_list<QWidget*>{
             cmdSetupPrinter, cmdFirst, cmdPrevious, cmdNext, cmdLast, lblPage, cmdZoomPage, cmdZoomWidth,
             cmdZoom100, cmdSaveDoc, cmdSavePdf, cmdPrintPage, cmdPrint, cmdExit})
        bar->addWidget(control);
    bar->addStretch();

    connect(cmdSetupPrinter, &QPushButton::clicked, this, &PreviewWindow::cmdSetupPrinter_Click);
    connect(cmdFirst, &QPushButton::clicked, this, &PreviewWindow::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &PreviewWindow::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &PreviewWindow::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &PreviewWindow::cmdLast_Click);
    // The three zoom buttons act on the preview directly and run outside Trap, unlike the other
    // commands.
    connect(cmdZoomPage, &QPushButton::clicked, this,
            [this] { m_preview->setFit(platform::PrintPreview::Fit::WholePage); });
    connect(cmdZoomWidth, &QPushButton::clicked, this,
            [this] { m_preview->setFit(platform::PrintPreview::Fit::Width); });
    connect(cmdZoom100, &QPushButton::clicked, this, [this] { m_preview->setZoom(100); });
    connect(cmdSaveDoc, &QPushButton::clicked, this, &PreviewWindow::cmdSaveDoc_Click);
    connect(cmdSavePdf, &QPushButton::clicked, this, &PreviewWindow::cmdSavePdf_Click);
    connect(cmdPrintPage, &QPushButton::clicked, this, &PreviewWindow::cmdPrintPage_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &PreviewWindow::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &PreviewWindow::cmdExit_Click);

    auto* elaMin = new QWidget(this);
    elaMin->setObjectName(QStringLiteral("elaMin"));
    auto* area = new QVBoxLayout(elaMin);
    area->setContentsMargins(0, 0, 0, 0);
    m_preview = new platform::PrintPreview(elaMin);
    m_preview->setObjectName(QStringLiteral("vsp"));
    // The label reads page over count, e.g. 2 / 5, and is blank while the document has no pages.
    connect(m_preview, &platform::PrintPreview::pageShown, this, [this](int page, int pageCount) {
        lblPage->setText(pageCount > 0 ? QString::number(page) + u" / " + QString::number(pageCount)
                                       : QString());
    });
    // The preview reads vsp in place, so vsp must live as long as the window, which a member does.
    m_preview->setDocument(&vsp);
    area->addWidget(m_preview);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(vsFrame);
    layout->addWidget(elaMin, 1);
    setWindowState(Qt::WindowMaximized);
}

// With autoDefault off, a focused tool button does not take the Enter key and fire its command.
QPushButton* PreviewWindow::toolButton(const QString& name, const QString& caption, const QString& tip)
{
    auto* button = new QPushButton(caption, vsFrame);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

void PreviewWindow::applyPreviewDefaults()
{
    m_preview->setZoom(ZoomPercent);
    m_preview->setWholePage(true);
    m_preview->setPreviewPage(1);
}

void PreviewWindow::resetBuffer(std::optional<int> columns)
{
    // The separators come from vsp so that AddFGLine splits rows the way the document writes them.
    fgList.setClipSeparators(vsp.TableSeparators());
    // No count means 100 columns and a hidden save button; resetBuffer(5) gives five columns and
    // shows it. Rows and fixed rows are both emptied, so the buffer restarts empty.
    fgList.setCols(columns.value_or(100));
    cmdSaveDoc->setVisible(columns.has_value());
    fgList.setFixedRows(0);
    fgList.setRows(0);
}

void PreviewWindow::drawPageMarks(const QString& footerLeft, const QString& fontName)
{
    // Reads the page count once, so it must run after the document has ended; every page gets the
    // same print time, taken here.
    const int pages = vsp.PageCount();
    const QString printed = QStringLiteral("列印時間: ") + generalDateTime(QDateTime::currentDateTime());
    const platform::PrintFont small{fontName, 8, true};
    const int height = platform::PrintDoc::lineHeight(small);
    const int left = vsp.MarginLeft();
    const int width = vsp.PageWidth() - vsp.MarginLeft() - vsp.MarginRight();
    // The footer ends 150 units below the top of the bottom margin: with page height 16000, bottom
    // margin 1000 and line height 200 it spans 14950 to 15150. The print time sits 300 units above
    // the top margin.
    const QRect footer(left, vsp.PageHeight() - vsp.MarginBottom() + 150 - height, width, height);
    for (int page = 1; page <= pages; ++page) {
        vsp.drawText(page, QRect(left, vsp.MarginTop() - 300, width, height), printed, small,
                     platform::PrintAlign::Right);
        // Both footer texts share one rectangle and differ only in alignment.
        vsp.drawText(page, footer, footerLeft, small, platform::PrintAlign::Left, true);
        vsp.drawText(page, footer,
                     QStringLiteral("頁次:") + QString::number(page) + u'/' + QString::number(pages), small,
                     platform::PrintAlign::Right, true);
    }
}

void PreviewWindow::showDocument()
{
    m_preview->setPreviewPage(1);
    // Page 1 is set first, then refresh redraws the document as it now stands.
    m_preview->refresh();
}

int PreviewWindow::PreviewPage() const
{
    return m_preview->PreviewPage();
}

void PreviewWindow::showPage(int page)
{
    m_preview->setPreviewPage(page);
}

void PreviewWindow::cmdFirst_Click()
{
    Trap(
        QStringLiteral("cmdFirst_Click"), [&] { showPage(1); }, ErrorWriter::Ask);
}

void PreviewWindow::cmdPrevious_Click()
{
    Trap(
        QStringLiteral("cmdPrevious_Click"),
        [&] {
            // No step back from page 1.
            if (PreviewPage() != 1)
                showPage(PreviewPage() - 1);
        },
        ErrorWriter::Ask);
}

void PreviewWindow::cmdNext_Click()
{
    Trap(
        QStringLiteral("cmdNext_Click"),
        [&] {
            // Stops on the last page.
            if (PreviewPage() < vsp.PageCount())
                showPage(PreviewPage() + 1);
        },
        ErrorWriter::Ask);
}

void PreviewWindow::cmdLast_Click()
{
    Trap(
        QStringLiteral("cmdLast_Click"), [&] { showPage(vsp.PageCount()); }, ErrorWriter::Ask);
}

bool PreviewWindow::choosePrinter(QPrinter& printer)
{
    // An empty Device() means the system default printer; a named one must be installed under
    // exactly that name.
    const QString name = vsp.Device();
    const QPrinterInfo info =
        name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    // A null info means the named printer is missing or, with no name, that there is no default
    // printer.
    if (!info.isNull()) {
        printer.setPrinterName(info.printerName());
        return true;
    }
    // Never print on some other printer unasked: the clerk sees why and picks one.
    if (!name.isEmpty())
        common::clerk().msgBox(QStringLiteral("找不到印表機") + name,
                               QString::fromUtf16(common::ProgramTitle), common::MsgIcon::Exclamation,
                               common::MsgButtons::Ok);
    // Whatever the cause, the clerk's print dialog decides: cancelling it returns false and
    // nothing prints.
    return common::clerk().printDialog(printer);
}

void PreviewWindow::printPages(int fromPage, int toPage)
{
    QPrinter printer(QPrinter::HighResolution);
    // A false choosePrinter ends the print quietly; only a failed render is an error, thrown out
    // of the Trap body as 482.
    if (!choosePrinter(printer))
        return;
    if (!platform::printDocument(vsp, printer, fromPage, toPage))
        throw platform::RuntimeError(482, QStringLiteral("Printer error"));
}

void PreviewWindow::cmdPrint_Click()
{
    Trap(
        QStringLiteral("cmdPrint_Click"),
        [&] {
            // The guard lives inside the Trap body, so the button and cursor are back before Trap
            // sees any error.
            PrintingGuard guard(cmdPrint);
            printPages(1, vsp.PageCount());
        },
        ErrorWriter::Ask);
}

void PreviewWindow::cmdPrintPage_Click()
{
    // Prints only the page on show, with that page as both bounds; there is no guard here, so the
    // button stays enabled meanwhile.
    Trap(QStringLiteral("cmdPrintPage_Click"), [&] { printPages(PreviewPage(), PreviewPage()); });
}

void PreviewWindow::cmdSetupPrinter_Click()
{
    Trap(QStringLiteral("cmdSetupPrinter_Click"), [&] {
        // With nothing to print, the dialog does not even open.
        if (vsp.PageCount() == 0)
            return;
        QPrinter printer(QPrinter::HighResolution);
        // The dialog starts on Device() when one is set, and the printer chosen there then takes
        // the whole document.
        if (!vsp.Device().isEmpty())
            printer.setPrinterName(vsp.Device());
        if (!common::clerk().printDialog(printer))
            return;
        if (!platform::printDocument(vsp, printer))
            throw platform::RuntimeError(482, QStringLiteral("Printer error"));
    });
}

void PreviewWindow::cmdSaveDoc_Click()
{
    // The procedure name carries the window's name, so the log tells one window's save from
    // another's.
    Trap(formName() + QStringLiteral("_cmdSaveDoc_Click"), [&] {
        const QString path = common::clerk().saveFileName(
            QString(), QStringLiteral("csv檔案(*.csv);;所有檔案(*)"), suggestedPath(QStringLiteral(".csv")));
        if (path.isEmpty())
            return;
        // The failure text from saveGrid becomes the message of error 75.
        if (const platform::FileWrite saved = fgList.saveGrid(path); !saved.ok())
            throw platform::RuntimeError(75, saved.failure);
        tellSaved(path);
    });
}

void PreviewWindow::cmdSavePdf_Click()
{
    Trap(formName() + QStringLiteral("_cmdSavePdf_Click"), [&] {
        // Unlike the CSV save, the PDF save does nothing for an empty document.
        if (vsp.PageCount() == 0)
            return;
        const QString path = common::clerk().saveFileName(QString(), QStringLiteral("PDF檔案(*.pdf)"),
                                                          suggestedPath(QStringLiteral(".pdf")));
        if (path.isEmpty())
            return;
        if (!platform::saveDocumentPdf(vsp, path))
            throw platform::RuntimeError(75, QStringLiteral("Path/File access error: ") + path);
        tellSaved(path);
    });
}

QString PreviewWindow::suggestedPath(const QString& extension) const
{
    // fvFileName comes first, then fvHeader, then the program name with 報表輸出: with both fields
    // empty, a program named X is offered X報表輸出.pdf in the documents folder.
    const QString name = !fvFileName.isEmpty() ? fvFileName
                         : fvHeader.isEmpty()  ? platform::programName() + QStringLiteral("報表輸出")
                                               : fvHeader;
    return inDocumentsFolder(name + extension);
}

QString PreviewWindow::inDocumentsFolder(const QString& fileName)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(fileName);
}

void PreviewWindow::tellSaved(const QString& path)
{
    // The absolute path with native separators tells the clerk exactly which folder the file went
    // to.
    common::clerk().msgShowMsg(u"已存檔: " + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), 5);
}

void PreviewWindow::cmdExit_Click()
{
    reject();
}

void PreviewWindow::toggleZoom()
{
    // Flips whole-page view; what the view falls back to is the preview's own zoom.
    m_preview->setWholePage(!m_preview->wholePage());
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses delivered to the strip itself toggle the zoom; the base filter's result is
    // passed on, so no event is swallowed.
    if (watched == vsFrame && event->type() == QEvent::MouseButtonPress)
        toggleZoom();
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::AddFGLine(const QString& line)
{
    Trap(formName() + QStringLiteral("_AddFGLine"), [&] {
        // The separators are read on each call, so a line always splits by the document's current
        // ones; at(1) is taken as the row separator, so the string needs at least two characters.
        const QString separators = vsp.TableSeparators();
        fgList.setClipSeparators(separators);
        QString row = line;
        // With cell separator '|' and row separator ';', the line a|b|c; becomes a|b|c and then a
        // row of three cells; only one trailing separator is dropped.
        if (!row.isEmpty() && row.back() == separators.at(1))
            row.chop(1);
        fgList.addItem(row);
    });
}

void PreviewWindow::AddFGCells(const QStringList& cells)
{
    // The cells go in as given, with no splitting and no separator refresh.
    Trap(formName() + QStringLiteral("_AddFGLine"), [&] { fgList.addItem(cells); });
}

} // namespace reports
