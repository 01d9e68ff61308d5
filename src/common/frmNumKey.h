#pragma once

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;

namespace platform {
class ElasticPanel;
}

namespace common {

// The on-screen numeric keypad for touch entry. It is loaded once and only hidden between
// calls; it does not check what is typed, each caller validates the text itself.
class frmNumKey : public QDialog {
    Q_OBJECT
public:
    frmNumKey();

    // Each returns True when the clerk confirmed; then pvInputText holds the typed text,
    // otherwise pvInputText is left as it was.
    static bool ShowInput(QString& pvInputText, const QString& pvDefault = {});
    static bool ShowInput2(QString& pvInputText, const QString& pvHead, const QString& pvDefault = {});
    static bool EnterPWD(QString& pvInputText, const QString& pvDefault = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Display { Plain, Password };

    static bool openKeypad(QString& pvInputText, const QString& caption, const QString& prompt,
                           Display display, const QString& pvDefault);
    void prepare(const QString& caption, const QString& prompt, Display display, const QString& pvDefault);

    void buildKeys();
    QPushButton* addKey(const QString& name, const QString& text, int left, int top, int width, int height,
                        double pointSize);

    void appendToDisplay(const QString& text);
    void cmdNum_Click(int index);
    void cmdBack_Click();
    void cmdDel_Click();
    void cmdEnter_Click();
    void cmdExit_Click();
    bool Form_KeyDown(int key);
    bool Form_KeyPress(QChar keyAscii);

    QLineEdit* txtDisp = nullptr;
    std::array<QPushButton*, 11> cmdNum{};
    QPushButton* cmdDot = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdEnter = nullptr;
    platform::ElasticPanel* elaSBar = nullptr;
    platform::ElasticPanel* elaMsg = nullptr;

    bool m_confirmed = false;
    bool m_closedByTitleBar = false;
};

} // namespace common
