#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTimer;

namespace common {

class ImageBox;

// A message that beeps once a second and closes by itself, or at once on any key or click.
// Each message gets a freshly loaded window that is unloaded when it closes.
class frmMsg : public QDialog {
    Q_OBJECT
public:
    frmMsg();

    // Returns when the window has closed.
    static void SHOWMSG(QString message, int seconds = DefaultSeconds);

    static constexpr int DefaultSeconds = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showModal(const QString& message, int seconds);
    void Timer1_Timer();
    void unloadForm();

    QFrame* Frame1 = nullptr;
    QPlainTextEdit* txtMsg = nullptr;
    ImageBox* imgLogo = nullptr;
    QLabel* lblCustName = nullptr;
    QLabel* lblMsg = nullptr;
    QTimer* Timer1 = nullptr;

    qint16 m_showSeconds = DefaultSeconds;
    qint16 m_ticks = 0;
};

} // namespace common
