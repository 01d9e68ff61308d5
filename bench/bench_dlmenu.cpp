// The product download over loopback: the simulated head office hands out a heading and 5,000
// products. Measured in the same run, each from connecting to the last byte handled:
//   PlainSocketFloor  log in and receive the same reply on a bare socket, write its bytes to a file;
//   ProductDownload   cmdLoadMenu: log in, DLMENU, frame, decode and parse the reply, write
//                     MenuItem.txt and reload the order grid with LoadItem.

#include "exchange/HostSession.h"
#include "exchange/ProductDownload.h"
#include "exchange/basSOCKET.h"
#include "order/Catalogue.h"
#include "support/HostProcess.h"
#include "support/OrderPageFixture.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

constexpr int Products = 5000;
constexpr int WaitMs = 30000;

// Reads until the end mark; false when the connection ends first.
bool readReply(QTcpSocket& socket, QByteArray& reply)
{
    reply.clear();
    while (!reply.contains('\x03')) {
        if (!socket.waitForReadyRead(WaitMs))
            return false;
        reply.append(socket.readAll());
    }
    return true;
}

void BM_PlainSocketFloor(benchmark::State& state, quint16 port, QString file)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QByteArray reply;
        if (!socket.waitForConnected(WaitMs) || socket.write("JVX TCPCNT004826\x03") < 0 ||
            !readReply(socket, reply) || socket.write("JVX DLMENU00\x03") < 0 || !readReply(socket, reply)) {
            state.SkipWithError("the simulated head office did not answer");
            return;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(reply) != reply.size()) {
            state.SkipWithError("cannot write the file");
            return;
        }
        bytes = std::size_t(reply.size());
    }
    state.counters["reply_bytes"] = double(bytes);
}

void BM_ProductDownload(benchmark::State& state)
{
    testsupport::OrderPageFixture fixture(3);
    QTcpSocket socket;
    exchange::HostSession session(&socket);
    exchange::ProductDownloadInput input;
    input.session = &session;
    input.fgTemp = fixture.page.fgTemp;
    input.menuItemPath = order::menuItemFilePath();
    input.connectHeadOffice = [&session] {
        return exchange::basSOCKET::ConnectProfile(session, exchange::JvxProfile, QStringLiteral("127.0.0.1"),
                                                   QStringLiteral("4826"));
    };
    input.status = [](const QString&) {};
    input.LoadItem = [&fixture] { order::LoadItem(fixture.page); };
    for (auto _ : state)
        exchange::cmdLoadMenu(input);
    if (fixture.grid().rows() < Products) {
        state.SkipWithError("the download did not fill the order grid");
        return;
    }
    state.counters["grid_rows"] = double(fixture.grid().rows());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const testsupport::ProgramSandbox sandbox;
    // The clerk's windows answer at once: the closing message must not wait for a click.
    ScriptedClerk clerk;
    common::setClerk(&clerk);
    const QString catalogue = sandbox.path(QStringLiteral("catalogue.txt"));
    if (!testsupport::HostProcess::makeCatalogue(catalogue, Products))
        return 1;
    testsupport::HostProcess host({QStringLiteral("--catalogue"), catalogue});
    if (!host.started())
        return 1;
    sandbox.setSetting(QStringLiteral("RU35"), QStringLiteral("ZOZE"), QStringLiteral("JVXHostPort"),
                       host.portText());
    benchmark::RegisterBenchmark("DLMENU5000/PlainSocketFloor", BM_PlainSocketFloor, host.port(),
                                 sandbox.path(QStringLiteral("floor.bin")))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DLMENU5000/ProductDownload", BM_ProductDownload)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
