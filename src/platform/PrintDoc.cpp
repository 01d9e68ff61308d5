/*
 * Builds a printed document in twips as pages of placed items (text lines, table cells, pictures)
 * and keeps it in memory instead of drawing it. StartDoc empties the pages and opens page 1.
 * addText and the table adders flow content down from m_currentY and open a new page when the next
 * line or row would pass the bottom margin. drawText and drawPicture put an item in a given
 * rectangle on a given page without moving the flow. m_pageFresh marks a page that has nothing
 * flowed onto it yet; such a page takes any item, so an oversize one never starts an endless run
 * of pages. Hooks run on each new page and at EndDoc.
 */
#include "platform/PrintDoc.h"

#include "platform/RuntimeError.h"

#include <QtMath>

namespace platform {

// "<1000|>800|^500;" gives widths 1000, 800 and 500, with '<' keeping the default alignment, then
// right, then centre; an empty part such as in "1000||800" or a negative width throws.
QList<PrintColumn> parseTableFormat(const QString& format)
{
    QList<PrintColumn> columns;
    QString text = format.trimmed();
    if (text.endsWith(u';'))
        text.chop(1);
    for (const QString& part : text.split(u'|')) {
        QStringView column = QStringView(part).trimmed();
        PrintColumn parsed;
        if (!column.isEmpty()) {
            switch (column.front().unicode()) {
            case u'<':
                column = column.mid(1);
                break;
            case u'>':
                parsed.align = PrintAlign::Right;
                column = column.mid(1);
                break;
            case u'^':
                parsed.align = PrintAlign::Center;
                column = column.mid(1);
                break;
            default:
                break;
            }
        }
        bool ok = false;
        // Trims again so that "> 800" parses as 800.
        parsed.width = column.trimmed().toInt(&ok);
        if (!ok || parsed.width < 0)
            throw RuntimeError(errnum::InvalidProcedureCall,
                               QStringLiteral("Invalid table format: ") + format);
        columns.append(parsed);
    }
    return columns;
}

QList<QStringList> splitTableText(const QString& text, QChar colSep, QChar rowSep)
{
    // With '|' and ';', "a|b;c|d;" gives [[a,b],[c,d]]; an empty text gives one row holding one
    // empty cell, since a single part is never dropped.
    QList<QStringList> rows;
    QStringList parts = text.split(rowSep);
    // "a|b;" ends with an empty part and "a|b;  " with blanks: neither is a row.
    if (parts.size() > 1 && parts.last().trimmed().isEmpty())
        parts.removeLast();
    for (const QString& part : parts)
        rows.append(part.split(colSep));
    return rows;
}

// Joins consecutive cells that share a top edge with '|': cells "A" and "B" in one row, then text
// "x", give "A|B" and "x". A picture is skipped without resetting rowTop, so it does not split a
// row.
QStringList PrintPage::texts() const
{
    QStringList lines;
    int rowTop = -1;
    for (const PrintItem& item : items) {
        if (item.kind == PrintItem::Kind::Picture)
            continue;
        if (item.kind == PrintItem::Kind::Cell && item.rect.top() == rowTop && !lines.isEmpty())
            lines.last() += u'|' + item.text;
        else
            lines.append(item.text);
        rowTop = item.kind == PrintItem::Kind::Cell ? item.rect.top() : -1;
    }
    return lines;
}

PrintDoc::PrintDoc() = default;

// 10 pt gives ceil(250) = 250 twips, and 10.5 pt gives ceil(262.5) = 263.
int PrintDoc::lineHeight(const PrintFont& font)
{
    // 20 twips to the point and the usual 1.25 line spacing of the CJK fonts.
    return qCeil(font.size * 20 * 1.25);
}

int PrintDoc::rowHeight(const PrintFont& font)
{
    return lineHeight(font) + 2 * CellPadding;
}

int PrintDoc::PageWidth() const
{
    // Landscape swaps the paper's sides.
    return m_orientation == PrintOrientation::Portrait ? m_paperSize.width() : m_paperSize.height();
}

int PrintDoc::PageHeight() const
{
    return m_orientation == PrintOrientation::Portrait ? m_paperSize.height() : m_paperSize.width();
}

void PrintDoc::StartDoc()
{
    m_pages.clear();
    // After StartDoc, PageCount is 1.
    m_open = true;
    beginPage();
}

void PrintDoc::EndDoc()
{
    m_open = false;
    // The hook sees the finished document; its pages stay readable afterwards.
    if (m_endDocHook)
        m_endDocHook(*this);
}

const PrintPage& PrintDoc::page(int number) const
{
    // Page numbers are 1-based; anything outside 1..PageCount throws error 381.
    if (number < 1 || number > PageCount())
        throw RuntimeError(381, QStringLiteral("Subscript out of range"));
    return m_pages[number - 1];
}

PrintPage& PrintDoc::current()
{
    // Every flowing adder calls this first, so nothing can be added before StartDoc.
    if (m_pages.isEmpty())
        throw RuntimeError(errnum::InvalidProcedureCall, QStringLiteral("The document has not been started"));
    return m_pages.last();
}

void PrintDoc::NewPage()
{
    // Called only for its throw on a document that was never started.
    current();
    beginPage();
}

void PrintDoc::beginPage()
{
    // Pages of one document hold about as many items each: room for them is made once.
    const qsizetype itemsBefore = m_pages.isEmpty() ? 0 : m_pages.constLast().items.size();
    m_pages.append(PrintPage{});
    m_pages.last().items.reserve(itemsBefore);
    m_currentY = m_marginTop;
    m_pageFresh = true;
    if (m_newPageHook)
        m_newPageHook(*this);
    // The hook may lay out page-top content, which clears the flag; setting it again lets the
    // first flowed item still count as the start of the page, while m_currentY stays below the
    // hook's content.
    m_pageFresh = true;
}

bool PrintDoc::fitsOnPage(int height) const
{
    // With a bottom edge of 15398, m_currentY at 15200 and a height of 250, 15450 does not fit and
    // a new page follows; a fresh page accepts any height.
    return m_pageFresh || m_currentY + height <= PageHeight() - m_marginBottom;
}

void PrintDoc::addText(const QString& text)
{
    const int height = lineHeight(m_font);
    const int width = PageWidth() - m_marginLeft - m_marginRight;
    // Each '\n'-separated line becomes its own full-width item; an empty text still adds one empty
    // line.
    for (const QString& line : text.split(u'\n')) {
        current();
        if (!fitsOnPage(height))
            beginPage();
        PrintItem item;
        item.kind = PrintItem::Kind::Text;
        item.rect = QRect(m_marginLeft, m_currentY, width, height);
        item.text = line;
        item.font = m_font;
        item.align = m_textAlign;
        current().items.append(item);
        m_currentY += height;
        m_pageFresh = false;
    }
}

void PrintDoc::setTableSeparators(const QString& separators)
{
    // The first character separates columns and the second separates rows.
    if (separators.size() != 2)
        throw RuntimeError(errnum::InvalidProcedureCall,
                           QStringLiteral("Table separators are two characters"));
    m_tableSeparators = separators;
}

PrintDoc::PlacedColumns PrintDoc::place(const QList<PrintColumn>& columns) const
{
    PlacedColumns table{columns, m_font, m_marginLeft};
    int width = 0;
    for (const PrintColumn& column : columns)
        width += column.width;
    const int room = PageWidth() - m_marginLeft - m_marginRight;
    // Centring a table wider than the paper would cut off both its ends.
    if (width > room && width > 0) {
        const double ratio = double(room) / width;
        width = 0;
        for (PrintColumn& column : table.columns) {
            column.width = int(column.width * ratio);
            width += column.width;
        }
        table.font.size = m_font.size * ratio;
    }
    switch (m_textAlign) {
    case PrintAlign::Center:
        // A 6000-wide table in 8000 of room moves 1000 to the right.
        table.left += (room - width) / 2;
        break;
    case PrintAlign::Right:
        table.left += room - width;
        break;
    case PrintAlign::Left:
        break;
    }
    return table;
}

void PrintDoc::placeRow(const PlacedColumns& table, const QStringList& cells, int shade, bool header)
{
    const int height = rowHeight(table.font);
    QList<PrintItem>& items = current().items;
    int x = table.left;
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        const PrintColumn& column = table.columns[c];
        PrintItem item;
        item.kind = PrintItem::Kind::Cell;
        item.rect = QRect(x, m_currentY, column.width, height);
        // Missing cells print empty and extra cells are ignored; there is no page check here,
        // because callers do it.
        item.text = c < cells.size() ? cells[c] : QString();
        item.font = table.font;
        item.align = column.align;
        item.shade = shade;
        item.border = m_tableBorder;
        item.header = header;
        items.append(std::move(item));
        x += column.width;
    }
    m_currentY += height;
    m_pageFresh = false;
}

void PrintDoc::placeHeader(const PlacedColumns& table, const QList<QStringList>& header, int shade)
{
    for (const QStringList& cells : header)
        placeRow(table, cells, shade, true);
}

QList<PrintColumn> PrintDoc::columnsOf(const QString& format)
{
    auto parsed = m_tableFormats.constFind(format);
    // Parsed formats are cached by their exact string; a format that throws is never cached.
    if (parsed == m_tableFormats.cend())
        parsed = m_tableFormats.insert(format, parseTableFormat(format));
    return *parsed;
}

QList<QStringList> PrintDoc::headerRowsOf(const QString& header) const
{
    // An empty header means no header rows at all.
    if (header.isEmpty())
        return {};
    return splitTableText(header, m_tableSeparators.at(0), m_tableSeparators.at(1));
}

void PrintDoc::addTable(const QString& format, const QString& header, const QString& body, int headerShade,
                        int bodyShade, bool autoFit)
{
    Q_UNUSED(autoFit);
    addTable(format, headerRowsOf(header),
             splitTableText(body, m_tableSeparators.at(0), m_tableSeparators.at(1)), headerShade, bodyShade);
}

void PrintDoc::addTable(const QString& format, const QList<QStringList>& headerRows,
                        const QList<QStringList>& bodyRows, int headerShade, int bodyShade)
{
    // Throws before any parsing if the document was never started.
    current();
    const QList<PrintColumn> columns = columnsOf(format);
    layTable(columns, columns, headerRows, bodyRows, headerShade, bodyShade);
}

void PrintDoc::addHeadedTable(const QString& format, const QString& headerFormat, const QString& header,
                              const QString& body, int headerShade, int bodyShade)
{
    current();
    layTable(columnsOf(format), columnsOf(headerFormat), headerRowsOf(header),
             splitTableText(body, m_tableSeparators.at(0), m_tableSeparators.at(1)), headerShade, bodyShade);
}

void PrintDoc::layTable(const QList<PrintColumn>& columns, const QList<PrintColumn>& headerColumns,
                        const QList<QStringList>& headerRows, const QList<QStringList>& bodyRows,
                        int headerShade, int bodyShade)
{
    const PlacedColumns body = place(columns);
    const PlacedColumns header = place(headerColumns);
    // The fit check uses the body row height; header rows are placed without a fit check.
    const int height = rowHeight(body.font);

    for (qsizetype r = 0; r < bodyRows.size(); ++r) {
        // Page 1 is never a continuation: a table at its top shows no header.
        const bool startsFresh = m_pageFresh && r == 0 && PageCount() > 1;
        // A row that does not fit opens a page and repeats the header rows in the header layout,
        // so the header shows only on pages the table reaches at their top, never above its first
        // rows partway down a page.
        if (!startsFresh && !fitsOnPage(height)) {
            beginPage();
            placeHeader(header, headerRows, headerShade);
        } else if (startsFresh) {
            placeHeader(header, headerRows, headerShade);
        }
        placeRow(body, bodyRows[r], bodyShade, false);
    }
}

void PrintDoc::drawText(int page, const QRect& rect, const QString& text, const PrintFont& font,
                        PrintAlign align, bool bottomAligned)
{
    PrintItem item;
    item.kind = PrintItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    item.bottomAligned = bottomAligned;
    // Called only to check the page number; the flow position is left untouched.
    this->page(page);
    m_pages[page - 1].items.append(item);
}

void PrintDoc::drawPicture(int page, const QRect& rect, const QString& file)
{
    PrintItem item;
    item.kind = PrintItem::Kind::Picture;
    item.rect = rect;
    // The file path rides in `text`; texts() skips pictures.
    item.text = file;
    this->page(page);
    m_pages[page - 1].items.append(item);
}

} // namespace platform
