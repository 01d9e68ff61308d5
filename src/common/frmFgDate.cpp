/*
 * Shows one month as a seven-column grid under a row of weekday headings and returns the day the
 * clerk picks. PickDate loads the shared window, may redraw it on a given month, runs it modally
 * and reads the pick from m_pickText, which fgCal_Click fills from lblDate before hiding the
 * window. DoCalendar is the only drawing path: the constructor, the arrows and PageUp/PageDown all
 * go through it. It stores the shown month in the grid's tag so that a clicked day number becomes
 * a full date, and lblDate holds the selected date that the arrows step from.
 */
#include "common/frmFgDate.h"

#include "common/basBase.h"
#include "common/basWindow.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <optional>

namespace common {

namespace {

const QString DateFormat = QStringLiteral("yyyy/MM/dd");
const QString MonthFormat = QStringLiteral("yyyy/MM");
const QString WeekHeadings = QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六");

constexpr int WeekRows = 6;
constexpr int DaysInWeek = 7;

// What the store system accepts as a date: a date value or a date written as text.
std::optional<QDate> readAsDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // Text is tried as year/month/day with slashes and then with dashes, single-digit parts
    // allowed; anything else, an empty value included, gives nullopt.
    const QString text = value.toString().trimmed();
    for (const QString& format : {QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace

frmFgDate::frmFgDate()
{
    setObjectName(QStringLiteral("frmFgDate"));
    setWindowTitle(QStringLiteral("選取日期"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::twipsToPixels(7050), platform::twipsToPixels(5145));
    setColors(this, QColor(0, 0, 255), Qt::white);

    buildHeading();
    buildCalendar();

    // The first opening shows the current month with today selected.
    DoCalendar(QDate::currentDate());
}

void frmFgDate::buildHeading()
{
    imgPrev = new ImageBox(this);
    imgPrev->setObjectName(QStringLiteral("imgPrev"));
    setTwipsGeometry(imgPrev, 60, 0, 600, 570);
    imgPrev->setPixmap(style()->standardIcon(QStyle::SP_ArrowLeft).pixmap(64));
    connect(imgPrev, &ImageBox::clicked, this, &frmFgDate::imgPrev_Click);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipsGeometry(Label1, 690, 30, 2730, 465);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(platform::layoutFont(QStringLiteral("Tahoma"), 18, true));
    setColors(Label1, QColor(0, 0, 255), QColor(255, 255, 0));

    imgNext = new ImageBox(this);
    imgNext->setObjectName(QStringLiteral("imgNext"));
    setTwipsGeometry(imgNext, 3420, 0, 600, 570);
    imgNext->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(64));
    connect(imgNext, &ImageBox::clicked, this, &frmFgDate::imgNext_Click);

    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    setTwipsGeometry(lblDate, 4050, 210, 2100, 345);
    lblDate->setAlignment(Qt::AlignCenter);
    lblDate->setFont(platform::layoutFont(QStringLiteral("Tahoma"), 12, false));
    setColors(lblDate, QColor(128, 255, 255), QColor(255, 0, 255));

    cmdExit = new QPushButton(QStringLiteral("離開"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    setTwipsGeometry(cmdExit, 6150, 60, 885, 525);
    // Leaving is the window's cancel action, so Esc leaves as well; Enter picks the day instead.
    cmdExit->setAutoDefault(false);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFgDate::buildCalendar()
{
    fgCalView = new platform::FlexGridView(this);
    fgCalView->setObjectName(QStringLiteral("fgCal"));
    setTwipsGeometry(fgCalView, 30, 570, 6975, 4455);
    fgCal = &fgCalView->grid();
    fgCal->setCols(DaysInWeek);
    // Row 0 carries the weekday headings; six week rows are needed because a 31-day month starting
    // on Saturday ends in the sixth week.
    fgCal->setRows(1 + WeekRows);
    fgCal->setFixedRows(1);
    fgCal->setFixedCols(0);
    // The week fits the grid: no scroll bar covers Saturday.
    fgCalView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fgCalView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // mouseRow and mouseCol are read at click time, giving the cell under the pointer.
    connect(fgCalView, &platform::FlexGridView::click, this,
            [this] { fgCal_Click(fgCalView->mouseRow(), fgCalView->mouseCol()); });
    connect(fgCalView, &platform::FlexGridView::keyDown, this, &frmFgDate::fgCal_KeyDown);
}

// The arrows move over the days as the grid's own keys do; Enter picks the day, PageUp and
// PageDown show the month before and after.
void frmFgDate::fgCal_KeyDown(int& keyCode, int)
{
    constexpr int KeyEnter = 13;
    constexpr int KeyPageUp = 33;
    constexpr int KeyPageDown = 34;
    switch (keyCode) {
    case KeyEnter:
        fgCal_Click(fgCal->row(), fgCal->col());
        break;
    case KeyPageUp:
        imgPrev_Click();
        break;
    case KeyPageDown:
        imgNext_Click();
        break;
    default:
        return;
    }
    // Only the three handled keys reach this line and come back as 0; every other key returned
    // above with its code unchanged.
    keyCode = 0;
}

bool frmFgDate::PickDate(const QVariant& pvDate)
{
    bool picked = false;
    Trap(QStringLiteral("frmFgDate_PickDate"), [&] {
        frmFgDate& form = LoadedForm<frmFgDate>::load();
        // Cleared first, so a pick left from a previous call cannot count as this call's answer.
        form.m_pickText.clear();
        if (pvDate.isValid())
            form.DoCalendar(readAsDate(pvDate).value_or(QDate::currentDate()));
        // Focus on the grid lets the arrows, Enter and the page keys work at once.
        form.fgCalView->setFocus(Qt::OtherFocusReason);
        form.exec();
        // Still empty after exec means the window closed through Exit, Esc or the close box
        // without a day click.
        if (form.m_pickText.isEmpty())
            return;
        // m_pickText is lblDate's text written in DateFormat, so it parses back with the same
        // format.
        form.m_datePicked = QDate::fromString(form.m_pickText, DateFormat);
        picked = true;
    });
    return picked;
}

QDate frmFgDate::DATEPICKED()
{
    // Loads the window if it is not loaded yet, so before any successful pick this returns a null
    // QDate.
    return LoadedForm<frmFgDate>::load().m_datePicked;
}

void frmFgDate::DoCalendar(const QDate& date)
{
    Trap(QStringLiteral("DoCalendar"), [&] {
        lblDate->setText(date.toString(DateFormat));
        const QDate first(date.year(), date.month(), 1);
        // Counting days to the first of the next month gives the month's length, leap years
        // included.
        const int daysInMonth = int(first.daysTo(first.addMonths(1)));
        // Qt numbers Monday 1 to Sunday 7, so the modulo puts Sunday in column 0; a month that
        // begins on Wednesday starts in column 3.
        const int lead = first.dayOfWeek() % DaysInWeek; // Sunday 0 to Saturday 6

        fgCal->clear();
        fgCal->setFormatString(WeekHeadings);
        // The tag holds yyyy/MM, which fgCal_Click puts in front of the clicked day number.
        fgCal->setTag(date.toString(MonthFormat));

        int row = 1;
        int col = lead;
        int selectedRow = row;
        int selectedCol = col;
        // Day 1 stays at the lead cell; each later day moves one column right and wraps to column
        // 0 of the next row after Saturday. Example: lead 6 puts day 1 at row 1, column 6 and day
        // 2 at row 2, column 0.
        for (int day = 1; day <= daysInMonth; ++day) {
            if (day > 1 && col == DaysInWeek - 1) {
                ++row;
                col = 0;
            } else if (day > 1) {
                ++col;
            }
            // The leading space is trimmed again in fgCal_Click before the number is read.
            fgCal->setTextMatrix(row, col, QLatin1Char(' ') + QString::number(day));
            if (day == date.day()) {
                selectedRow = row;
                selectedCol = col;
            }
        }
        Label1->setText(QString::number(date.year()) + u"年 " + QString::number(date.month()) + u"月");
        // row is now the last row the month used, which decides whether the sixth week gets its
        // own share of the height.
        sizeCalendar(row);
        fgCal->setRow(selectedRow);
        fgCal->setCol(selectedCol);
    });
}

void frmFgDate::sizeCalendar(int lastRow)
{
    // A month that reaches the sixth week needs all six rows; the others share the height in five.
    const int shares = lastRow == WeekRows ? WeekRows : WeekRows - 1;
    // Inside the frame, so that the seven days and the weeks fill the grid without scrolling.
    const int frame = 2 * fgCalView->frameWidth();
    const int innerWidth = fgCalView->pixelsToTwipsX(fgCalView->width() - frame);
    const int innerHeight = fgCalView->pixelsToTwipsY(fgCalView->height() - frame);
    const int weekHeight = (innerHeight - fgCal->rowHeight(0)) / shares;
    for (int row = 1; row <= WeekRows; ++row)
        fgCal->setRowHeight(row, weekHeight);
    for (int col = 0; col < DaysInWeek; ++col)
        fgCal->setColWidth(col, innerWidth / DaysInWeek);
}

void frmFgDate::fgCal_Click(int row, int col)
{
    Trap(QStringLiteral("fgCal_Click"), [&] {
        if (row <= 0 || col < 0)
            return;
        const QString dayText = fgCal->textMatrix(row, col).trimmed();
        // Cells before day 1 and after the last day are empty, so clicking them does nothing.
        if (dayText.isEmpty())
            return;
        // The day is zero-padded to two digits, so " 5" becomes "05" after the month tag and the
        // result is in DateFormat.
        lblDate->setText(fgCal->tag() + u'/' +
                         QStringLiteral("%1").arg(dayText.toInt(), 2, 10, QLatin1Char('0')));
        m_pickText = lblDate->text();
        // Hiding ends the modal exec in PickDate, which then finds m_pickText filled.
        hide();
    });
}

void frmFgDate::imgPrev_Click()
{
    showMonthFromLabel(-1, QStringLiteral("imgPrev_Click"));
}

void frmFgDate::imgNext_Click()
{
    showMonthFromLabel(1, QStringLiteral("imgNext_Click"));
}

void frmFgDate::showMonthFromLabel(int months, const QString& procedureName)
{
    Trap(procedureName, [&] {
        // The label, not the grid, holds the reference date, so a month step starts from the
        // selected day.
        const QDate shown = QDate::fromString(lblDate->text(), DateFormat);
        if (!shown.isValid())
            Raise(platform::errnum::TypeMismatch, QStringLiteral("Type mismatch"));
        // addMonths keeps the day or, where the new month is shorter, takes its last day.
        DoCalendar(shown.addMonths(months));
    });
}

} // namespace common
