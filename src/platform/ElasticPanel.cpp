#include "platform/ElasticPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace platform {

namespace {

// The lines a text takes at a width: its own line breaks, then wraps at word boundaries, or
// inside a word that does not fit a line (a connection string, a path).
QStringList wrappedLines(const QString& text, const QFont& font, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString& paragraph :
         QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

// A label that draws its text in the panel's wrapped lines, centred as a whole.
class CaptionLabel : public QLabel {
public:
    using QLabel::QLabel;

    QStringList lines() const { return wrappedLines(text(), font(), contentsRect().width()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        const QStringList shown = lines();
        const int lineHeight = fontMetrics().lineSpacing();
        const QRect area = contentsRect();
        int top = area.top() + (area.height() - lineHeight * int(shown.size())) / 2;
        for (const QString& line : shown) {
            painter.drawText(QRect(area.left(), top, area.width(), lineHeight), Qt::AlignCenter, line);
            top += lineHeight;
        }
    }
};

} // namespace

ElasticPanel::ElasticPanel(QWidget* parent)
    : QFrame(parent)
    , m_label(new CaptionLabel(this))
    , m_floodColor(Qt::blue)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    m_label->setAlignment(Qt::AlignCenter);
    // Captions carry texts from hosts and databases: markup in them is never interpreted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_label);
}

QString ElasticPanel::caption() const
{
    return m_label->text();
}

void ElasticPanel::setCaption(const QString& caption)
{
    m_label->setText(caption);
}

QStringList ElasticPanel::shownLines() const
{
    return static_cast<const CaptionLabel*>(m_label)->lines();
}

void ElasticPanel::setFloodPercent(int percent)
{
    m_floodPercent = qBound(0, percent, 100);
    update();
}

void ElasticPanel::setFloodColor(const QColor& color)
{
    m_floodColor = color;
    update();
}

void ElasticPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_floodPercent <= 0)
        return;
    QPainter painter(this);
    QRect bar = contentsRect();
    bar.setWidth(bar.width() * m_floodPercent / 100);
    painter.fillRect(bar, m_floodColor);
}

} // namespace platform
