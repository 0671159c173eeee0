/*
 * Builds the editor's shutdown steps and the text lines that report them.
 * registerEditorExitHandling() joins the parts: it adds the steps from editorShutdownSteps() to
 * the current EngineShutdown and sets an observer whose lines go through printShutdownLine().
 * sweepReportLine() stands apart and only formats what a sweep stopped, leaving the printing to
 * its caller.
 */
#include "editor/editor_shutdown.h"

#include "plugin_manager/preview_guest.h"

#include <QStringList>

#include <cstdio>

namespace quorl {

namespace {

Task<Result<void>> nothingToStop()
{
    co_return Result<void>();
}

// Calling an empty std::function throws, so a missing action is replaced by a task that succeeds
// at once. The step stays in the list under its label.
std::function<Task<Result<void>>()> orNothing(std::function<Task<Result<void>>()> action)
{
    return action ? std::move(action) : nothingToStop;
}

} // namespace

std::vector<ShutdownStep> editorShutdownSteps(EditorShutdownActions actions)
{
    return {
        {QStringLiteral("движки моделей"), orNothing(std::move(actions.engines))},
        {QStringLiteral("браузер агента"), orNothing(std::move(actions.browser))},
        {QStringLiteral("git"), orNothing(std::move(actions.git))},
        {QStringLiteral("отладочный порт"), orNothing(std::move(actions.debugPort))},
        {QStringLiteral("mcp"), orNothing(std::move(actions.mcp))},
        {QStringLiteral("агент"), orNothing(std::move(actions.agent))},
        {QStringLiteral("владелец на машину"), orNothing(std::move(actions.owner))},
    };
}

QString shutdownFailureText(const ShutdownStepOutcome& step)
{
    // A step past its time is described by its limit, not by its error: "git" with a limit of 500
    // ms gives "git: не уложилось в 500 мс — брошено".
    if (step.kind == ShutdownStepOutcome::Kind::TimedOut)
        return step.label + QStringLiteral(": не уложилось в ") +
               QString::number(step.limit.inMilliseconds()) + QStringLiteral(" мс — брошено");
    return step.label + QStringLiteral(": ") + step.error;
}

ShutdownObserver editorShutdownObserver(std::function<void(const QString&)> print)
{
    // The three callbacks serve the start, a step that failed and the end. Each holds its own copy
    // of print, so the observer does not depend on this function's argument.
    return {
        [print](const QStringList& labels) {
            print(QStringLiteral("[shutdown] гашу: ") + labels.join(QStringLiteral(", ")));
        },
        [print](const ShutdownStepOutcome& step) {
            print(QStringLiteral("[shutdown] не погасло — ") + shutdownFailureText(step));
        },
        [print](const ShutdownReport& report) {
            QString line = QStringLiteral("[shutdown] готово за ") +
                           QString::number(report.elapsed.inMilliseconds()) + QStringLiteral(" мс");
            // The count is added only when something failed: 340 ms and one failure give
            // "[shutdown] готово за 340 мс, не погасло: 1".
            const std::size_t failed = report.failures().size();
            if (failed > 0)
                line += QStringLiteral(", не погасло: ") + QString::number(failed);
            print(line);
        },
    };
}

QString sweepReportLine(const std::vector<ChildProcesses::Swept>& swept)
{
    if (swept.empty())
        return QString();
    QStringList parts;
    for (const ChildProcesses::Swept& process : swept) {
        // Only the part after the last slash is shown: "/usr/bin/git" with pid 42 becomes "git
        // (42)", followed by ", насмерть" if it was killed.
        QString part = process.name.section(u'/', -1) + QStringLiteral(" (") +
                       QString::number(process.pid) + u')';
        if (process.killed)
            part += QStringLiteral(", насмерть");
        parts << part;
    }
    return QStringLiteral("[shutdown] зачистка: ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(" — прошли мимо списка гашения");
}

bool registerEditorExitHandling(EditorShutdownActions actions)
{
    // Must come before EngineShutdown is touched, so that a guest leaves the engine's steps and
    // observer as they were.
    if (isPreviewGuest())
        return false;
    EngineShutdown& shutdown = EngineShutdown::current();
    // The returned list lives until the loop ends and belongs to nobody else, so labels and
    // actions can be moved out of it.
    for (ShutdownStep& step : editorShutdownSteps(std::move(actions)))
        shutdown.addStep(std::move(step.label), std::move(step.action), StepOrder::last);
    shutdown.setObserver(editorShutdownObserver(printShutdownLine));
    return true;
}

void printShutdownLine(const QString& line)
{
    // The newline joins the text before the write, so one fwrite carries the whole line. The size
    // is counted in UTF-8 bytes, and a Cyrillic letter takes two.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    // The process may end right after this line, so nothing is left in a buffer.
    std::fflush(stderr);
}

} // namespace quorl
