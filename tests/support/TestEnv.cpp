/*
 * Sets up each test's environment. It provides a sandboxed program folder and config location,
 * installs the scripted clerk for the test's lifetime, and builds PostgreSQL and SQLite connection
 * strings. It also reads generated PDFs back through the pdftotext tool. ProgramSandbox points the
 * platform's program folder and XDG_CONFIG_HOME into its root on construction, and clears the
 * program folder when destroyed. TestWorld builds the sandbox before the clerk and drops the
 * global store connection in its destructor body, before the clerk uninstalls itself and the
 * sandbox goes.
 */
#include "support/TestEnv.h"

#include "support/OtherUser.h"

#include "db/globals.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QUuid>

namespace testsupport {

// m_dir is declared before m_root, so the temporary folder already exists when its path is taken
// here.
ProgramSandbox::ProgramSandbox()
    : m_root(isThrowawayChild() ? handedFolder() : m_dir.path())
{
    // mkpath also creates the missing parents, so root/program/LOG and root/config both exist
    // afterwards.
    QDir(m_root).mkpath(QStringLiteral("program/LOG"));
    QDir(m_root).mkpath(QStringLiteral("config"));
    // An empty relative path gives the program folder itself.
    platform::setProgramFolder(path(QString()));
    platform::setProgramName(QStringLiteral("ZOZE"));
    // The variable is set for the whole process and is not restored by the destructor.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(m_root).filePath(QStringLiteral("config"))));
}

QString ProgramSandbox::root() const
{
    return m_root;
}

ProgramSandbox::~ProgramSandbox()
{
    platform::setProgramFolder(QString());
}

QString ProgramSandbox::folder() const
{
    return QDir(m_root).filePath(QStringLiteral("program"));
}

QString ProgramSandbox::path(const QString& relative) const
{
    // An empty relative path gives the program folder; anything else is joined beneath it.
    return relative.isEmpty() ? folder() : QDir(folder()).filePath(relative);
}

QByteArray ProgramSandbox::readFile(const QString& relative) const
{
    QFile file(path(relative));
    // A missing or unreadable file gives an empty array, which looks the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramSandbox::setSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) const
{
    platform::Settings::set(application, section, key, value);
}

void ProgramSandbox::pointAtDatabase(const QString& connection) const
{
    // Names the application ZOZE under SYS/WQ/APID, then stores the connection string under
    // WQ_KIT/ADOCntStr with that same name as the key.
    setSetting(QStringLiteral("SYS"), QStringLiteral("WQ"), QStringLiteral("APID"), QStringLiteral("ZOZE"));
    setSetting(QStringLiteral("WQ_KIT"), QStringLiteral("ADOCntStr"), QStringLiteral("ZOZE"), connection);
}

TestWorld::TestWorld()
{
    common::setClerk(&clerk);
}

TestWorld::~TestWorld()
{
    db::gConn.reset();
}

bool postgresConfigured()
{
    return qEnvironmentVariableIsSet("ZOZE_TEST_PGHOST");
}

QString postgresPassword()
{
    return qEnvironmentVariable("ZOZE_TEST_PGPASSWORD");
}

QString postgresConnectionString(const QString& database, const QString& password)
{
    // Every field comes from ZOZE_TEST_PG* variables, and an unset variable leaves its field
    // empty. An empty database argument falls back to ZOZE_TEST_PGDATABASE, and an empty password
    // falls back to ZOZE_TEST_PGPASSWORD.
    return QStringLiteral("Provider=PostgreSQL OLE DB Provider;Data Source=%1;Port=%2;Location=%3;User ID=%4;"
                          "Password=%5")
        .arg(qEnvironmentVariable("ZOZE_TEST_PGHOST"), qEnvironmentVariable("ZOZE_TEST_PGPORT"),
             database.isEmpty() ? qEnvironmentVariable("ZOZE_TEST_PGDATABASE") : database,
             qEnvironmentVariable("ZOZE_TEST_PGUSER"), password.isEmpty() ? postgresPassword() : password);
}

QString createSqliteFile(const QString& folder, const QString& name)
{
    const QString file = QDir(folder).filePath(name);
    // A UUID names the Qt connection, so repeated calls never reuse one another's registered
    // connection.
    const QString connection = QUuid::createUuid().toString();
    {
        // The handle lives in its own block because Qt's removeDatabase expects no QSqlDatabase
        // copy to remain. Opening the connection is what creates the file on disk.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.open();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return file;
}

QString sqliteConnectionString(const QString& file)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A run longer than 30 seconds, or a non-zero exit, gives "".
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QList<PdfWord> pdfWords(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // One alternation matches either a page tag (groups 1–2) or a word tag (groups 3–7). Only a
    // page match fills group 1.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    QList<PdfWord> words;
    QSizeF page;
    for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
        // A page tag updates the size, and each later word carries the size of the last page tag
        // before it.
        if (match.capturedLength(1) > 0) {
            page = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
            continue;
        }
        const QPointF topLeft(match.captured(3).toDouble(), match.captured(4).toDouble());
        const QPointF bottomRight(match.captured(5).toDouble(), match.captured(6).toDouble());
        words.append({match.captured(7), QRectF(topLeft, bottomRight), page});
    }
    return words;
}

} // namespace testsupport
