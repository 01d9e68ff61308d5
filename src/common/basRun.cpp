/*
 * Runs an external program and waits for it, optionally mirroring its output in a read-only
 * window. RunAndWait first brings the window style into range. A hidden run calls runProcess
 * directly. Otherwise it creates a RunOutputWindow, shows it in the requested style and passes
 * runProcess a callback that appends each chunk of output. A start failure becomes a run-time
 * error number from startFailureNumber, offset by RunFailureBase.
 */
#include "common/basRun.h"

#include "platform/Process.h"
#include "platform/RuntimeError.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QStringDecoder>

namespace common {

namespace {

// The console a started program would have had: it shows what the program prints while it
// runs and goes away when the program ends.
class RunOutputWindow : public QPlainTextEdit {
public:
    explicit RunOutputWindow(const QString& command)
    {
        setObjectName(QStringLiteral("RunOutput"));
        setWindowTitle(command);
        setReadOnly(true);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        const QFontMetrics metrics(font());
        // The window is sized to 82 widths of "M" by 26 line heights in the fixed-width font,
        // about the size of a console.
        resize(metrics.horizontalAdvance(QLatin1Char('M')) * 82, metrics.lineSpacing() * 26);
    }

    void append(const QByteArray& output)
    {
        // The cursor is moved to the end so each chunk lands after the last one, wherever the
        // clerk has clicked.
        moveCursor(QTextCursor::End);
        // The decoder keeps its state between calls, so a multi-byte character split across two
        // chunks still decodes whole.
        insertPlainText(m_decoder.decode(output));
        ensureCursorVisible();
    }

    void showInStyle(int windowStyle)
    {
        using namespace windowstyle;
        // The attribute is set before any show call, because it affects how the window is shown.
        if (windowStyle == NormalNoFocus || windowStyle == MinimizedNoFocus)
            setAttribute(Qt::WA_ShowWithoutActivating);
        switch (windowStyle) {
        case MinimizedFocus:
        case MinimizedNoFocus:
            showMinimized();
            break;
        case MaximizedFocus:
            showMaximized();
            break;
        default:
            show();
            break;
        }
        // Only the styles that take focus activate the window.
        if (!testAttribute(Qt::WA_ShowWithoutActivating))
            activateWindow();
    }

private:
    QStringDecoder m_decoder{QStringDecoder::System};
};

int normalisedStyle(int windowStyle)
{
    // Styles 0 to 6 are kept as they are. For example, 9 or -1 becomes MinimizedNoFocus (6).
    return windowStyle >= windowstyle::Hide && windowStyle <= windowstyle::MinimizedNoFocus
               ? windowStyle
               : windowstyle::MinimizedNoFocus;
}

// The run-time error a program that does not start gives: a missing file, or a file that
// is there but cannot be run.
long startFailureNumber(const QString& program)
{
    // A name containing a slash is checked as a path. A bare name is searched for on PATH.
    const bool found = program.contains(QLatin1Char('/'))
                           ? QFileInfo(program).isFile()
                           : !QStandardPaths::findExecutable(program).isEmpty();
    // A program that is found but does not start reports an invalid call. A program that is not
    // found reports a missing file.
    return found ? platform::errnum::InvalidProcedureCall : platform::errnum::FileNotFound;
}

QString commandText(const QString& program, const QStringList& arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

} // namespace

long RunAndWait(const QString& program, const QStringList& arguments, int windowStyle)
{
    windowStyle = normalisedStyle(windowStyle);
    platform::ProcessResult result;
    if (windowStyle == windowstyle::Hide) {
        result = platform::runProcess(program, arguments);
    } else {
        // The window lives for the whole run and is destroyed, and so closed, when the call
        // returns.
        RunOutputWindow window(commandText(program, arguments));
        window.showInStyle(windowStyle);
        result = platform::runProcess(program, arguments,
                                      [&window](const QByteArray& output) { window.append(output); });
    }
    if (!result.started)
        return startFailureNumber(program) + RunFailureBase;
    return result.exitCode;
}

} // namespace common
