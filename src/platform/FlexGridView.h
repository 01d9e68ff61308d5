#pragma once

#include "platform/FlexGrid.h"

#include <QPointer>
#include <QTableView>

namespace platform {

// The key code of a key as the store system's key events number them (13 Enter, 38 Up,
// 112 F1 ...); 0 for keys without one.
int windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The shift argument of a key event: 1 Shift, 2 Ctrl, 4 Alt, added up.
int windowsShiftMask(Qt::KeyboardModifiers modifiers);

// The grid control on a window: shows its own FlexGrid with the fixed rows as the heading,
// hides the rows under a collapsed outline row, sizes columns and rows from their twips,
// and turns the clerk's actions into the grid's events. While the grid's redraw is off the
// view does not paint; switching it on lays the grid out and paints it once.
//
// Events are signals, delivered directly (same thread), in the order the clerk causes them:
//  - keyDown(keyCode, shift), then keyPress(keyAscii) for a key that types a character.
//    Setting keyCode or keyAscii to 0 swallows the key; another keyAscii types that
//    character instead.
//  - beforeEdit(row, col, cancel) before a cell editor opens; cancel = true keeps it shut.
//  - validateEdit(row, col, cancel) when the clerk ends an edit: editText() is the typed
//    text, which the handler may read and change with setEditText(); cancel = true keeps
//    the editor open and the cell unchanged, or, when the edit ends because the editor lost
//    the focus, closes the editor on the cell's text from before the edit.
//  - afterEdit(row, col) once the text is in the cell and the editor closed. Escape ends
//    an edit without validateEdit or afterEdit. When Enter, Tab or Shift+Tab ended the edit,
//    keyDown follows with that key, as on a data-entry sheet where the key moves on.
//  - click() and dblClick() after a mouse click or double click, on a cell or the heading;
//    mouseRow() and mouseCol() tell where (-1 outside the cells).
class FlexGridView : public QTableView {
    Q_OBJECT
public:
    explicit FlexGridView(QWidget* parent = nullptr);

    FlexGrid& grid() { return *m_grid; }
    const FlexGrid& grid() const { return *m_grid; }

    // The text in the open cell editor, or during validateEdit the text the clerk typed.
    QString editText() const;
    void setEditText(const QString& text);
    bool isEditing() const { return m_editor != nullptr; }

    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }

    int twipsToPixelsX(int twips) const;
    int twipsToPixelsY(int twips) const;
    int pixelsToTwipsX(int pixels) const;
    int pixelsToTwipsY(int pixels) const;
    // The size of the control in twips.
    int widthTwips() const { return pixelsToTwipsX(width()); }
    int heightTwips() const { return pixelsToTwipsY(height()); }

Q_SIGNALS:
    void beforeEdit(int row, int col, bool& cancel);
    void validateEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);
    void keyDown(int& keyCode, int shift);
    void keyPress(int& keyAscii);
    void click();
    void dblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

protected Q_SLOTS:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class FlexGridEditGate;
    // Asks beforeEdit; on consent notes the cell the editor opens on.
    bool openEditGate(const QModelIndex& index);
    void editorOpened(QWidget* editor) { m_editor = editor; }

    void connectGrid();
    void applyAll();
    void applyBehavior();
    void applyColumn(int col);
    void applyRowHeights();
    void applyRowHeight(int row);
    void applyHeaderHeight();
    void applyOutline();
    void applyCurrentCell();
    void applySelection();
    void applyRowSelection(int row);
    void applyTopRow();
    void takeTopRow();
    void takeMousePosition(const QPoint& position);
    void headingClicked(int col);
    void redrawSwitched(bool on);
    void forgetEdit();

    FlexGrid* m_grid;
    QPointer<QWidget> m_editor;
    QString m_editText;
    int m_editRow = -1;
    int m_editCol = -1;
    bool m_editAccepted = false;   // the last validateEdit let the text into the cell
    bool m_keepEditor = false;     // the last validateEdit cancelled: the editor stays open
    bool m_syncing = false;        // the view is taking up the grid's state, or the reverse
    bool m_appliedOnReset = false; // the last model reset applied the state with redraw on
    int m_mouseRow = -1;
    int m_mouseCol = -1;
};

} // namespace platform
