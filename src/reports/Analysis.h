#pragma once

#include "common/Decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {
class Db;
} // namespace platform

// The per-item time-period production and sales analysis without its window: the report's
// layout texts, the products it covers and the figures of every report line.
namespace reports {

// One row of the time-period grid: its name and start time as an HH:MM text. Its lines run up
// to the next period's start, whatever end time the grid shows.
struct TimePeriod {
    QString name;
    QString start;
};

// The column layout of the report for its periods: table formats and heading texts in the
// print document's table notation ("|" between cells, ";" at the end of a row).
struct AnalysisLayout {
    QString fmtH1; // heading 1: the period names
    QString head1;
    QString fmtH2; // heading 2: the quantity captions
    QString head2;
    QString bodyFormat;    // type and product lines
    QString bufferHead1;   // heading 1 as the table buffer holds it, three cells per period
    int bufferColumns = 0; // product, three per period, whole day
    int tableWidth = 0;    // twips
};

AnalysisLayout analysisLayout(const QList<TimePeriod>& periods);

// The type filter of the product query: the selected type numbers, each written as a number,
// joined with ","; empty for no filter.
QString typeFilter(const QStringList& typeNumbers);

// Whether the text of the query-date box names a day.
bool isQueryDate(const QString& text);

// A product of the catalogue that the analysis covers: its type number and name as the
// catalogue query gives them.
struct AnalysisProduct {
    QString typeNo;
    QString itemName;
};

// The products of the report, in type and product-number order (one query on gConn).
// Throws RuntimeError when the query fails.
QList<AnalysisProduct> analysisProducts(const QString& typeFilter);

// The type names of the catalogue by type number (one query on gConn, or on `db`); the first
// row of a number counts. Throws RuntimeError when the query fails.
QHash<QString, QString> typeNames();
QHash<QString, QString> typeNames(platform::Db& db);

// The name of the type number among the type names; empty when it has none.
QString typeNameOf(const QHash<QString, QString>& names, const QString& typeNo);

struct AnalysisRequest {
    QString queryDate;
    QList<TimePeriod> periods;
    QString typeFilter;
    bool perPeriodRemainder = false; // each period's remainder alone instead of the running one
    bool skipZeroProduction = false; // leave out products with no production on the day
};

struct PeriodFigures {
    common::Decimal production;
    common::Decimal sales;
    common::Decimal remainder;
};

// A line of the report body: a type line (its type name), a product line with its figures, or
// a total line with the sums of the product lines above it.
struct AnalysisLine {
    enum class Kind { Type, Product, Total };
    Kind kind = Kind::Product;
    QString typeNo;   // the type line's and its products' type number as the catalogue gives it
    QString itemName; // the type name on a type line, the caption on a total line
    QList<PeriodFigures> periods;
    common::Decimal day; // the whole day's production minus sales

    // Adds a product line's figures into a total line.
    void add(const AnalysisLine& product);

    // The line's cells: the type name, or two blanks and the product name (a total line: its
    // caption), then production, sales and remainder per period and the day's remainder.
    QStringList cells() const;
    // The cells in the table notation: joined by "|", ended by ";".
    QString text() const;
};

// The report body for the products: each product's production and sales per period, summed
// on the server with one query per table for the day and matched to the products by type
// number and name, on gConn or on `db`. Throws RuntimeError when a query fails.
QList<AnalysisLine> analysisLines(const AnalysisRequest& request, const QList<AnalysisProduct>& products);
QList<AnalysisLine> analysisLines(platform::Db& db, const AnalysisRequest& request,
                                  const QList<AnalysisProduct>& products);

// The report body of every day from `firstDay` up to the query date, by day, read with one
// query per table for all of them. Throws RuntimeError when a query fails.
QMap<QDate, QList<AnalysisLine>> analysisLinesPerDay(platform::Db& db, const AnalysisRequest& request,
                                                     const QList<AnalysisProduct>& products,
                                                     const QDate& firstDay);

// The body with the totals a manager reads: each type's products end with a "小計" line, and
// the report with a "總計" line of every product.
QList<AnalysisLine> withTotals(const QList<AnalysisLine>& lines);

} // namespace reports
