/*
 * Asks the clerk to confirm or answer a message, optionally listing the rows of a recordset under
 * it. SHOWMSG and CHOOSE both load the one shared window and call showMsg. showMsg fills the
 * message and the list, lays out one or two buttons, picks the tall or short height and runs the
 * dialog modally. The button handlers record the answer in m_answer and m_buttonPressed and hide
 * the window. A close-box close sets m_closedByTitleBar, and the caller then unloads the window so
 * the next call builds a new one.
 */
#include "common/frmSure.h"

#include "common/basBase.h"
#include "common/basWindow.h"
#include "platform/Db.h"
#include "platform/ElasticPanel.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QPushButton>

namespace common {

namespace {

constexpr int WindowWidth = 6195;
constexpr int TallHeight = 5910;
constexpr int ShortHeight = 4200;
constexpr int BarHeight = 795;
constexpr int ButtonTop = 90;

// The store system's Trim: blanks only, so a message of line breaks still shows.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only spaces are stripped; tabs and line breaks count as content.
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// A field value as the list shows it; dates in the store's own form.
QString valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

platform::ElasticPanel* addPanel(QWidget* parent, const QString& name, int left, int top, int width,
                                 int height)
{
    auto* panel = new platform::ElasticPanel(parent);
    panel->setObjectName(name);
    setTwipsGeometry(panel, left, top, width, height);
    return panel;
}

QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Every button starts at the left edge; placeButtons sets the horizontal positions on each
    // call.
    setTwipsGeometry(button, 0, ButtonTop, 1875, 615);
    button->setFont(platform::layoutFont(QStringLiteral("新細明體"), 14.25, true));
    return button;
}

} // namespace

frmSure::frmSure()
{
    setObjectName(QStringLiteral("frmSure"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(platform::twipsToPixels(WindowWidth), platform::twipsToPixels(TallHeight));

    ela1 = addPanel(this, QStringLiteral("ela1"), 90, 90, 6015, 4425);
    elaMsg = addPanel(ela1, QStringLiteral("elaMsg"), 60, 135, 5850, 4080);
    elaMsg->setFont(platform::layoutFont(QStringLiteral("Times New Roman"), 15.75, true));

    elaList = addPanel(this, QStringLiteral("elaList"), 90, 2940, 6015, 1590);
    fgListView = new platform::FlexGridView(elaList);
    fgListView->setObjectName(QStringLiteral("fgList"));
    fgList = &fgListView->grid();
    setTwipsGeometry(fgListView, 120, 90, 5790, 1410);

    elaSure = addPanel(this, QStringLiteral("elaSure"), 0, TallHeight - BarHeight, WindowWidth, BarHeight);
    cmdOK = addButton(elaSure, QStringLiteral("cmdOK"), QStringLiteral("確定"));
    cmdCancel = addButton(elaSure, QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    connect(cmdOK, &QPushButton::clicked, this, &frmSure::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSure::cmdCancel_Click);

    Trap(QStringLiteral("frmSure_Form_Load"), [&] {
        elaMsg->setCaption(QString());
        // The list starts empty and hidden; showMsg shows it only when PickRST has filled it with
        // records.
        fgList->setRows(0);
        fgList->setCols(0);
        elaList->hide();
    });
}

bool frmSure::SHOWMSG(const QString& message, const QString& title, const QString& answerMode,
                      platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                      const bool& shortForm)
{
    bool answer = false;
    Trap(QStringLiteral("frmSure_ShowMsg"), [&] {
        frmSure& form = LoadedForm<frmSure>::load();
        answer = form.showMsg(message, title, answerMode, records, okCaption, cancelCaption, shortForm);
        // The answer was already read, so unloading here only means the next call builds a fresh
        // window.
        if (form.m_closedByTitleBar)
            LoadedForm<frmSure>::unload();
    });
    return answer;
}

std::optional<bool> frmSure::CHOOSE(const QString& message, const QString& title, const QString& okCaption,
                                    const QString& cancelCaption)
{
    std::optional<bool> choice;
    Trap(QStringLiteral("frmSure_ShowMsg"), [&] {
        frmSure& form = LoadedForm<frmSure>::load();
        const bool answer =
            form.showMsg(message, title, QStringLiteral("Y"), nullptr, okCaption, cancelCaption, false);
        // Without an OK or Cancel press, as after the close box or Esc, CHOOSE returns no value,
        // which tells a closed window apart from Cancel.
        if (form.m_buttonPressed)
            choice = answer;
        if (form.m_closedByTitleBar)
            LoadedForm<frmSure>::unload();
    });
    return choice;
}

bool frmSure::showMsg(const QString& message, const QString& title, const QString& answerMode,
                      platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                      bool shortForm)
{
    platform::ui::doEvents();
    elaMsg->setCaption(message);
    if (records)
        PickRST(*records);
    // A single column holds only the field names: there is no record to show.
    elaList->setVisible(fgList->rows() != 0 && fgList->cols() != 1);
    ela1->setVisible(!trimBlanks(message).isEmpty());
    cmdOK->setText(okCaption);
    cmdCancel->setText(cancelCaption);
    setWindowTitle(title);
    // Mode "N", in either case, shows OK alone; every other mode shows both buttons.
    placeButtons(answerMode.compare(u"N", Qt::CaseInsensitive) == 0);
    // The short height is used only when the caller asks for it and the list has no rows.
    const bool makeShort = fgList->rows() == 0 && shortForm;
    setFixedHeight(platform::twipsToPixels(makeShort ? ShortHeight : TallHeight));
    // The bar is moved after the height change so it sits at the bottom of either height.
    elaSure->move(0, height() - elaSure->height());
    CenterWindow(this);
    m_closedByTitleBar = false;
    // Only a press of OK says yes: closing the window or Esc leaves everything as it was,
    // whatever an earlier use answered.
    m_answer = false;
    m_buttonPressed = false;
    exec();
    return m_answer;
}

void frmSure::placeButtons(bool information)
{
    const int barWidth = elaSure->width();
    const int okWidth = cmdOK->width();
    const int top = cmdOK->y();
    if (information) {
        cmdCancel->hide();
        cmdOK->move((barWidth - okWidth) / 2, top);
        return;
    }
    // Three equal gaps: before OK, between the buttons and after Cancel.
    cmdCancel->show();
    // Example: a 6195-twip bar with two 1875-twip buttons leaves 2445, so each gap is 815: OK at
    // 815 and Cancel at 815 + 1875 + 815 = 3505.
    const int gap = (barWidth - okWidth - cmdCancel->width()) / 3;
    cmdOK->move(gap, top);
    cmdCancel->move(2 * gap + okWidth, top);
}

void frmSure::PickRST(platform::Recordset& records)
{
    Trap(QStringLiteral("frmSure_PickRST"), [&] {
        // The list is transposed: each field is a row named in fixed column 0, and each record
        // adds one column.
        fgList->setCols(1);
        fgList->setRows(0);
        // An empty recordset leaves one column and no rows, which keeps the list hidden.
        if (records.eof())
            return;
        const int fieldCount = records.fieldCount();
        for (int field = 0; field < fieldCount; ++field)
            fgList->addItem(records.fieldName(field));
        fgList->setFixedCols(1);
        // The loop moves the caller's recordset to its end, so it is left at EOF.
        for (; !records.eof(); records.moveNext()) {
            const int col = fgList->cols();
            fgList->setCols(col + 1);
            fgList->setColAlignment(col, platform::FlexGrid::Alignment::Left);
            for (int field = 0; field < fieldCount; ++field)
                fgList->setTextMatrix(field, col,
                                      records.isNull(field) ? QString() : valueText(records.value(field)));
        }
        // Every column, from the field names to the last record, is sized to its content.
        fgList->autoSize(0, fgList->cols() - 1);
    });
}

void frmSure::cmdOK_Click()
{
    m_answer = true;
    // m_buttonPressed separates a Cancel press from closing the window, which CHOOSE needs.
    m_buttonPressed = true;
    hide();
}

void frmSure::cmdCancel_Click()
{
    m_answer = false;
    m_buttonPressed = true;
    hide();
}

bool frmSure::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        platform::ui::doEvents();
    return QDialog::event(event);
}

void frmSure::closeEvent(QCloseEvent* event)
{
    // SHOWMSG and CHOOSE read this flag after exec to decide whether to unload the window.
    m_closedByTitleBar = true;
    QDialog::closeEvent(event);
}

} // namespace common
