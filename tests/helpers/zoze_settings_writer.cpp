// Writes keys <prefix>1 … <prefix><count> of one settings file, one write each, so that a test
// can run several writers at once against the same file. Exit status 1 on the first failed write.
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    const QString& settingsApplication = arguments[1];
    const QString& section = arguments[2];
    const QString& prefix = arguments[3];
    const int count = arguments[4].toInt();
    for (int i = 1; i <= count; ++i)
        if (!platform::Settings::set(settingsApplication, section, prefix + QString::number(i),
                                     QString::number(i)))
            return 1;
    return 0;
}
