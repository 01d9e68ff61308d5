#include "support/FtpServer.h"
#include "support/RandomClerk.h"
#include "support/TestEnv.h"

#include <QtTest>

using randomclerk::Store;
Q_DECLARE_METATYPE(randomclerk::Store)

namespace {

// A run by hand names its own seed and length; the test command keeps the fixed ones.
quint64 seedOr(quint64 fixed)
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("ZOZE_RANDOM_CLERK_SEED").toULongLong(&ok);
    return ok ? seed : fixed;
}

int stepsOr(int fixed)
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("ZOZE_RANDOM_CLERK_STEPS", &ok);
    return ok && steps > 0 ? steps : fixed;
}

QString failureReport(Store store, quint64 seed, int brokenAt, const QList<randomclerk::Step>& shortest,
                      const randomclerk::Finding& finding, bool shrunk)
{
    return QStringLiteral(
               "the random clerk broke the truth of the order\n  store: %1\n  seed: %2, broken after "
               "step %3 of the run\n  %4\n  %5 (%6 steps):\n%7")
        .arg(randomclerk::storeName(store))
        .arg(seed)
        .arg(brokenAt)
        .arg(finding.toText(), shrunk ? QStringLiteral("shortest sequence found")
                                      : QStringLiteral("sequence up to the finding"))
        .arg(shortest.size())
        .arg(randomclerk::toText(shortest));
}

} // namespace

// The real main window driven by the random clerk, on each kind of store: the test command
// plays a fixed seed and length, a run by hand (scripts/random-clerk.sh) any other.
class TestRandomClerk : public QObject {
    Q_OBJECT

private:
    static void requireServers(Store store)
    {
        if (store == Store::Postgres)
            ZOZE_REQUIRE_POSTGRES();
        if (store != Store::Remote)
            ZOZE_REQUIRE_FTP_SERVER();
    }

private Q_SLOTS:
    void walk_data()
    {
        QTest::addColumn<Store>("store");
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("steps");
        QTest::newRow("remote") << Store::Remote << quint64(1) << 200;
        QTest::newRow("SQLite") << Store::Sqlite << quint64(2) << 200;
        QTest::newRow("PostgreSQL") << Store::Postgres << quint64(3) << 200;
    }
    void walk()
    {
        QFETCH(Store, store);
        QFETCH(quint64, seed);
        QFETCH(int, steps);
        requireServers(store);
        seed = seedOr(seed);
        const QList<randomclerk::Step> walked = randomclerk::generate(store, seed, stepsOr(steps));

        // By hand, ZOZE_RANDOM_CLERK_GO_ON lists every finding of the run instead of the first.
        const bool goOn = qEnvironmentVariableIsSet("ZOZE_RANDOM_CLERK_GO_ON");
        const randomclerk::Outcome outcome = randomclerk::play(store, walked, goOn);

        QVERIFY2(outcome.setUp, qPrintable(outcome.setupFailure));
        if (!outcome.finding)
            return;
        for (const randomclerk::Finding& later : outcome.later)
            qInfo().noquote() << "also" << later.toText();
        if (goOn) {
            for (int i = 0; i < walked.size(); ++i)
                qInfo().noquote() << i + 1 << walked[i].toText();
        }
        randomclerk::Finding finding = *outcome.finding;
        const bool shrinking = qEnvironmentVariableIsSet("ZOZE_RANDOM_CLERK_SHRINK");
        const QList<randomclerk::Step> shortest =
            shrinking ? randomclerk::shrink(store, walked, finding) : walked.mid(0, finding.step + 1);
        QFAIL(
            qPrintable(failureReport(store, seed, outcome.finding->step + 1, shortest, finding, shrinking)));
    }

    // The sequences the random clerk once broke the order with, cut down to their steps.
    void regression_data()
    {
        QTest::addColumn<Store>("store");
        QTest::addColumn<QString>("steps");
        const QString emptiedBatch =
            u"type product=0 batch=2 qty=6\nsave answers=cancel\nclear product=0 batch=2\nsave answers=cancel"_qs;
        QTest::newRow("SQLite: an emptied batch keeps no posted order") << Store::Sqlite << emptiedBatch;
        QTest::newRow("PostgreSQL: an emptied batch keeps no posted order")
            << Store::Postgres << emptiedBatch;
    }
    void regression()
    {
        QFETCH(Store, store);
        QFETCH(QString, steps);
        requireServers(store);
        const std::optional<QList<randomclerk::Step>> sequence = randomclerk::fromText(steps);
        QVERIFY(sequence);

        const randomclerk::Outcome outcome =
            randomclerk::play(store, *sequence, qEnvironmentVariableIsSet("ZOZE_RANDOM_CLERK_GO_ON"));

        QVERIFY2(outcome.setUp, qPrintable(outcome.setupFailure));
        for (const randomclerk::Finding& later : outcome.later)
            qInfo().noquote() << "also" << later.toText();
        QVERIFY2(!outcome.finding, qPrintable(outcome.finding ? outcome.finding->toText() : QString()));
    }
};

QTEST_MAIN(TestRandomClerk)
#include "tst_randomclerk.moc"
