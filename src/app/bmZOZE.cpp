#include "app/bmZOZE.h"

#include "app/fmZOZE.h"
#include "common/RealClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/globals.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <memory>

namespace app {

int sub_Main(int argc, char** argv)
{
    QApplication application(argc, argv);
    common::installRealWindows();
    // The store connection is closed and dropped while Qt's SQL drivers are still there: they go
    // with the application object, and the global connection would outlive them.
    const auto dropConnection = qScopeGuard([] { db::gConn.reset(); });
    int exitCode = 0;
    std::unique_ptr<platform::SingleInstance> instance;
    std::unique_ptr<fmZOZE> window;
    common::Trap(QStringLiteral("sub_Main"), [&] {
        instance =
            std::make_unique<platform::SingleInstance>(platform::programName(), platform::programFolder());
        if (!instance->isFirst())
            return;
        QDir::setCurrent(platform::programFolder());
        platform::installFontSubstitutes();
        const QString logFolder = QDir(platform::programFolder()).filePath(QStringLiteral("LOG"));
        if (!common::FolderExists(logFolder))
            QDir().mkpath(logFolder);
        common::startDiagnosticLog();
        window = std::make_unique<fmZOZE>();
        window->InitFrom();
        window->show();
        exitCode = QApplication::exec();
    });
    return exitCode;
}

} // namespace app
