#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QLabel;

namespace platform {

// A panel with a centred caption and a fill bar behind it; the status line flashes by
// setting the fill percentage.
class ElasticPanel : public QFrame {
    Q_OBJECT
public:
    explicit ElasticPanel(QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    // The caption as it is shown: its lines, each wrapped to the panel's width at a word boundary
    // where it can and inside a word too long for a line, so that nothing of it is cut off.
    QStringList shownLines() const;

    int floodPercent() const { return m_floodPercent; }
    void setFloodPercent(int percent);

    void setFloodColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    int m_floodPercent = 0;
    QColor m_floodColor;
};

} // namespace platform
