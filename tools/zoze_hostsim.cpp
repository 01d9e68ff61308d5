// The simulated head-office host (profile 0) or store-system server (profile 1) on 127.0.0.1:
// zoze_hostsim [options]. Prints "listening <port>" first, once it accepts connections (the line
// the tests and the demo wait for), then where it keeps the orders it receives.

#include "demostore/Catalogue.h"
#include "hostsim/SimulatedHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdlib>

namespace {

// Returns the fallback when the option is absent; otherwise parses the value as an int and exits
// the whole process with status 2 on text or a negative number, so callers never see a bad value.
// For example, "--port abc" and "--port -5" both exit, while "--port 0" returns 0.
int wholeNumber(const QCommandLineParser& parser, const QString& name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0) {
        QTextStream(stderr) << "--" << name << " takes a whole number\n";
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated head-office host / store-system server for the command protocol."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("profile"), QStringLiteral("0 head office (JVX), 1 store-system server (RU35)."),
         QStringLiteral("n")},
        {QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: any free one)."),
         QStringLiteral("port")},
        {QStringLiteral("password"), QStringLiteral("Login password (default 4826)."), QStringLiteral("pwd")},
        {QStringLiteral("catalogue"), QStringLiteral("Product list file the head office hands out."),
         QStringLiteral("file")},
        {QStringLiteral("make-catalogue"),
         QStringLiteral("Write a product list file (the demo bakery, or --products) and exit."),
         QStringLiteral("file")},
        {QStringLiteral("products"), QStringLiteral("Products of a generated product list."),
         QStringLiteral("n")},
        {QStringLiteral("types"), QStringLiteral("Types of a generated product list."), QStringLiteral("n")},
        {QStringLiteral("orders"), QStringLiteral("Folder where order batches are kept."),
         QStringLiteral("dir")},
        {QStringLiteral("capture"), QStringLiteral("Append every request's bytes to this file."),
         QStringLiteral("file")},
        {QStringLiteral("sqlite"), QStringLiteral("Store database queried by SELECT (read-only)."),
         QStringLiteral("file")},
        {QStringLiteral("postgres"),
         QStringLiteral("PostgreSQL queried by SELECT: \"host=… port=… dbname=…\"."),
         QStringLiteral("conninfo")},
        {QStringLiteral("fault"),
         QStringLiteral(
             "slow=SECONDS, chunks=N, garbage, status=XX, tcpcls, tcpcls-first, twice, again=SECONDS, drop, "
             "hangup, oversized=BYTES, silent or lowercase."),
         QStringLiteral("fault")},
        {QStringLiteral("fault-on"), QStringLiteral("Command the fault applies to (default: every command)."),
         QStringLiteral("command")},
        {QStringLiteral("fault-count"), QStringLiteral("Play the fault this many times (default: always)."),
         QStringLiteral("n")},
    });
    // Qt handles --help and unknown options here, before any mode is chosen.
    parser.process(app);

    // Catalogue mode writes the file and exits with 0 or 1 without building a host or listening.
    // With no --products (0) it writes the bakery list; with "--products 500" and no --types it
    // generates 500 products over 40 types.
    if (parser.isSet(QStringLiteral("make-catalogue"))) {
        const int products = wholeNumber(parser, QStringLiteral("products"), 0);
        const demostore::Catalogue catalogue =
            products > 0
                ? demostore::generatedCatalogue(products, wholeNumber(parser, QStringLiteral("types"), 40))
                : demostore::bakeryCatalogue();
        return hostsim::writeCatalogueFile(parser.value(QStringLiteral("make-catalogue")), catalogue) ? 0 : 1;
    }

    hostsim::HostConfig config;
    // Any profile other than 1 becomes 0, so "--profile 7" runs as the head office.
    config.profile = wholeNumber(parser, QStringLiteral("profile"), 0) == 1 ? 1 : 0;
    // The default of 0 is passed through unchanged; the help text says it picks any free port.
    config.port = quint16(wholeNumber(parser, QStringLiteral("port"), 0));
    // The password is only overwritten when given, so HostConfig keeps its own default otherwise.
    if (parser.isSet(QStringLiteral("password")))
        config.password = parser.value(QStringLiteral("password"));
    // Options that are not set yield empty strings here.
    config.cataloguePath = parser.value(QStringLiteral("catalogue"));
    config.ordersDir = parser.value(QStringLiteral("orders"));
    config.capturePath = parser.value(QStringLiteral("capture"));
    config.sqliteFile = parser.value(QStringLiteral("sqlite"));
    config.postgres = parser.value(QStringLiteral("postgres"));
    // parseFault fills config.fault, and an unparseable spec exits with 2, the same status as a
    // bad number.
    if (parser.isSet(QStringLiteral("fault")) &&
        !hostsim::parseFault(parser.value(QStringLiteral("fault")), config.fault)) {
        QTextStream(stderr) << "unknown fault: " << parser.value(QStringLiteral("fault")) << '\n';
        return 2;
    }
    // The command name is stored upper-cased, and stays empty when --fault-on is absent.
    config.fault.command = parser.value(QStringLiteral("fault-on")).toUpper();
    // -1 stands for the unset case, which the help text calls "always". An explicit "--fault-count
    // 0" stays 0.
    config.fault.count = parser.isSet(QStringLiteral("fault-count"))
                             ? wholeNumber(parser, QStringLiteral("fault-count"), 0)
                             : -1;

    hostsim::SimulatedHost host(config);
    QString error;
    // On failure listen fills error and the process exits with 1, before any "listening" line is
    // printed.
    if (!host.listen(error)) {
        QTextStream(stderr) << "cannot listen: " << error << '\n';
        return 1;
    }
    // host.port() is read after listening so that a requested port of 0 is reported as the real
    // port. Qt::endl flushes, so a process waiting on this line sees it at once.
    QTextStream(stdout) << "listening " << host.port() << Qt::endl;
    if (!config.ordersDir.isEmpty())
        QTextStream(stdout) << "keeping the orders it receives in " << QDir(config.ordersDir).absolutePath()
                            << ", one file per store, date and batch" << Qt::endl;
    // The event loop runs the host until the application quits.
    return app.exec();
}
