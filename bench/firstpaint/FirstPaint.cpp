// A generic Qt plugin that the start-up benchmark loads into the real program
// (QT_QPA_GENERIC_PLUGINS=zozefirstpaint): the program ends once its main window has painted
// for the first time, so that the time from starting the process to its end is the start-up
// a clerk waits for, plus an exit that does not depend on the order.
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

namespace {

class QuitAfterFirstPaint : public QObject {
public:
    QuitAfterFirstPaint() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The order grid lives in the main window only; its paint is the window's first paint.
        if (event->type() == QEvent::Paint && !m_quitting && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window()->findChild<QWidget*>(QStringLiteral("fgOrder"))) {
            m_quitting = true;
            // After the paint that has begun: the whole window is drawn in this pass.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_quitting = false;
};

} // namespace

class FirstPaintPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "FirstPaint.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        if (key.compare(QLatin1String("zozefirstpaint"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new QuitAfterFirstPaint;
    }
};

#include "FirstPaint.moc"
