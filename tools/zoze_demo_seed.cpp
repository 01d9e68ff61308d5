// Builds the demo store database: zoze_demo_seed [options] <sqlite-file>, or in the empty
// PostgreSQL database whose ADO connection string ZOZE_SEED_POSTGRES holds (not on the command
// line, where every user of the machine would see its password): zoze_demo_seed [options] --postgres
// With --earlier-orders <folder>, the SQLite store also gets the store's earlier orders, their
// order files saved in that folder (the demo program's folder).

#include "db/basADODB.h"
#include "db/globals.h"
#include "demostore/EarlierOrders.h"
#include "demostore/StoreSeed.h"
#include "platform/Db.h"
#include "platform/RuntimeError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTextStream>

namespace {

constexpr int DefaultSalesDays = 35;

// After readArguments, exactly one of file and postgres is set.
struct Arguments {
    QString file;
    QString postgres;      // the connection string of an empty PostgreSQL database
    QString earlierOrders; // the folder of the earlier orders' files; empty: no earlier orders
    bool replace = false;
    demostore::SeedOptions options;
};

// Accepts zero and rejects negative or non-numeric values, throwing an error that names the
// option.
int wholeNumber(const QCommandLineParser& parser, const QString& name)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0)
        throw platform::RuntimeError(platform::errnum::InvalidProcedureCall,
                                     QStringLiteral("--%1 takes a whole number").arg(name));
    return value;
}

Arguments readArguments(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates a store database filled with the demo bakery (a SQLite file, or an empty "
                       "PostgreSQL database with --postgres), to try the program without the store "
                       "system's database."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("sqlite-file"),
                                 QStringLiteral("the store database to create"));
    parser.addOptions({
        {QStringLiteral("replace"), QStringLiteral("Replace the file when it exists.")},
        {QStringLiteral("date"), QStringLiteral("Business date, YYYY/MM/DD (default: today)."),
         QStringLiteral("date")},
        {QStringLiteral("store"), QStringLiteral("Store code (default: A01)."), QStringLiteral("code")},
        {QStringLiteral("products"), QStringLiteral("Generate a catalogue of this many products."),
         QStringLiteral("n")},
        {QStringLiteral("types"), QStringLiteral("Product types of the generated catalogue."),
         QStringLiteral("m")},
        {QStringLiteral("days"),
         QStringLiteral("Days of sales and production (default: %1).").arg(DefaultSalesDays),
         QStringLiteral("n")},
        {QStringLiteral("postgres"),
         QStringLiteral("Fill the empty PostgreSQL database whose ADO connection string the "
                        "environment variable ZOZE_SEED_POSTGRES holds.")},
        {QStringLiteral("earlier-orders"),
         QStringLiteral("Also save yesterday's order, sent, and the order of the day after tomorrow, not "
                        "sent, with their order files in this folder (SQLite only)."),
         QStringLiteral("folder")},
    });
    // Handles --help, --version and unknown options itself and ends the process in those cases.
    parser.process(app);
    Arguments arguments;
    if (parser.isSet(QStringLiteral("postgres"))) {
        // The connection string comes from the environment so that a password never shows on the
        // command line.
        arguments.postgres = qEnvironmentVariable("ZOZE_SEED_POSTGRES");
        if (arguments.postgres.isEmpty())
            throw platform::RuntimeError(platform::errnum::InvalidProcedureCall,
                                         QStringLiteral("--postgres takes the connection string from "
                                                        "ZOZE_SEED_POSTGRES, which is not set"));
    }
    // A file argument is needed without --postgres and none is allowed with it; otherwise the help
    // is shown and the process exits with code 2.
    if (parser.positionalArguments().size() != (arguments.postgres.isEmpty() ? 1 : 0))
        parser.showHelp(2);
    arguments.earlierOrders = parser.value(QStringLiteral("earlier-orders"));
    if (!arguments.earlierOrders.isEmpty() && !arguments.postgres.isEmpty())
        throw platform::RuntimeError(platform::errnum::InvalidProcedureCall,
                                     QStringLiteral("--earlier-orders takes a SQLite store"));
    if (arguments.postgres.isEmpty())
        arguments.file = parser.positionalArguments().constFirst();
    arguments.replace = parser.isSet(QStringLiteral("replace"));
    demostore::SeedOptions& options = arguments.options;
    // When --date is absent, the business date is the current date.
    options.businessDate = QDate::currentDate();
    if (parser.isSet(QStringLiteral("date"))) {
        options.businessDate =
            QDate::fromString(parser.value(QStringLiteral("date")), QStringLiteral("yyyy/MM/dd"));
        if (!options.businessDate.isValid())
            throw platform::RuntimeError(platform::errnum::InvalidProcedureCall,
                                         QStringLiteral("--date takes a date as YYYY/MM/DD"));
    }
    if (parser.isSet(QStringLiteral("store")))
        options.storeID = parser.value(QStringLiteral("store"));
    if (parser.isSet(QStringLiteral("products"))) {
        options.productCount = wholeNumber(parser, QStringLiteral("products"));
        // When --types is absent, there is one type per 33 products, and at least one: 100
        // products give 3 types, 20 give 1. Without --products, --types is ignored.
        options.typeCount = parser.isSet(QStringLiteral("types"))
                                ? wholeNumber(parser, QStringLiteral("types"))
                                : qMax(1, options.productCount / 33);
    }
    // Five weeks: the suggested quantities read the same weekday of the four weeks before.
    options.salesDays = DefaultSalesDays;
    if (parser.isSet(QStringLiteral("days")))
        options.salesDays = wholeNumber(parser, QStringLiteral("days"));
    return arguments;
}

void reportSeeded(const demostore::SeedOptions& options, const QString& where)
{
    QTextStream(stdout) << "Store " << options.storeID << ", business date "
                        << options.businessDate.toString(QStringLiteral("yyyy/MM/dd")) << ": " << where
                        << Qt::endl;
}

void seedEarlierOrders(const QString& connectionString, const Arguments& arguments)
{
    // Opens the SQLite store just built through the shared global connection; a failure names the
    // store file.
    if (!db::basADODB::ConnectADO(connectionString, db::gConn))
        throw platform::RuntimeError(platform::errnum::PathNotFound,
                                     QStringLiteral("Cannot open %1").arg(arguments.file));
    // Closed before the application ends: the database driver goes with it.
    const auto disconnect = qScopeGuard([] { db::gConn.reset(); });
    db::basADODB::SetDBType();
    // The earlier orders use the same business date and store as the seeded data.
    const demostore::EarlierOrders dates =
        demostore::seedEarlierOrders(arguments.earlierOrders, arguments.options);
    const QString format = QStringLiteral("yyyy/MM/dd");
    QTextStream(stdout) << "Earlier orders in " << arguments.earlierOrders << ": "
                        << dates.sent.toString(format) << " sent to head office, "
                        << dates.unsent.toString(format) << " saved, not sent yet" << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ZOZE_VERSION));
    QTextStream err(stderr);
    try {
        const Arguments arguments = readArguments(app);
        // The PostgreSQL path never touches a file, so --replace has no effect there. The report
        // masks the password of the connection string.
        if (!arguments.postgres.isEmpty()) {
            platform::Db db;
            db.open(arguments.postgres, 10);
            demostore::createStore(db, demostore::Dialect::PostgreSQL, arguments.options);
            reportSeeded(arguments.options, platform::maskPassword(arguments.postgres));
            return 0;
        }
        // Without --replace, an existing file is left for createSqliteStore, which needs a file
        // that does not exist yet.
        if (arguments.replace && QFile::exists(arguments.file) && !QFile::remove(arguments.file))
            throw platform::RuntimeError(platform::errnum::PathNotFound,
                                         QStringLiteral("Cannot remove %1").arg(arguments.file));
        const QString connectionString = demostore::createSqliteStore(arguments.file, arguments.options);
        reportSeeded(arguments.options, arguments.file);
        // The earlier orders run only after the store is fully built and reported, and they use
        // its connection string.
        if (!arguments.earlierOrders.isEmpty())
            seedEarlierOrders(connectionString, arguments);
        return 0;
    } catch (const platform::RuntimeError& error) {
        err << QCoreApplication::applicationName() << ": " << error.description() << Qt::endl;
        return 1;
    }
}
