/*
 * Generates the clerk's steps from a seed and turns them into text and back. A Dice wraps a 64-bit
 * Mersenne Twister. generate() draws each step from one Dice in a fixed order: the action by
 * store-specific weights, then product, batch, text and answers, so the same seed and store always
 * give the same sequence. Step::toText writes the action name and then key=value words only for
 * the fields that action uses. Step::fromText and fromText read these back, rejecting unknown
 * actions, answers or keys and any product or batch out of range. The name tables serve both
 * directions.
 */
#include "support/RandomClerk.h"
#include "support/RandomClerkWorld.h"

#include <QDate>
#include <random>

namespace randomclerk {

namespace {

// Dates the date box should refuse; typedDate picks one of these in 12 of 100 draws.
const QStringList InvalidDates{QStringLiteral("2024/02/30"), QStringLiteral("abc"), QStringLiteral("2024013"),
                               QStringLiteral("20241340")};

// ---- steps as text --------------------------------------------------------------------------

const QList<std::pair<Action, QString>> ActionNames{
    {Action::Type, QStringLiteral("type")},         {Action::Clear, QStringLiteral("clear")},
    {Action::Date, QStringLiteral("date")},         {Action::ClearPage, QStringLiteral("clear-page")},
    {Action::Copy, QStringLiteral("copy")},         {Action::Suggest, QStringLiteral("suggest")},
    {Action::Download, QStringLiteral("download")}, {Action::Save, QStringLiteral("save")},
    {Action::Send, QStringLiteral("send")},         {Action::SetTime, QStringLiteral("set-time")},
    {Action::Restart, QStringLiteral("restart")},   {Action::HostFault, QStringLiteral("host-fault")},
    {Action::DbDrop, QStringLiteral("db-drop")},    {Action::FtpDown, QStringLiteral("ftp-down")}};

const QList<std::pair<Answer, QString>> AnswerNames{{Answer::Ok, QStringLiteral("ok")},
                                                    {Answer::Cancel, QStringLiteral("cancel")},
                                                    {Answer::Close, QStringLiteral("close")},
                                                    {Answer::Esc, QStringLiteral("esc")}};

// Linear search of the table; a value missing from it gives an empty string.
template <class E> QString nameOf(const QList<std::pair<E, QString>>& names, E value)
{
    for (const auto& [each, name] : names) {
        if (each == value)
            return name;
    }
    return {};
}

// Exact, case-sensitive match; an unknown name gives nullopt, which makes Step::fromText reject
// the whole line.
template <class E> std::optional<E> valueOf(const QList<std::pair<E, QString>>& names, const QString& name)
{
    for (const auto& [each, eachName] : names) {
        if (eachName == name)
            return each;
    }
    return std::nullopt;
}

// These two decide which of product and batch toText writes and fromText range-checks; SetTime
// carries a batch but no product.
bool usesProduct(Action action)
{
    return action == Action::Type || action == Action::Clear;
}

bool usesBatch(Action action)
{
    return usesProduct(action) || action == Action::SetTime;
}

// ---- the seeded choices -----------------------------------------------------------------------

class Dice {
public:
    explicit Dice(quint64 seed)
        : m_engine(seed)
    {}
    // 0 … n-1, the same on every machine for the same seed.
    int below(int n) { return int(m_engine() % quint64(n)); }
    // chance(12) is true for rolls 0 to 11, that is 12 of the 100 values.
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T& pick(const QList<T>& list) { return list[below(int(list.size()))]; }

private:
    std::mt19937_64 m_engine;
};

// The base weights sum to 81. Remote adds 8 for 89, SQLite adds 6 for 87, and PostgreSQL adds 9
// for 90, DbDrop being its alone.
QList<std::pair<Action, int>> weights(Store store)
{
    QList<std::pair<Action, int>> weighted{
        {Action::Type, 30},     {Action::Clear, 6},   {Action::Date, 14},
        {Action::ClearPage, 3}, {Action::Copy, 5},    {Action::Save, 12},
        {Action::Send, 6},      {Action::SetTime, 2}, {Action::Restart, 3}};
    if (store == Store::Remote)
        weighted << std::pair{Action::Download, 3} << std::pair{Action::HostFault, 5};
    else
        weighted << std::pair{Action::Suggest, 3} << std::pair{Action::FtpDown, 3};
    if (store == Store::Postgres)
        weighted << std::pair{Action::DbDrop, 3};
    return weighted;
}

// Walks the cumulative weights. For a remote store, roll 40 passes Type (40-30=10) and Clear
// (10-6=4), and 4 < 14 picks Date. Because roll < total, the final return is not reached.
Action pickAction(Dice& dice, Store store)
{
    const QList<std::pair<Action, int>> weighted = weights(store);
    int total = 0;
    for (const auto& [action, weight] : weighted)
        total += weight;
    int roll = dice.below(total);
    for (const auto& [action, weight] : weighted) {
        if (roll < weight)
            return action;
        roll -= weight;
    }
    return Action::Type;
}

// A date as the clerk types it: with its slashes, as eight digits or as six; now and then one
// that is no date at all.
QString typedDate(Dice& dice)
{
    // Tomorrow is returned unformatted because it is a word, not a date to reformat. When
    // chance(20) holds, no OrderDates pick is drawn.
    if (dice.chance(12))
        return dice.pick(InvalidDates);
    const QString date = dice.chance(20) ? Tomorrow : dice.pick(OrderDates);
    if (date == Tomorrow)
        return date;
    const QDate day = QDate::fromString(date, DateFormat);
    // Of the five values, 0 gives eight digits, 1 gives six, and 2 to 4 keep the date as written.
    switch (dice.below(5)) {
    case 0:
        return day.toString(QStringLiteral("yyyyMMdd"));
    case 1:
        return day.toString(QStringLiteral("yyMMdd"));
    default:
        return date;
    }
}

QString hostFault(Dice& dice)
{
    // UPDPOD and drop appear twice, so each is drawn twice as often as the other entries. The
    // result reads like "TCPCNT:drop".
    static const QStringList commands{QStringLiteral("UPDPOD"), QStringLiteral("UPDPOD"),
                                      QStringLiteral("TCPCNT"), QStringLiteral("DLMENU")};
    // Late within the wait, refused, dropped, answered twice, closed before the answer; now and
    // then later than the wait, or gone until head office is started again.
    static const QStringList faults{QStringLiteral("slow=1"), QStringLiteral("status=07"),
                                    QStringLiteral("drop"),   QStringLiteral("drop"),
                                    QStringLiteral("twice"),  QStringLiteral("tcpcls-first")};
    static const QStringList rare{QStringLiteral("slow=11"), QStringLiteral("hangup")};
    return dice.pick(commands) + u':' + (dice.chance(10) ? dice.pick(rare) : dice.pick(faults));
}

Answer pickAnswer(Dice& dice)
{
    const int roll = dice.below(100);
    // Gives Ok on 55 of 100 rolls, Cancel on 20, Close on 17 and Esc on 8.
    return roll < 55 ? Answer::Ok : roll < 75 ? Answer::Cancel : roll < 92 ? Answer::Close : Answer::Esc;
}

Step generateStep(Dice& dice, Store store)
{
    Step step;
    step.action = pickAction(dice, store);
    // Product and batch are drawn only for the actions that use them, so other actions keep
    // product 0 and batch 1, which fromText's range check accepts.
    if (usesProduct(step.action))
        step.product = dice.below(ClerkProducts);
    if (usesBatch(step.action))
        step.batch = 1 + dice.below(Batches);
    switch (step.action) {
    case Action::Type:
        // Quantities run from 1 to 12.
        step.text = QString::number(1 + dice.below(12));
        break;
    case Action::Date:
        step.text = typedDate(dice);
        break;
    case Action::Copy:
        // Empty text, meaning the calendar is closed, on 15 of 100 draws; otherwise Tomorrow on 15
        // of 100, otherwise a listed order date.
        step.text = dice.chance(15) ? QString() : dice.chance(15) ? Tomorrow : dice.pick(OrderDates);
        break;
    case Action::SetTime:
        step.text = dice.pick(QStringList{QStringLiteral("0700"), QStringLiteral("1130"),
                                          QStringLiteral("1600"), QStringLiteral("99")});
        break;
    case Action::HostFault:
        step.text = hostFault(dice);
        break;
    default:
        break;
    }
    // From zero to two answers; the header states that questions beyond them are answered OK.
    const int answers = dice.below(3);
    for (int i = 0; i < answers; ++i)
        step.answers << pickAnswer(dice);
    return step;
}

// Gives the key under which toText writes a step's text, and the only text key fromText accepts
// for that action.
QString textKey(Action action)
{
    switch (action) {
    case Action::Type:
        return QStringLiteral("qty");
    case Action::Date:
        return QStringLiteral("typed");
    case Action::Copy:
        return QStringLiteral("from");
    case Action::SetTime:
        return QStringLiteral("keys");
    case Action::HostFault:
        return QStringLiteral("fault");
    default:
        return {};
    }
}

// Written for Copy's empty text so the word never ends in a bare '='; fromText maps it back to an
// empty string.
const QString NoDate = QStringLiteral("none");

} // namespace

QString actionName(Action action)
{
    return nameOf(ActionNames, action);
}

QString answerName(Answer answer)
{
    return nameOf(AnswerNames, answer);
}

QString storeName(Store store)
{
    switch (store) {
    case Store::Remote:
        return QStringLiteral("remote, head office over TCP");
    case Store::Sqlite:
        return QStringLiteral("in the store on SQLite, head office by FTP");
    case Store::Postgres:
        return QStringLiteral("in the store on PostgreSQL, head office by FTP");
    }
    return {};
}

QString Step::toText() const
{
    QStringList words{nameOf(ActionNames, action)};
    if (usesProduct(action))
        words << QStringLiteral("product=%1").arg(product);
    if (usesBatch(action))
        words << QStringLiteral("batch=%1").arg(batch);
    if (const QString key = textKey(action); !key.isEmpty())
        words << key + u'=' + (action == Action::Copy && text.isEmpty() ? NoDate : text);
    if (!answers.isEmpty()) {
        QStringList names;
        for (const Answer answer : answers)
            names << nameOf(AnswerNames, answer);
        words << u"answers=" + names.join(u',');
    }
    return words.join(u' ');
}

std::optional<Step> Step::fromText(const QString& line)
{
    // Words are split on spaces, so a text holding a space would not read back; every generated
    // text has none.
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    const std::optional<Action> action = valueOf(ActionNames, words.first());
    if (!action)
        return std::nullopt;
    Step step;
    step.action = *action;
    // A repeated product, batch or text key overwrites the earlier value, while repeated answers
    // words append.
    for (const QString& word : words.mid(1)) {
        const QString key = word.section(u'=', 0, 0);
        // Everything after the first '=' belongs to the value: "fault=UPDPOD:slow=1" gives key
        // fault and value "UPDPOD:slow=1".
        const QString value = word.section(u'=', 1);
        if (key == u"product") {
            step.product = value.toInt();
        } else if (key == u"batch") {
            step.batch = value.toInt();
        } else if (key == u"answers") {
            for (const QString& name : value.split(u',')) {
                const std::optional<Answer> answer = valueOf(AnswerNames, name);
                if (!answer)
                    return std::nullopt;
                step.answers << *answer;
            }
        } else if (key == textKey(step.action)) {
            step.text = step.action == Action::Copy && value == NoDate ? QString() : value;
        } else {
            return std::nullopt;
        }
    }
    // The range is checked only after every word has been read, so a batch=0 word anywhere rejects
    // the line.
    if (step.product < 0 || step.product >= ClerkProducts || step.batch < 1 || step.batch > Batches)
        return std::nullopt;
    return step;
}

QString toText(const QList<Step>& steps)
{
    QStringList lines;
    for (const Step& step : steps)
        lines << step.toText();
    return lines.join(u'\n');
}

std::optional<QList<Step>> fromText(const QString& text)
{
    QList<Step> steps;
    // Blank lines are skipped and each line is trimmed. A single unreadable line makes the whole
    // text nullopt, while an empty text gives an empty list.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const std::optional<Step> step = Step::fromText(line.trimmed());
        if (!step)
            return std::nullopt;
        steps << *step;
    }
    return steps;
}

QList<Step> generate(Store store, quint64 seed, int count)
{
    // A count of zero or less gives an empty list. The Dice lives for the whole call, so step i
    // depends on every draw before it.
    Dice dice(seed);
    QList<Step> steps;
    for (int i = 0; i < count; ++i)
        steps << generateStep(dice, store);
    return steps;
}

} // namespace randomclerk
