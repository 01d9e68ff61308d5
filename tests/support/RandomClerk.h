#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The random clerk: from a seed, long sequences of what a clerk does on the order page of the
// real main window, against a real store database, head office and order files, with the
// faults of head office and the database mixed in. After every step the truth of the order is
// checked against a model the clerk keeps itself; the first step after which it does not hold
// is a finding, which shrink() cuts down to the fewest steps that still show it.
namespace randomclerk {

// The three stores the clerk works in: remote with head office over TCP, and in the store on
// SQLite or PostgreSQL with head office's FTP server.
enum class Store { Remote, Sqlite, Postgres };
QString storeName(Store store);

enum class Action {
    Type,      // a quantity into a product's batch cell
    Clear,     // a product's batch cell emptied
    Date,      // a text typed into the date box, then Enter
    ClearPage, // "清除畫面"
    Copy,      // "複製訂單" from a date picked in the calendar, or the calendar closed
    Suggest,   // "建議量(S)", in the store
    Download,  // "下載產品", remote
    Save,      // "確認寫入"
    Send,      // "傳送總部(工廠)" remote, "FTP傳送總部" in the store
    SetTime,   // "設定時段" on a batch column, the keypad answered with a text
    Restart,   // the program closed and started again on the same folders
    HostFault, // head office plays a fault on the next request of one command
    DbDrop,    // the server ends the program's database connection
    FtpDown    // head office's FTP server refuses connections during the next step
};

// How the clerk answers a question: its OK (yes) button, its Cancel (no) button, the close
// box, or Esc.
enum class Answer { Ok, Cancel, Close, Esc };

struct Step {
    Action action = Action::Type;
    int product = 0; // Type, Clear: which of the clerk's products (the first few of the catalogue)
    int batch = 1;   // Type, Clear, SetTime
    // Type: the quantity; Date: what is typed ("tomorrow" for the day after today); Copy: the
    // date picked, empty when the calendar is closed; SetTime: the keypad entry; HostFault:
    // "COMMAND:fault" as zoze_hostsim reads it.
    QString text;
    // The answers to the questions the step raises, in order; OK for any beyond them.
    QList<Answer> answers;

    // One readable line, which fromText() reads back.
    QString toText() const;
    static std::optional<Step> fromText(const QString& line);
    bool operator==(const Step&) const = default;
};

QString toText(const QList<Step>& steps);
// Steps one per line; nullopt when a line does not read as a step.
std::optional<QList<Step>> fromText(const QString& text);

// `count` steps for `store` from `seed`: the same steps for the same arguments on every run.
QList<Step> generate(Store store, quint64 seed, int count);

struct Finding {
    int step = -1;     // the index of the step after which the invariant broke
    QString invariant; // which truth of the order broke
    QString detail;
    QString toText() const;
};

// What a run of steps came to.
struct Outcome {
    bool setUp = false; // false: the store, head office or the window could not be made
    QString setupFailure;
    std::optional<Finding> finding; // the first
    QList<Finding> later;           // going on: those after the first
};

// Plays `steps` on a fresh store of the kind, checking after each; stops at the first finding,
// or with `goOn` takes the program's state as the model's and goes on, to see what else a
// run finds while a known fault is not mended yet.
Outcome play(Store store, const QList<Step>& steps, bool goOn = false);

// The shortest sequence found, by dropping steps, that still breaks the same invariant; the
// finding it ends with is put into `finding`.
QList<Step> shrink(Store store, const QList<Step>& steps, Finding& finding);

} // namespace randomclerk
