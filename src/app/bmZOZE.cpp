#include "app/bmZOZE.h"

#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "app/fmZOZE.h"
#include "common/ClerkWindows.h"
#include "common/RealClerkWindows.h"
#include "common/SystemSettings.h"
#include "common/basBase.h"
#include "db/globals.h"
#include "platform/CoreDumps.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <cstdio>
#include <memory>
#include <optional>

namespace app {

namespace {

// Answers "--version" and "--help" without a display; nullopt lets the program start.
std::optional<int> answerCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int n = 0; n < argc; ++n)
        arguments.append(QString::fromLocal8Bit(argv[n]));
    const CommandLineRequest request = commandLineRequest(arguments);
    if (request == CommandLineRequest::None)
        return std::nullopt;
    const QCoreApplication core(argc, argv);
    std::fputs(commandLineAnswer(request).toLocal8Bit().constData(), stdout);
    return 0;
}

// The folders the program writes into exist and take files, or the clerk hears which one and
// what to do about it before anything else.
bool programFoldersReady()
{
    const QString failed = platform::prepareProgramFolders();
    if (failed.isEmpty())
        return true;
    std::fputs((platform::unwritableFolderText(failed) + u'\n').toLocal8Bit().constData(), stderr);
    common::clerk().msgBox(platform::unwritableFolderText(failed), QString::fromUtf16(common::ProgramTitle),
                           common::MsgIcon::Critical, common::MsgButtons::Ok);
    return false;
}

// A second copy of the same clerk ends silently, as the store system's programs do; another
// clerk's start hears whose copy holds the program folder, else the icon seems dead.
void tellWhoseCopyRuns(const platform::SingleInstance& instance)
{
    const QString user = instance.otherUsersCopy();
    if (user.isEmpty())
        return;
    const QString text = u"使用者 " + user + u" 的 " + platform::programName() +
                         u" 正在執行,同一台電腦一次只能開一份;請他結束程式後再開啟";
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    common::clerk().msgBox(text, QString::fromUtf16(common::ProgramTitle), common::MsgIcon::Exclamation,
                           common::MsgButtons::Ok);
}

} // namespace

int sub_Main(int argc, char** argv)
{
    platform::turnOffCoreDumps();
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zureze.ZOZE"));
    QApplication::setFont(platform::interfaceFont(QApplication::font()));
    const std::unique_ptr<QTranslator> qtTexts = platform::qtTranslations();
    if (qtTexts)
        QApplication::installTranslator(qtTexts.get());
    common::installRealWindows();
    // The store connection is closed and dropped while Qt's SQL drivers are still there: they go
    // with the application object, and the global connection would outlive them.
    const auto dropConnection = qScopeGuard([] { db::gConn.reset(); });
    int exitCode = 0;
    std::unique_ptr<platform::SingleInstance> instance;
    std::unique_ptr<fmZOZE> window;
    common::Trap(QStringLiteral("sub_Main"), [&] {
        if (!programFoldersReady()) {
            exitCode = 1;
            return;
        }
        instance =
            std::make_unique<platform::SingleInstance>(platform::programName(), platform::programFolder());
        if (!instance->isFirst())
            return tellWhoseCopyRuns(*instance);
        // Also for the IT person who started it from a terminal.
        if (const QString refusal = refuseUnreadableSettings(QStringLiteral("sub_Main"));
            !refusal.isEmpty()) {
            std::fputs((refusal + u'\n').toLocal8Bit().constData(), stderr);
            exitCode = 1;
            return;
        }
        QDir::setCurrent(platform::programFolder());
        platform::installFontSubstitutes();
        common::startDiagnosticLog();
        window = std::make_unique<fmZOZE>();
        window->InitFrom();
        window->show();
        exitCode = QApplication::exec();
    });
    return exitCode;
}

} // namespace app
