#pragma once

#include <QDialog>
#include <optional>

class QPushButton;

namespace platform {
class ElasticPanel;
class FlexGrid;
class FlexGridView;
class Recordset;
} // namespace platform

namespace common {

// The confirmation window: a message with an OK button (information) or OK and Cancel
// (a question). It stays loaded between uses, hidden, and keeps the last record list; its
// title-bar close box unloads it. Closing it (close box, Esc, Alt+F4) answers no.
class frmSure : public QDialog {
    Q_OBJECT
public:
    frmSure();

    // True when the clerk pressed OK. answerMode "N" (any case) shows OK alone. With
    // shortForm and no records the window is made short.
    static bool SHOWMSG(const QString& message, const QString& title, const QString& answerMode,
                        platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                        const bool& shortForm);

    // A question between two actions: true for OK, false for Cancel, none when the clerk closed
    // the window without a button, which must take neither.
    static std::optional<bool> CHOOSE(const QString& message, const QString& title, const QString& okCaption,
                                      const QString& cancelCaption);

    // Loads the records into fgList transposed: a row per field, a column per record.
    void PickRST(platform::Recordset& records);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool showMsg(const QString& message, const QString& title, const QString& answerMode,
                 platform::Recordset* records, const QString& okCaption, const QString& cancelCaption,
                 bool shortForm);
    void placeButtons(bool information);
    void cmdOK_Click();
    void cmdCancel_Click();

    platform::ElasticPanel* ela1 = nullptr;
    platform::ElasticPanel* elaMsg = nullptr;
    platform::ElasticPanel* elaList = nullptr;
    platform::FlexGrid* fgList = nullptr;
    platform::FlexGridView* fgListView = nullptr;
    platform::ElasticPanel* elaSure = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    bool m_answer = false;
    bool m_buttonPressed = false; // OK or Cancel ended the last use, not a close
    bool m_closedByTitleBar = false;
};

} // namespace common
