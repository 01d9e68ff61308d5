/*
 * Implements the scripted clerk. Each window override first records a Call, which the observer
 * also sees, and then answers from its own queue. When that queue is empty, it falls back to the
 * answer of a clerk who presses OK at once. The input queue is shared by showInput, showInput2 and
 * enterPwd, and the path queue by browseFolder and saveFileName. sureChoose draws from the frmSure
 * queue by going through sureShowMsg. Answers must be queued before the call that uses them, and
 * unusedAnswers reports any leftovers.
 */
#include "support/ScriptedClerk.h"

#include <QPrinter>
#include <QThread>

using common::MsgAnswer;
using common::MsgButtons;
using common::MsgIcon;

namespace {

// Dequeues the head when there is one. Otherwise it returns the fallback and leaves the queue
// untouched.
template <class T> T takeOr(QQueue<T>& answers, T unscripted)
{
    return answers.isEmpty() ? unscripted : answers.dequeue();
}

// How often a scripted wait asks whether the wait goes on, as the real window does.
constexpr int WaitStepMs = 50;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The clerk uninstalls itself only while it is still the installed one. Destroying a clerk that
// has since been replaced leaves the newer clerk in place.
ScriptedClerk::~ScriptedClerk()
{
    if (&common::clerk() == this)
        common::setClerk(nullptr);
}

void ScriptedClerk::setObserver(std::function<void(const Call&)> observer)
{
    m_observer = std::move(observer);
}

// The call is appended before the observer runs, so an observer already finds it in calls().
void ScriptedClerk::record(const Call& call)
{
    m_calls.append(call);
    if (m_observer)
        m_observer(call);
}

void ScriptedClerk::queueMsgBox(MsgAnswer answer)
{
    m_msgBoxAnswers.enqueue(answer);
}

void ScriptedClerk::queueSure(bool ok)
{
    m_sureAnswers.enqueue(ok);
}

void ScriptedClerk::queueInput(const QString& text)
{
    m_inputAnswers.enqueue(text);
}

void ScriptedClerk::queueInputCancel()
{
    m_inputAnswers.enqueue(std::nullopt);
}

void ScriptedClerk::queueDate(const QDate& date)
{
    m_dateAnswers.enqueue(date);
}

void ScriptedClerk::queueDateCancel()
{
    m_dateAnswers.enqueue(std::nullopt);
}

void ScriptedClerk::queuePath(const QString& path)
{
    m_pathAnswers.enqueue(path);
}

void ScriptedClerk::queuePrinter(const QString& printerOrPdf)
{
    m_printerAnswers.enqueue(printerOrPdf);
}

void ScriptedClerk::queueWaitCancel(int steps)
{
    m_waitAnswers.enqueue(steps);
}

QList<ScriptedClerk::Call> ScriptedClerk::calls(Kind kind) const
{
    QList<Call> ofKind;
    for (const Call& call : m_calls) {
        if (call.kind == kind)
            ofKind.append(call);
    }
    return ofKind;
}

int ScriptedClerk::unusedAnswers() const
{
    // This is the sum of all seven queue sizes. A queued cancel (nullopt) counts as an unused
    // answer too.
    return int(m_msgBoxAnswers.size() + m_sureAnswers.size() + m_inputAnswers.size() + m_dateAnswers.size() +
               m_pathAnswers.size() + m_printerAnswers.size() + m_waitAnswers.size());
}

MsgAnswer ScriptedClerk::msgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    // icon and buttons are kept as their integer enum values, in that order, in args.
    record({Kind::MsgBox,
            text,
            title,
            {QString::number(static_cast<int>(icon)), QString::number(static_cast<int>(buttons))}});
    // Unscripted, a YesNo box answers Yes, and every other button set answers Ok.
    const MsgAnswer firstButton = buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    return takeOr(m_msgBoxAnswers, firstButton);
}

bool ScriptedClerk::sureShowMsg(const QString& message, const QString& title, const QString& answerMode,
                                platform::Recordset* records, const QString& okCaption,
                                const QString& cancelCaption, bool shortForm)
{
    // Only whether a recordset was passed is recorded, as "true" or "false", never its rows.
    record({Kind::SureShowMsg,
            message,
            title,
            {answerMode, boolText(records != nullptr), okCaption, cancelCaption, boolText(shortForm)}});
    return takeOr(m_sureAnswers, true);
}

std::optional<bool> ScriptedClerk::sureChoose(const QString& message, const QString& title,
                                              const QString& okCaption, const QString& cancelCaption)
{
    // The call is recorded as Kind::SureShowMsg with mode "Y", no records and shortForm false, so
    // tests count it under that kind. The bool result always makes an engaged optional, so this
    // never returns nullopt.
    return sureShowMsg(message, title, QStringLiteral("Y"), nullptr, okCaption, cancelCaption, false);
}

void ScriptedClerk::msgShowMsg(const QString& message, int seconds)
{
    record({Kind::MsgShowMsg, message, QString(), {QString::number(seconds)}});
}

bool ScriptedClerk::answerInput(QString& text, const QString& startText)
{
    // Unscripted, the answer is the start text: text becomes startText and the call returns true.
    // A queued cancel leaves text unchanged and returns false.
    const std::optional<QString> answer = takeOr(m_inputAnswers, std::optional<QString>(startText));
    if (answer)
        text = *answer;
    return answer.has_value();
}

bool ScriptedClerk::showInput(QString& text, const QString& startText)
{
    record({Kind::ShowInput, QString(), QString(), {startText}});
    return answerInput(text, startText);
}

bool ScriptedClerk::showInput2(QString& text, const QString& heading, const QString& startText)
{
    record({Kind::ShowInput2, heading, QString(), {startText}});
    return answerInput(text, startText);
}

bool ScriptedClerk::enterPwd(QString& text, const QString& startText)
{
    record({Kind::EnterPwd, QString(), QString(), {startText}});
    return answerInput(text, startText);
}

bool ScriptedClerk::pickDate(const QVariant& startDate, QDate& picked)
{
    record({Kind::PickDate, QString(), QString(), {startDate.toString()}});
    // Unscripted, no date is picked: picked is left as it was and false is returned.
    const std::optional<QDate> answer = takeOr(m_dateAnswers, std::optional<QDate>());
    if (answer)
        picked = *answer;
    return answer.has_value();
}

QString ScriptedClerk::browseFolder(const QString& title)
{
    record({Kind::BrowseFolder, QString(), title, {}});
    // Both an empty queue and a queued "" give an empty path, which stands for a cancelled dialog.
    return takeOr(m_pathAnswers, QString());
}

QString ScriptedClerk::saveFileName(const QString& title, const QString& filter, const QString& startName)
{
    record({Kind::SaveFileName, QString(), title, {filter, startName}});
    return takeOr(m_pathAnswers, QString());
}

bool ScriptedClerk::printDialog(QPrinter& printer)
{
    // This call is appended directly rather than through record, so the observer is not told of
    // print dialogs. The printer's current name goes into args.
    m_calls.append({Kind::PrintDialog, QString(), QString(), {printer.printerName()}});
    const QString choice = takeOr(m_printerAnswers, QString());
    if (choice.isEmpty())
        return false;
    // A choice such as "out/report.pdf" switches the printer to PDF output into that file. Any
    // other non-empty text is taken as a printer name.
    if (choice.endsWith(QStringLiteral(".pdf"))) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice);
    } else {
        printer.setPrinterName(choice);
    }
    return true;
}

bool ScriptedClerk::waitCancellable(const QString& message, const std::function<bool()>& stillWaiting)
{
    record({Kind::WaitCancellable, message, QString(), {}});
    // nullopt, the unscripted case, leaves the loop below without a bound.
    const std::optional<int> cancelAfter = takeOr(m_waitAnswers, std::optional<int>());
    // stillWaiting is polled every 50 ms, and the call returns true as soon as the wait has ended
    // by itself. With a scripted 3, stillWaiting is asked at most three times before false reports
    // a cancel. With 0, false comes back without asking at all.
    for (int step = 0; !cancelAfter || step < *cancelAfter; ++step) {
        if (!stillWaiting())
            return true;
        QThread::msleep(WaitStepMs);
    }
    return false;
}
