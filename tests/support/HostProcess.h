#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// The simulated head-office host or store-system server, run as its own program on
// 127.0.0.1 with the given options for as long as this object lives.
class HostProcess {
public:
    explicit HostProcess(const QStringList& arguments);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool started() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    // What the program said when it did not start.
    QString failure() const { return m_failure; }

    // Writes a product list file of the demo bakery, or of `products` generated products.
    static bool makeCatalogue(const QString& path, int products = 0);

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_failure;
};

} // namespace testsupport

// Tests against the simulated host fail when it does not start: it is built with them.
#define ZOZE_REQUIRE_HOST(host) QVERIFY2((host).started(), qPrintable((host).failure()))
