#pragma once

#include <QDate>
#include <QDialog>
#include <QVariant>

class QLabel;
class QPushButton;

namespace platform {
class FlexGrid;
class FlexGridView;
} // namespace platform

namespace common {

class ImageBox;

// The month calendar that date boxes open on double-click, so that a day can be picked by
// touch. It is loaded once and only hidden between calls, so each call opens on the month
// shown when it was last hidden.
class frmFgDate : public QDialog {
    Q_OBJECT
public:
    frmFgDate();

    // True when the clerk clicked a day; DATEPICKED then holds it. A pvDate that reads as a
    // date opens on its month, any other given value on today's; none keeps the last month.
    static bool PickDate(const QVariant& pvDate = {});
    // The day picked by the last successful PickDate.
    static QDate DATEPICKED();

    // Draws the month of `date` with `date` selected.
    void DoCalendar(const QDate& date);

private:
    void buildHeading();
    void buildCalendar();
    void fgCal_Click(int row, int col);
    void fgCal_KeyDown(int& keyCode, int shift);
    void imgPrev_Click();
    void imgNext_Click();
    void showMonthFromLabel(int months, const QString& procedureName);
    void sizeCalendar(int lastRow);

    ImageBox* imgPrev = nullptr;
    QLabel* Label1 = nullptr;
    ImageBox* imgNext = nullptr;
    QLabel* lblDate = nullptr;
    QPushButton* cmdExit = nullptr;
    platform::FlexGrid* fgCal = nullptr;
    platform::FlexGridView* fgCalView = nullptr;

    QDate m_datePicked;
    QString m_pickText; // the window's tag: "" until a day is picked in the current call
};

} // namespace common
