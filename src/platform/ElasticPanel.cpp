#include "platform/ElasticPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace platform {

ElasticPanel::ElasticPanel(QWidget* parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
    , m_floodColor(Qt::blue)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    m_label->setAlignment(Qt::AlignCenter);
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
