#include "platform/DiagnosticLog.h"

#include "platform/SharedFiles.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

// Debug and info messages are off until a rule switches them on; warnings stay on.
Q_LOGGING_CATEGORY(lcDb, "zoze.db", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrder, "zoze.order", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "zoze.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHost, "zoze.host", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFtp, "zoze.ftp", QtWarningMsg)

namespace platform {

namespace {

struct LogSink {
    QMutex mutex;
    QFile file;
    // A file opened from its descriptor forgets its name: the sink keeps it.
    QString path;
    qint64 maxBytes = DiagnosticLogMaxBytes;
    QtMessageHandler previous = nullptr;
};

LogSink& sink()
{
    static LogSink instance;
    return instance;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

bool openLog(LogSink& log)
{
    log.file.setFileName(log.path);
    return openToAppend(log.file).ok();
}

// Moves the full file aside, replacing the earlier one, and opens it empty.
bool startAnew(LogSink& log)
{
    log.file.close();
    const QString earlier = log.path + QStringLiteral(".1");
    QFile::remove(earlier);
    QFile::rename(log.path, earlier);
    return openLog(log);
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogSink& log = sink();
    if (!context.category || qstrncmp(context.category, "zoze.", 5) != 0) {
        if (log.previous)
            log.previous(type, context, message);
        return;
    }
    const QByteArray line = QDateTime::currentDateTime().toString(u"yyyy/MM/dd hh:mm:ss.zzz").toUtf8() + ' ' +
                            context.category + ' ' + levelName(type) + ": " + message.toUtf8() + '\n';
    const QMutexLocker lock(&log.mutex);
    // Opened at the first message, so that a log left off costs start-up nothing and leaves no
    // empty file. Without the file the messages are dropped: the log is a help, never a reason
    // to stop.
    if (!log.file.isOpen() && !openLog(log))
        return;
    if (log.file.size() > 0 && log.file.size() + line.size() > log.maxBytes && !startAnew(log))
        return;
    log.file.write(line);
    log.file.flush();
}

} // namespace

void installDiagnosticLog(const QString& logFile, const QString& rules, qint64 maxBytes)
{
    LogSink& log = sink();
    {
        const QMutexLocker lock(&log.mutex);
        log.file.close();
        log.path = logFile;
        log.maxBytes = maxBytes;
    }
    QLoggingCategory::setFilterRules(QString(rules).replace(u';', u'\n'));
    const QtMessageHandler previous = qInstallMessageHandler(writeMessage);
    if (previous != writeMessage)
        log.previous = previous;
}

} // namespace platform
