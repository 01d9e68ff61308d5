/*
 * Tests for the month calendar window frmFgDate. Some cases load the form and draw a month with
 * DoCalendar, then read the grid's cells, the sizes of its rows and columns, its selection and its
 * labels. Other cases register a handler with onModalWindow before calling PickDate, because
 * PickDate shows the calendar modally. The handler works the open window by mouse or keys, records
 * what it saw and closes the window. PickDate's result and DATEPICKED then tell whether a day was
 * picked. The picked date and the last shown month persist from one PickDate call to the next, so
 * pickedDayAndRememberedMonth relies on the order of its three calls.
 */
#include "common/basWindow.h"
#include "common/frmFgDate.h"
#include "platform/FlexGridView.h"
#include "support/ModalDriver.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

using common::frmFgDate;

namespace {

using Calendar = common::LoadedForm<frmFgDate>;

// Finds the calendar grid by its object name; Qt's findChild returns nullptr when no child has
// that name.
platform::FlexGridView* calendarView(QWidget* window)
{
    return window->findChild<platform::FlexGridView*>(QStringLiteral("fgCal"));
}

QString labelText(QWidget* window, const QString& name)
{
    return window->findChild<QLabel*>(name)->text();
}

// Clicks through the real widgets, so a click goes through the same path a clerk's click does:
// header sections for fixed rows and the viewport for day cells.
void clickCell(QWidget* window, int row, int col)
{
    platform::FlexGridView* view = calendarView(window);
    // Fixed rows are drawn by the horizontal header rather than the viewport, so a heading cell
    // has no visual rect to click and its header section is hit at its middle instead.
    if (row < view->grid().fixedRows()) {
        QHeaderView* heading = view->horizontalHeader();
        const QPoint middle(heading->sectionViewportPosition(col) + heading->sectionSize(col) / 2,
                            heading->height() / 2);
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, middle);
        return;
    }
    const QRect cell = view->visualRect(view->grid().cellIndex(row, col));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Row and column of the cell that shows `day`; -1, -1 when no cell does.
QPoint cellOfDay(const platform::FlexGrid& grid, int day)
{
    // Row 0 is the weekday heading, so the search starts at row 1. Day cells hold the number after
    // one leading space, so day 5 matches " 5". The result is QPoint(col, row), x first, as in the
    // data columns.
    for (int row = 1; row < grid.rows(); ++row) {
        for (int col = 0; col < grid.cols(); ++col) {
            if (grid.textMatrix(row, col) == u' ' + QString::number(day))
                return {col, row};
        }
    }
    return {-1, -1};
}

} // namespace

class TestCalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void monthLayout_data();
    void monthLayout();
    void monthNavigation_data();
    void monthNavigation();
    void startDate_data();
    void startDate();
    void clickOutsideTheDaysKeepsItOpen_data();
    void clickOutsideTheDaysKeepsItOpen();
    void pickedDayAndRememberedMonth();
    void keyboardPicksADay_data();
    void keyboardPicksADay();
    void wholeWeekShows();
};

// Each expected cell follows from the column of day 1: day d sits at row 1 + (c + d - 1) / 7,
// column (c + d - 1) % 7, where c is the column of day 1.
void TestCalendar::monthLayout_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QPoint>("firstCell");    // x column, y row of day 1
    QTest::addColumn<QPoint>("lastCell");     // of the month's last day
    QTest::addColumn<int>("weekRowShares");   // the grid height is shared by this many week rows
    QTest::addColumn<QPoint>("selectedCell"); // the cell of `date`
    QTest::addColumn<QString>("title");

    // February 2015 starts on a Sunday, so c = 0 and day 28 gives offset 27: row 1 + 3 = 4, column
    // 6. It needs only four week rows, yet the height is still shared by five.
    QTest::newRow("February 2015, 28 days from a Sunday")
        << QDate(2015, 2, 1) << QPoint(0, 1) << QPoint(6, 4) << 5 << QPoint(0, 1) << "2015年 2月";
    QTest::newRow("March 2015, ends in the fifth week")
        << QDate(2015, 3, 20) << QPoint(0, 1) << QPoint(2, 5) << 5 << QPoint(5, 3) << "2015年 3月";
    // August 2015 starts at column 6, so day 31 has offset 36: row 1 + 5 = 6, column 1. This
    // reaches the sixth week row.
    QTest::newRow("August 2015, from a Saturday into the sixth week")
        << QDate(2015, 8, 31) << QPoint(6, 1) << QPoint(1, 6) << 6 << QPoint(1, 6) << "2015年 8月";
    // 15 March 2024 has offset 5 + 14 = 19, which gives row 3, column 5, the selected cell.
    QTest::newRow("March 2024, from a Friday")
        << QDate(2024, 3, 15) << QPoint(5, 1) << QPoint(0, 6) << 6 << QPoint(5, 3) << "2024年 3月";
    QTest::newRow("December 2023, title with two digits")
        << QDate(2023, 12, 1) << QPoint(5, 1) << QPoint(0, 6) << 6 << QPoint(5, 1) << "2023年 12月";
}

// Checks one drawn month: the weekday headings, where the first and last day fall, the empty cells
// around them, equal week row heights that fill the grid without leftover space, the selected cell
// and the title, date label and grid tag.
void TestCalendar::monthLayout()
{
    QFETCH(QDate, date);
    QFETCH(QPoint, firstCell);
    QFETCH(QPoint, lastCell);
    QFETCH(int, weekRowShares);
    QFETCH(QPoint, selectedCell);
    QFETCH(QString, title);

    frmFgDate& form = Calendar::load();
    form.DoCalendar(date);
    const platform::FlexGridView* view = calendarView(&form);
    const platform::FlexGrid& grid = view->grid();

    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("週日"));
    QCOMPARE(grid.textMatrix(0, 6), QStringLiteral("週六"));
    QCOMPARE(cellOfDay(grid, 1), firstCell);
    QCOMPARE(cellOfDay(grid, date.daysInMonth()), lastCell);
    // Compares against firstCell a second time, through textMatrix, to check that the text is
    // exactly " 1" and not just found by the search.
    QCOMPARE(grid.textMatrix(firstCell.y(), firstCell.x()), QStringLiteral(" 1"));
    // Cells before day 1 in the first week row and after the last day in its row must be empty
    // strings.
    for (int col = 0; col < firstCell.x(); ++col)
        QVERIFY(grid.textMatrix(1, col).isEmpty());
    for (int col = lastCell.x() + 1; col < 7; ++col)
        QVERIFY(grid.textMatrix(lastCell.y(), col).isEmpty());

    // The week rows share the grid's height below the heading equally.
    const int weekHeight = grid.rowHeight(1);
    // Rows 2 to 6 are all compared, so even a month that needs five week rows has a sixth row of
    // the same height.
    for (int row = 2; row <= 6; ++row)
        QCOMPARE(grid.rowHeight(row), weekHeight);
    // Inside the grid's frame: the weeks and the seven days fit without a scroll bar.
    const int frame = 2 * view->frameWidth();
    // The height inside the frame, in twips, less the heading row, is what the week rows share.
    const int shared = view->pixelsToTwipsY(view->height() - frame) - grid.rowHeight(0);
    // This holds only when weekHeight is shared / weekRowShares rounded down. For example, 2000
    // twips shared by 6 rows gives 333, since 333 * 6 = 1998 <= 2000 < 334 * 6.
    QVERIFY2(weekHeight * weekRowShares <= shared && shared < (weekHeight + 1) * weekRowShares,
             qPrintable(QStringLiteral("%1 x %2 in %3").arg(weekHeight).arg(weekRowShares).arg(shared)));
    // Likewise each of the seven columns is the inner width in twips divided by 7, rounded down.
    QCOMPARE(grid.colWidth(6), view->pixelsToTwipsX(view->width() - frame) / 7);

    // The grid's current cell is the one that holds `date`, so a drawn month opens with its day
    // selected.
    QCOMPARE(QPoint(grid.col(), grid.row()), selectedCell);
    QCOMPARE(labelText(&form, QStringLiteral("Label1")), title);
    QCOMPARE(labelText(&form, QStringLiteral("lblDate")), date.toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(grid.tag(), date.toString(QStringLiteral("yyyy/MM")));
}

void TestCalendar::monthNavigation_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("title");

    // Moving by month keeps the day of the month but clamps it to the new month's length: 31
    // January goes to 29 February in 2024 and to 28 February in 2023.
    QTest::newRow("next from 31 January of a leap year") << QDate(2024, 1, 31) << "imgNext"
                                                         << "2024/02/29"
                                                         << "2024年 2月";
    QTest::newRow("next from 31 January") << QDate(2023, 1, 31) << "imgNext"
                                          << "2023/02/28"
                                          << "2023年 2月";
    QTest::newRow("previous from 31 March") << QDate(2024, 3, 31) << "imgPrev"
                                            << "2024/02/29"
                                            << "2024年 2月";
    QTest::newRow("previous across the year") << QDate(2024, 1, 15) << "imgPrev"
                                              << "2023/12/15"
                                              << "2023年 12月";
    QTest::newRow("next across the year") << QDate(2023, 12, 31) << "imgNext"
                                          << "2024/01/31"
                                          << "2024年 1月";
}

// Opens the calendar on `start`, clicks one arrow and records the date label, the title and the
// selected cell. Escape then leaves without a pick, so PickDate returns false.
void TestCalendar::monthNavigation()
{
    QFETCH(QDate, start);
    QFETCH(QString, arrow);
    QFETCH(QString, shown);
    QFETCH(QString, title);

    QString shownDate;
    QString shownTitle;
    QPoint selected;
    QPoint cellOfShownDay;
    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        QTest::mouseClick(window->findChild<QWidget*>(arrow), Qt::LeftButton);
        shownDate = labelText(window, QStringLiteral("lblDate"));
        shownTitle = labelText(window, QStringLiteral("Label1"));
        const platform::FlexGrid& grid = calendarView(window)->grid();
        selected = QPoint(grid.col(), grid.row());
        // The expected selected cell is found from the day in the shown label, so the check holds
        // for any day the arrow landed on.
        cellOfShownDay = cellOfDay(grid, QDate::fromString(shownDate, QStringLiteral("yyyy/MM/dd")).day());
        typeKey(window, Qt::Key_Escape, QStringLiteral("\x1b"));
    });
    QVERIFY(!frmFgDate::PickDate(start));
    QCOMPARE(shownDate, shown);
    QCOMPARE(shownTitle, title);
    QCOMPARE(selected, cellOfShownDay);
}

void TestCalendar::startDate_data()
{
    // The start date arrives as a QVariant: a QDate, a QDateTime, or text with slashes or dashes.
    // Text that is no valid date opens the current month.
    QTest::addColumn<QVariant>("pvDate");
    QTest::addColumn<QString>("month");

    const QString thisMonth = QDate::currentDate().toString(QStringLiteral("yyyy/MM"));
    QTest::newRow("a date") << QVariant(QDate(2015, 2, 10)) << "2015/02";
    QTest::newRow("a date and time") << QVariant(QDateTime(QDate(2016, 7, 4), QTime(9, 30))) << "2016/07";
    QTest::newRow("date text") << QVariant(QStringLiteral("2015/02/10")) << "2015/02";
    QTest::newRow("date text with dashes") << QVariant(QStringLiteral("2019-11-3")) << "2019/11";
    QTest::newRow("text that is no date") << QVariant(QStringLiteral("tomorrow")) << thisMonth;
    // 30 February is no valid date, so it falls back like any other text that is not a date.
    QTest::newRow("an impossible date") << QVariant(QStringLiteral("2015/02/30")) << thisMonth;
}

void TestCalendar::startDate()
{
    QFETCH(QVariant, pvDate);
    QFETCH(QString, month);

    QString shownMonth;
    // The grid's tag holds the shown month as yyyy/MM, which is read before cmdExit closes the
    // window without a pick.
    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        shownMonth = calendarView(window)->grid().tag();
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    });
    QVERIFY(!frmFgDate::PickDate(pvDate));
    QCOMPARE(shownMonth, month);
}

void TestCalendar::clickOutsideTheDaysKeepsItOpen_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QPoint>("cell");

    // Each case clicks a cell that shows no day: a heading section, a cell after day 28 of
    // February 2015 in row 5, or a cell before Saturday 1 August 2015 in column 0.
    QTest::newRow("heading row") << QDate(2015, 3, 1) << QPoint(3, 0);
    QTest::newRow("empty cell after the last day") << QDate(2015, 2, 1) << QPoint(0, 5);
    QTest::newRow("empty cell before the first day") << QDate(2015, 8, 1) << QPoint(0, 1);
}

void TestCalendar::clickOutsideTheDaysKeepsItOpen()
{
    QFETCH(QDate, month);
    QFETCH(QPoint, cell);

    // DATEPICKED holds the pick of an earlier call, so the check is that it stays unchanged, not
    // that it is some fixed date.
    const QDate pickedBefore = frmFgDate::DATEPICKED();
    bool openAfterClick = false;
    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        clickCell(window, cell.y(), cell.x());
        // Read right after the click: a click that picked a day would already have closed the
        // window.
        openAfterClick = window->isVisible();
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdExit")), Qt::LeftButton);
    });
    QVERIFY(!frmFgDate::PickDate(month));
    QVERIFY(openAfterClick);
    QCOMPARE(frmFgDate::DATEPICKED(), pickedBefore);
}

void TestCalendar::pickedDayAndRememberedMonth()
{
    // The first call picks day 5 of March 2024 by clicking its cell, which closes the window and
    // makes PickDate return true.
    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        const QPoint day5 = cellOfDay(calendarView(window)->grid(), 5);
        clickCell(window, day5.y(), day5.x());
    });
    QVERIFY(frmFgDate::PickDate(QDate(2024, 3, 20)));
    QCOMPARE(frmFgDate::DATEPICKED(), QDate(2024, 3, 5));

    // Without a start date the calendar opens on the month it showed last; leaving keeps the pick.
    QString shownDate;
    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        shownDate = labelText(window, QStringLiteral("lblDate"));
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("imgNext")), Qt::LeftButton);
        typeKey(window, Qt::Key_Escape, QStringLiteral("\x1b"));
    });
    // PickDate with no argument opens on the last shown date. The arrow moves the shown month to
    // April, and Escape leaves DATEPICKED as it was.
    QVERIFY(!frmFgDate::PickDate());
    QCOMPARE(shownDate, QStringLiteral("2024/03/05"));
    QCOMPARE(frmFgDate::DATEPICKED(), QDate(2024, 3, 5));

    QString reopenedOn;
    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        reopenedOn = labelText(window, QStringLiteral("lblDate"));
        // Closing the window counts as leaving, just as Escape does. The reopened label shows
        // April, the month moved to, with the remembered day 5.
        window->close();
    });
    QVERIFY(!frmFgDate::PickDate());
    QCOMPARE(reopenedOn, QStringLiteral("2024/04/05"));
    // Closing the modal window leaves the form loaded.
    QVERIFY(Calendar::isLoaded());
}

// The clerk's keys from the day the calendar opens on: arrows move a day or a week, PageUp and
// PageDown a month, Enter picks the day under the cursor.
void TestCalendar::keyboardPicksADay_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QDate>("picked");

    // 20 March 2024 is the start date of every row.
    const QDate start(2024, 3, 20); // a Wednesday
    QTest::newRow("Enter alone") << QList<int>{Qt::Key_Return} << start;
    QTest::newRow("a day on") << QList<int>{Qt::Key_Right, Qt::Key_Return} << QDate(2024, 3, 21);
    QTest::newRow("a day back, keypad Enter")
        << QList<int>{Qt::Key_Left, Qt::Key_Enter} << QDate(2024, 3, 19);
    QTest::newRow("a week on") << QList<int>{Qt::Key_Down, Qt::Key_Return} << QDate(2024, 3, 27);
    QTest::newRow("a week back") << QList<int>{Qt::Key_Up, Qt::Key_Return} << QDate(2024, 3, 13);
    QTest::newRow("next month") << QList<int>{Qt::Key_PageDown, Qt::Key_Return} << QDate(2024, 4, 20);
    // PageUp goes to 20 February 2024, Down to the 27th, and the two Rights to the 28th and then
    // the 29th, the last day of a leap February.
    QTest::newRow("previous month, end of February")
        << QList<int>{Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}
        << QDate(2024, 2, 29);
}

void TestCalendar::keyboardPicksADay()
{
    QFETCH(QList<int>, keys);
    QFETCH(QDate, picked);

    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        // Keys go to the focused widget when there is one, so the grid's own key handling is
        // reached; otherwise they go to the window.
        for (const int key : keys)
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key(key));
        // A key that did not pick leaves the window open: leave it, so that the check fails.
        if (window->isVisible())
            window->close();
    });
    // True only if the last key in the list picked a day; the handler otherwise closes the window,
    // and PickDate then returns false.
    QVERIFY(frmFgDate::PickDate(QDate(2024, 3, 20)));
    QCOMPARE(frmFgDate::DATEPICKED(), picked);
}

// Six weeks of seven days: the Saturday column is whole in view, no scroll bar over it.
void TestCalendar::wholeWeekShows()
{
    int saturdayRight = 0, viewportWidth = 0, lastWeekBottom = 0, viewportHeight = 0;
    bool scrollBars = true;
    onModalWindow(QStringLiteral("frmFgDate"), [&](QWidget* window) {
        platform::FlexGridView* view = calendarView(window);
        // Cell (6, 6) is the Saturday of the sixth week row. It exists even when no day is shown
        // in it, so its rect bounds the whole grid.
        const QRect saturday = view->visualRect(view->grid().cellIndex(6, 6));
        saturdayRight = saturday.right();
        lastWeekBottom = saturday.bottom();
        viewportWidth = view->viewport()->width();
        viewportHeight = view->viewport()->height();
        scrollBars = view->verticalScrollBar()->isVisible() || view->horizontalScrollBar()->isVisible();
        window->close();
    });
    // Opening PickDate on 1 August 2015 shows six week rows, and the window is closed without a
    // pick.
    QVERIFY(!frmFgDate::PickDate(QDate(2015, 8, 1))); // August 2015 reaches the sixth week
    QVERIFY(!scrollBars);
    QVERIFY2(saturdayRight < viewportWidth,
             qPrintable(QStringLiteral("%1 in %2").arg(saturdayRight).arg(viewportWidth)));
    QVERIFY2(lastWeekBottom < viewportHeight,
             qPrintable(QStringLiteral("%1 in %2").arg(lastWeekBottom).arg(viewportHeight)));
}

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
