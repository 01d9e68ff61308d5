#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>

class QWidget;

namespace common {

// Places the window in the middle of its screen, a task bar's height (375 twips) higher than
// the exact middle. Failures are ignored: a window that cannot be placed stays where it is.
void CenterWindow(QWidget* window);

// Places the window in the bottom right corner of its screen, above the task bar.
void PlaceBottomRight(QWidget* window);

// Puts a control at a layout position given in twips.
void setTwipsGeometry(QWidget* control, int left, int top, int width, int height);

// Back and text colours of a control, filled behind it.
void setColors(QWidget* control, const QColor& back, const QColor& text);
// Text colour alone, for controls that let their container show through.
void setTextColor(QWidget* control, const QColor& text);

// A store-system window that is loaded on its first use and stays loaded, hidden between
// uses, until it is unloaded (its title-bar close box unloads some of them).
template <class Form> class LoadedForm {
public:
    static Form& load()
    {
        if (!slot())
            slot() = new Form;
        return *slot();
    }
    static bool isLoaded() { return !slot().isNull(); }
    static void unload() { delete slot().data(); }

private:
    static QPointer<Form>& slot()
    {
        static QPointer<Form> form;
        return form;
    }
};

// A stretched picture that reports clicks, as the store system's image control does.
class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace common
