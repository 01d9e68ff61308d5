// Builds the demo store database: zoze_demo_seed [options] <sqlite-file>

#include "demostore/StoreSeed.h"
#include "platform/RuntimeError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

struct Arguments {
    QString file;
    bool replace = false;
    demostore::SeedOptions options;
};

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
        QStringLiteral("Creates a SQLite store database filled with the demo bakery."));
    parser.addHelpOption();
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
        {QStringLiteral("days"), QStringLiteral("Days of sales and production (default: 7)."),
         QStringLiteral("n")},
    });
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    Arguments arguments;
    arguments.file = parser.positionalArguments().constFirst();
    arguments.replace = parser.isSet(QStringLiteral("replace"));
    demostore::SeedOptions& options = arguments.options;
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
        options.typeCount = parser.isSet(QStringLiteral("types"))
                                ? wholeNumber(parser, QStringLiteral("types"))
                                : qMax(1, options.productCount / 33);
    }
    if (parser.isSet(QStringLiteral("days")))
        options.salesDays = wholeNumber(parser, QStringLiteral("days"));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    try {
        const Arguments arguments = readArguments(app);
        if (arguments.replace && QFile::exists(arguments.file) && !QFile::remove(arguments.file))
            throw platform::RuntimeError(platform::errnum::PathNotFound,
                                         QStringLiteral("Cannot remove %1").arg(arguments.file));
        demostore::createSqliteStore(arguments.file, arguments.options);
        QTextStream(stdout) << "Store " << arguments.options.storeID << ", business date "
                            << arguments.options.businessDate.toString(QStringLiteral("yyyy/MM/dd")) << ": "
                            << arguments.file << Qt::endl;
        return 0;
    } catch (const platform::RuntimeError& error) {
        err << "zoze_demo_seed: " << error.description() << Qt::endl;
        return 1;
    }
}
