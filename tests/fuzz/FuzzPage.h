#pragma once

#include "support/OrderPageFixture.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstddef>
#include <cstdint>
#include <memory>

// The status line holds each message for a fifth of a second, which would make a fuzzing run
// wait more than it works: in the fuzz targets (one translation unit each includes this) the
// pause is defined away, and the program's calls bind to this definition.
void QThread::msleep(unsigned long) {}

// One offscreen application, program folder and three-batch order page for a whole fuzzing
// run: each input is written where the program reads its file from.
class FuzzPage {
public:
    static FuzzPage& instance()
    {
        static FuzzPage page;
        return page;
    }

    testsupport::OrderPageFixture& fixture() { return *m_fixture; }
    QString path(const QString& relative) const { return m_world->sandbox.path(relative); }

    static void writeFile(const QString& path, const std::uint8_t* data, std::size_t size)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }

private:
    FuzzPage()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        m_world = std::make_unique<testsupport::TestWorld>();
        m_fixture = std::make_unique<testsupport::OrderPageFixture>(3);
    }

    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<testsupport::TestWorld> m_world;
    std::unique_ptr<testsupport::OrderPageFixture> m_fixture;
};
