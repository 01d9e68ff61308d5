/*
 * Places top-level windows on their screen, kept clear of a task bar whose height is given in
 * twips, and gives controls twips geometry and palette colours through the platform twips
 * conversions. ImageBox makes a QLabel a stretched picture that emits clicked on a left-button
 * release.
 */
#include "common/basWindow.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace common {

namespace {

// The task bar of the store PCs, which the placements keep clear of.
constexpr int TaskBarTwips = 375;

QRect screenGeometry(const QWidget* window)
{
    // A window not yet on a screen measures against the primary screen; with no screen at all the
    // empty rectangle places it from 0,0.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

void CenterWindow(QWidget* window)
{
    if (!window)
        return;
    const QRect screen = screenGeometry(window);
    // Frame geometry includes the title bar, so the whole window is centred, not just its client
    // area.
    const QSize size = window->frameGeometry().size();
    // Example: a 1080-pixel-high screen, a 600-pixel window and a 25-pixel task bar give a top of
    // (1080 - 600 - 25) / 2 = 227.
    window->move(screen.left() + (screen.width() - size.width()) / 2,
                 screen.top() +
                     (screen.height() - size.height() - platform::twipsToPixels(TaskBarTwips)) / 2);
}

void PlaceBottomRight(QWidget* window)
{
    if (!window)
        return;
    const QRect screen = screenGeometry(window);
    const QSize size = window->frameGeometry().size();
    window->move(screen.left() + screen.width() - size.width(),
                 screen.top() + screen.height() - size.height() - platform::twipsToPixels(TaskBarTwips));
}

void setTwipsGeometry(QWidget* control, int left, int top, int width, int height)
{
    control->setGeometry(platform::twipsRect(left, top, width, height));
}

void setColors(QWidget* control, const QColor& back, const QColor& text)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, back);
    // Window, Base and Button together cover containers, edit boxes and buttons, so one call
    // colours any of them.
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Button, back);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void setTextColor(QWidget* control, const QColor& text)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, text);
    control->setPalette(palette);
}

ImageBox::ImageBox(QWidget* parent)
    : QLabel(parent)
{
    setScaledContents(true);
}

void ImageBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the picture, so pressing and dragging off cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace common
