#pragma once

#include "support/ScriptedClerk.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A program folder (with LOG/) and a settings store of its own, so a test sees only what it
// wrote itself. The program is named "ZOZE" as the real one.
class ProgramSandbox {
public:
    ProgramSandbox();
    ~ProgramSandbox();

    // The folder that holds the program folder ("program") and the settings ("config"); in a
    // test's run as the throwaway account, the one its parent prepared.
    QString root() const;
    QString folder() const;
    QString path(const QString& relative) const;
    QByteArray readFile(const QString& relative) const;
    void setSetting(const QString& application, const QString& section, const QString& key,
                    const QString& value) const;
    // Points the store system's settings at the store database: the program starts in-store on it.
    void pointAtDatabase(const QString& connection) const;

private:
    QTemporaryDir m_dir;
    QString m_root;
};

// One test's world: its own program folder and settings, the scripted clerk answering the
// windows, and no store connection left behind for the next test.
class TestWorld {
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    ProgramSandbox sandbox;
    ScriptedClerk clerk;
};

// The PostgreSQL server the test script started (ZOZE_TEST_PG* in the environment).
bool postgresConfigured();
// Its ADO connection string; an empty password takes the configured one.
QString postgresConnectionString(const QString& database = {}, const QString& password = {});
QString postgresPassword();

// A SQLite file in `folder` holding an empty database, and its connection string.
QString createSqliteFile(const QString& folder, const QString& name = QStringLiteral("store.db"));
QString sqliteConnectionString(const QString& file);

// The text of a PDF as pdftotext reads it ("" when it cannot).
QString pdfText(const QString& path);

// A word of a PDF as pdftotext -bbox reads it: its box in points from the top left corner of
// its page, and that page's size.
struct PdfWord {
    QString text;
    QRectF box;
    QSizeF page;
};
QList<PdfWord> pdfWords(const QString& path);

} // namespace testsupport

// Tests that need the PostgreSQL server fail in CI when it is missing, and skip elsewhere.
#define ZOZE_REQUIRE_POSTGRES()                                                                              \
    do {                                                                                                     \
        if (!testsupport::postgresConfigured()) {                                                            \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                QFAIL("the PostgreSQL test server is not configured (ZOZE_TEST_PGHOST)");                    \
            QSKIP("no PostgreSQL test server (run the tests through scripts/test.sh)");                      \
        }                                                                                                    \
    } while (false)
