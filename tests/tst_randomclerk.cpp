/*
 * Drives the real main window through sequences of clerk steps on a remote, SQLite or PostgreSQL
 * store, and fails on any finding. walk generates a sequence from a seed and length, which
 * environment variables can replace. It plays the sequence and, on a finding, reports the seed,
 * the failing step and the sequence, shrunk when asked. regression replays recorded sequences
 * parsed from text, each of which must now play with no finding.
 */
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
    // An unset or unparsable variable keeps the fixed seed, while any parsed value, zero included,
    // replaces it.
    return ok ? seed : fixed;
}

int stepsOr(int fixed)
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("ZOZE_RANDOM_CLERK_STEPS", &ok);
    // A length of zero or below, or text that is not a number, falls back to the fixed length.
    return ok && steps > 0 ? steps : fixed;
}

// brokenAt is one-based. shortest is either the shrunk sequence or the run's prefix up to the
// finding, and the report names which one it is.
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
        // PostgreSQL needs its server, and every store but the remote one needs the FTP server.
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
        // A run with no finding passes; the later findings only matter when there is a first one.
        if (!outcome.finding)
            return;
        for (const randomclerk::Finding& later : outcome.later)
            qInfo().noquote() << "also" << later.toText();
        if (goOn) {
            // With go-on set, the whole run is printed step by step, numbered from 1, so each
            // finding can be matched to its step.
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
        // One step per line: an action word, then key=value arguments; "answers" gives the reply
        // to the question the step raises.
        const QString emptiedBatch =
            u"type product=0 batch=2 qty=6\nsave answers=cancel\nclear product=0 batch=2\nsave answers=cancel"_qs;
        QTest::newRow("SQLite: an emptied batch keeps no posted order") << Store::Sqlite << emptiedBatch;
        QTest::newRow("PostgreSQL: an emptied batch keeps no posted order")
            << Store::Postgres << emptiedBatch;
        QTest::newRow("remote: a file of another batch count shows none of the page's quantities")
            << Store::Remote
            << u"type product=0 batch=1 qty=3\nsave answers=cancel\ndate typed=2024/03/14"_qs;
        QTest::newRow("remote: 清除畫面 asks before it drops what was typed")
            << Store::Remote << u"type product=2 batch=1 qty=7\nclear-page answers=cancel"_qs;
        QTest::newRow("SQLite: a new date asks before it drops what was typed")
            << Store::Sqlite << u"type product=2 batch=2 qty=10\ndate typed=2024/03/13"_qs;
        QTest::newRow("remote: 下載產品 keeps what was typed")
            << Store::Remote << u"type product=2 batch=2 qty=9\ndownload"_qs;
        QTest::newRow("SQLite: 複製訂單 from a date without an order leaves the page")
            << Store::Sqlite << u"type product=0 batch=1 qty=3\nsave answers=cancel\ncopy from=2024/03/07"_qs;
        QTest::newRow("remote: a closed send question sends nothing")
            << Store::Remote
            << u"type product=0 batch=1 qty=3\nsave answers=ok\ntype product=0 batch=1 qty=4\nsave answers=close"_qs;
        QTest::newRow("remote: closing the question of what to send again sends nothing")
            << Store::Remote
            << u"type product=0 batch=1 qty=3\ntype product=1 batch=2 qty=2\nsend\ntype product=0 batch=1 "
               u"qty=4\n"
               u"send answers=close"_qs;
        QTest::newRow("SQLite: six digits are a date") << Store::Sqlite << u"date typed=240306"_qs;
        QTest::newRow("PostgreSQL: two products of one name come back with their own quantities")
            << Store::Postgres
            << u"type product=3 batch=1 qty=1\ntype product=4 batch=1 qty=2\nsave answers=cancel\n"
               u"date typed=2024/03/06\ndate typed=tomorrow"_qs;
        QTest::newRow("PostgreSQL: a copy the dropped connection failed takes nothing posted away")
            << Store::Postgres
            << u"type product=2 batch=1 qty=12\nsave\ndb-drop\ncopy from=2024/03/14\nsave"_qs;
        QTest::newRow("PostgreSQL: an order the dropped connection hid is not replaced unasked")
            << Store::Postgres
            << u"type product=0 batch=1 qty=3\nsave answers=cancel\ndate typed=2024/03/06\ndb-drop\n"
               u"date typed=tomorrow\ntype product=1 batch=2 qty=5\nsave answers=cancel"_qs;
    }
    void regression()
    {
        QFETCH(Store, store);
        QFETCH(QString, steps);
        requireServers(store);
        // fromText gives no value when any line cannot be read, and the test then fails before
        // anything is played.
        const std::optional<QList<randomclerk::Step>> sequence = randomclerk::fromText(steps);
        QVERIFY(sequence);

        const randomclerk::Outcome outcome =
            randomclerk::play(store, *sequence, qEnvironmentVariableIsSet("ZOZE_RANDOM_CLERK_GO_ON"));

        QVERIFY2(outcome.setUp, qPrintable(outcome.setupFailure));
        for (const randomclerk::Finding& later : outcome.later)
            qInfo().noquote() << "also" << later.toText();
        // Later findings are only logged. The test fails on the first finding and shows its text.
        QVERIFY2(!outcome.finding, qPrintable(outcome.finding ? outcome.finding->toText() : QString()));
    }
};

QTEST_MAIN(TestRandomClerk)
#include "tst_randomclerk.moc"
