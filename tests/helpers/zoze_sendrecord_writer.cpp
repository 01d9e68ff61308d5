// Records batch <batch> of one send record <count> times, the text of each the number of the
// write, so that a test can run several workstations' writers at once against the same record.
// Exit status 1 on the first failed write.
#include "order/SendStatus.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QString& path = arguments[1];
    const int batch = arguments[2].toInt();
    const int count = arguments[3].toInt();
    for (int i = 1; i <= count; ++i) {
        const order::BatchSendRecord record{order::BatchSendRecord::Outcome::Answered,
                                            QDateTime::currentDateTime(),
                                            QString::number(i),
                                            QString(),
                                            QString(),
                                            {},
                                            false};
        if (!order::recordBatchSend(path, batch, record))
            return 1;
    }
    return 0;
}
