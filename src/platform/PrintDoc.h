#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

enum class PrintAlign { Left, Center, Right };
enum class PrintOrientation { Portrait, Landscape };

// Cell shades as 0xRRGGBB; NoShade leaves the cell unfilled.
inline constexpr int NoShade = -1;
inline constexpr int ShadeYellow = 0xFFFF00;

// A font by the family name the layouts give (標楷體, 細明體 …); the renderer maps it to an
// installed CJK font.
struct PrintFont {
    QString name;
    double size = 10;
    bool bold = false;
    bool operator==(const PrintFont&) const = default;
};

// One column of a table format: "<" left, ">" right, "^" centred, then the width in twips.
struct PrintColumn {
    PrintAlign align = PrintAlign::Left;
    int width = 0;
    bool operator==(const PrintColumn&) const = default;
};

// "<2500|>1000;" → the columns. Blanks around a column are ignored; a column without a
// mark is left-aligned; a format without a usable column throws RuntimeError 5.
QList<PrintColumn> parseTableFormat(const QString& format);

// Table text → rows of cells: rows end at `rowSep`, cells split at `colSep`. What follows the
// last row separator is a row only when it holds more than blanks (callers end a row with
// the separator and two spaces). An empty text is one empty row, as an empty type line is.
QList<QStringList> splitTableText(const QString& text, QChar colSep, QChar rowSep);

// One thing laid out on a page, in twips from the paper's top left corner.
struct PrintItem {
    enum class Kind { Text, Cell, Picture };
    Kind kind = Kind::Text;
    QRect rect;
    QString text; // the text, or the picture's file (a Qt resource path is allowed)
    PrintFont font;
    PrintAlign align = PrintAlign::Left;
    bool bottomAligned = false; // text sits on the rectangle's bottom instead of its top
    int shade = NoShade;
    bool border = false;
    bool header = false; // a cell of a table's repeated header row
};

} // namespace platform

// A page holds thousands of items: moved in memory as they are when the list grows.
Q_DECLARE_TYPEINFO(platform::PrintFont, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(platform::PrintItem, Q_RELOCATABLE_TYPE);

namespace platform {

struct PrintPage {
    QList<PrintItem> items;
    // The texts of the page in layout order, cells of one row joined by "|": what tests and
    // searches read.
    QStringList texts() const;
};

// A paged document laid out in twips on its paper (A4 unless told): text lines and tables flow
// down the pages from the current vertical position, and a table that runs over the bottom
// margin goes on at the top of a new page under its header rows. Nothing here draws; the renderer puts the
// laid-out items on a preview, a printer or a PDF file.
class PrintDoc {
public:
    static constexpr int A4Width = 11906;  // 210 mm in twips
    static constexpr int A4Height = 16838; // 297 mm in twips

    PrintDoc();

    // --- Document ------------------------------------------------------------------------
    // Drops every page and begins page 1 (the new-page hook runs for it).
    void StartDoc();
    // Runs the end-of-document hook, which may draw on the finished pages.
    void EndDoc();
    bool isOpen() const { return m_open; }
    int PageCount() const { return int(m_pages.size()); }
    // Pages are numbered from 1.
    const PrintPage& page(int number) const;
    // Begins a new page at the top margin.
    void NewPage();

    // Called whenever a page begins while the document is built (page 1 included).
    void setNewPageHook(std::function<void(PrintDoc&)> hook) { m_newPageHook = std::move(hook); }
    // Called by EndDoc.
    void setEndDocHook(std::function<void(PrintDoc&)> hook) { m_endDocHook = std::move(hook); }

    // --- Page set-up (twips) -------------------------------------------------------------
    // The paper as it stands in portrait; the orientation turns it.
    QSize PaperSize() const { return m_paperSize; }
    void setPaperSize(const QSize& twips) { m_paperSize = twips; }
    PrintOrientation Orientation() const { return m_orientation; }
    void setOrientation(PrintOrientation orientation) { m_orientation = orientation; }
    int PageWidth() const;
    int PageHeight() const;
    int MarginLeft() const { return m_marginLeft; }
    void setMarginLeft(int twips) { m_marginLeft = twips; }
    int MarginRight() const { return m_marginRight; }
    void setMarginRight(int twips) { m_marginRight = twips; }
    int MarginTop() const { return m_marginTop; }
    void setMarginTop(int twips) { m_marginTop = twips; }
    int MarginBottom() const { return m_marginBottom; }
    void setMarginBottom(int twips) { m_marginBottom = twips; }
    int Columns() const { return m_columns; }
    void setColumns(int count) { m_columns = count; }

    // --- Text ----------------------------------------------------------------------------
    QString FontName() const { return m_font.name; }
    void setFontName(const QString& name) { m_font.name = name; }
    double FontSize() const { return m_font.size; }
    void setFontSize(double points) { m_font.size = points; }
    bool FontBold() const { return m_font.bold; }
    void setFontBold(bool bold) { m_font.bold = bold; }
    PrintFont font() const { return m_font; }
    PrintAlign TextAlign() const { return m_textAlign; }
    void setTextAlign(PrintAlign align) { m_textAlign = align; }
    int CurrentY() const { return m_currentY; }
    void setCurrentY(int twips) { m_currentY = twips; }
    // One text line (or one per line break) between the margins, at the current position,
    // with the current font and alignment; the position moves below it.
    void addText(const QString& text);

    // --- Tables --------------------------------------------------------------------------
    // Two characters: the cell separator and the row separator of table texts.
    QString TableSeparators() const { return m_tableSeparators; }
    void setTableSeparators(const QString& separators);
    bool TableBorder() const { return m_tableBorder; }
    void setTableBorder(bool all) { m_tableBorder = all; }
    // Lays out the body rows of a table at the current position, placed between the margins
    // by the text alignment; a table wider than the room between them is narrowed to fit it,
    // its columns and font by the same ratio. The header rows are printed only where the table
    // goes on at the top of a new page, or where it starts at the top of a page nothing else was
    // put on yet.
    // `autoFit` is accepted for the callers' sake; columns always have their format's widths.
    void addTable(const QString& format, const QString& header, const QString& body,
                  int headerShade = NoShade, int bodyShade = NoShade, bool autoFit = true);
    // The same with the rows given cell by cell: a report that has its cells at hand passes them
    // on without a text to split again, and a cell may hold a separator.
    void addTable(const QString& format, const QList<QStringList>& headerRows,
                  const QList<QStringList>& bodyRows, int headerShade = NoShade, int bodyShade = NoShade);
    // The same with header rows in columns of their own: a list's one-column type heading that
    // opens a continuation page brings the list's column titles in the list's columns, not
    // squeezed into its one.
    void addHeadedTable(const QString& format, const QString& headerFormat, const QString& header,
                        const QString& body, int headerShade = NoShade, int bodyShade = NoShade);

    // --- Drawing on finished pages ---------------------------------------------------------
    void drawText(int page, const QRect& rect, const QString& text, const PrintFont& font, PrintAlign align,
                  bool bottomAligned = false);
    void drawPicture(int page, const QRect& rect, const QString& file);

    // --- Output --------------------------------------------------------------------------
    // The printer chosen by name; "" for the default printer.
    QString Device() const { return m_device; }
    void setDevice(const QString& printerName) { m_device = printerName; }

    // Line height of a font, in twips: what layout and renderer agree a text line takes.
    static int lineHeight(const PrintFont& font);
    // Height of a table row in that font.
    static int rowHeight(const PrintFont& font);
    static constexpr int CellPadding = 60;

private:
    void beginPage();
    bool fitsOnPage(int height) const;
    // A table's columns as they go on the page: where it starts, and the widths and font it is
    // laid out in.
    struct PlacedColumns {
        QList<PrintColumn> columns;
        PrintFont font;
        int left = 0;
    };
    PlacedColumns place(const QList<PrintColumn>& columns) const;
    void placeRow(const PlacedColumns& table, const QStringList& cells, int shade, bool header);
    void placeHeader(const PlacedColumns& table, const QList<QStringList>& header, int shade);
    QList<PrintColumn> columnsOf(const QString& format);
    QList<QStringList> headerRowsOf(const QString& header) const;
    void layTable(const QList<PrintColumn>& columns, const QList<PrintColumn>& headerColumns,
                  const QList<QStringList>& headerRows, const QList<QStringList>& bodyRows, int headerShade,
                  int bodyShade);
    PrintPage& current();

    QList<PrintPage> m_pages;
    bool m_open = false;
    bool m_pageFresh = true; // nothing but the new-page hook's items on the current page
    std::function<void(PrintDoc&)> m_newPageHook;
    std::function<void(PrintDoc&)> m_endDocHook;

    QSize m_paperSize{A4Width, A4Height};
    PrintOrientation m_orientation = PrintOrientation::Portrait;
    int m_marginLeft = 1440;
    int m_marginRight = 1440;
    int m_marginTop = 1440;
    int m_marginBottom = 1440;
    int m_columns = 1;

    PrintFont m_font{QStringLiteral("細明體"), 10, false};
    PrintAlign m_textAlign = PrintAlign::Left;
    int m_currentY = 1440;
    QString m_tableSeparators = QStringLiteral("|;");
    // A report adds its body line by line and its headings on every page, in a few formats:
    // each is parsed once.
    QHash<QString, QList<PrintColumn>> m_tableFormats;
    bool m_tableBorder = false;
    QString m_device;
};

} // namespace platform
