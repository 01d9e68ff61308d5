// A generic Qt plugin that a test loads into the real program (QT_QPA_GENERIC_PLUGINS=
// "zozebuttonpresser:<button>;<button>...") to press its buttons one after the other as the clerk
// would, each once it shows on the window in front: the program itself stays as it ships.
#include <QApplication>
#include <QGenericPlugin>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int PollMilliseconds = 100;

class ButtonPresser : public QObject {
public:
    explicit ButtonPresser(const QString& buttonNames)
        : m_buttonNames(buttonNames.split(u';', Qt::SkipEmptyParts))
    {
        connect(&m_poll, &QTimer::timeout, this, &ButtonPresser::pressWhenShown);
        m_poll.start(PollMilliseconds);
    }

private:
    void pressWhenShown()
    {
        if (m_buttonNames.isEmpty()) {
            m_poll.stop();
            return;
        }
        // A modal window takes the clerk's clicks while it is open.
        QWidget* modal = QApplication::activeModalWidget();
        const QWidgetList windows = modal ? QWidgetList{modal} : QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            auto* button = window->findChild<QPushButton*>(m_buttonNames.first());
            if (window->isVisible() && button && button->isVisible()) {
                m_buttonNames.removeFirst();
                button->click();
                return;
            }
        }
    }

    QStringList m_buttonNames;
    QTimer m_poll;
};

} // namespace

class ButtonPresserPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ButtonPresser.json")
public:
    QObject* create(const QString& key, const QString& specification) override
    {
        if (key.compare(QLatin1String("zozebuttonpresser"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new ButtonPresser(specification);
    }
};

#include "ButtonPresser.moc"
