/*
 * Moves a conversation and its files from a home session's folder into a project. The hand-off is
 * a pair of coroutines: the task returned by arming is passed to finishing, which awaits it and
 * chooses the turn to queue from its answer, the origin and the kind. The copying functions are
 * independent of that pair; each has a blocking form and a coroutine that runs it on a worker.
 * Copying is best effort, so problems end up in the log or are skipped, and existing project files
 * win.
 */
#include "editor/project_handoff.h"

#include "editor/service_turns.h"

#include "async/worker.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "mcp_tools/project_files.h"
#include "plugin_manager/agent_interface.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

// Relative to the session's folder and kept the same in the project, so a relative path to a
// carried file still fits. The text for a carried conversation names these three folders too;
// change both together.
const char* const kCarriedFolders[] = {".quorl/attachments", ".quorl/generations", "data/images"};

void carryLog(const QString& line)
{
    qWarning("%s", qPrintable(line));
}

// Compares resolved paths, so that two spellings of one folder match; a path that cannot be
// resolved is compared in its cleaned form.
bool sameFolder(const QString& a, const QString& b)
{
    const Result<QString> left = resolvePath(a);
    const Result<QString> right = resolvePath(b);
    return (left ? *left : QDir::cleanPath(a)) == (right ? *right : QDir::cleanPath(b));
}

} // namespace

QString handoffContinueText(const QString& root)
{
    // The text says the files have already been moved here, which is true only if the artifacts
    // were copied before the agent reads it.
    return u"Рабочий каталог сменился: теперь это "_qs + root +
           u". Все пути — от него; того, что осталось в каталоге разговора, больше не касайся — "
           u"прикреплённое и сгенерированное уже перенесено сюда (`.quorl/attachments/`, "
           u"`.quorl/generations/`, `data/images/`). Продолжай с того места, на котором мы "
           u"остановились (согласованный план продублирован в PLAN.md).";
}

QString handoffNote(ProjectHandoffKind kind, const std::optional<QString>& name, bool russian)
{
    if (kind == ProjectHandoffKind::opened)
        return russian ? u"Проект открыт. Продолжаем здесь."_qs
                       : u"Project opened. Let's continue here."_qs;
    // An empty name is treated like a missing one and gets the wording without a name.
    if (name && !name->isEmpty()) {
        if (russian)
            return u"Проект «"_qs + *name + u"» создан и открыт. Продолжаем здесь.";
        return u"Project “"_qs + *name + u"” created and opened. Let's continue here.";
    }
    return russian ? u"Проект создан и открыт. Продолжаем здесь."_qs
                   : u"Project created and opened. Let's continue here."_qs;
}

QString openedFreshText(const QString& root)
{
    return u"Осмотрись в открытом проекте ("_qs + root +
           u") и спроси человека, с чего начать. Это НОВАЯ переписка: прежняя осталась в списке "
           u"разговоров и принадлежит своему проекту. Пути считай от этого корня.";
}

QString implementNudgeText()
{
    return u"Проект создан и открыт. Реализуй согласованный план (см. PLAN.md) в этом проекте, "
           u"опираясь на QUORL-скиллы и MCP-инструменты (quorl_analyze после правок)."_qs;
}

Task<bool> armProjectHandoff(std::shared_ptr<AgentInterface> agent, QString root,
                             ProjectOpenOrigin origin)
{
    if (origin == ProjectOpenOrigin::person || !agent)
        co_return false;
    auto beginning = agent->beginProjectHandoff(root);
    co_return co_await std::move(beginning);
}

Task<bool> finishProjectHandoff(std::shared_ptr<AgentInterface> agent, Task<bool> armed,
                                ProjectHandoffKind kind, std::optional<QString> name,
                                ProjectOpenOrigin origin, QString root,
                                std::shared_ptr<ServiceTurns> turns, bool russian)
{
    // Awaited ahead of the null checks, so the arming has finished by the time this returns,
    // whatever the other arguments are.
    const bool carried = co_await std::move(armed);
    if (!agent || !turns)
        co_return false;
    // The queued turns hold the agent weakly: a turn waiting in the queue does not keep it alive,
    // and one that starts after the agent has gone fails with an error.
    const std::weak_ptr<AgentInterface> weak = agent;
    if (carried) {
        agent->logUiAction(u"generation"_qs, u"conversation carried into "_qs + root);
        turns->send(u"continue turn"_qs,
                    [weak, text = handoffContinueText(root),
                     note = handoffNote(kind, name, russian)]() -> Task<Result<void>> {
                        // The locked pointer lives in the coroutine's frame, which keeps the agent
                        // alive until the sending has ended.
                        const auto agent = weak.lock();
                        if (!agent)
                            co_return fail(u"service.turn"_qs, u"the agent is gone"_qs);
                        auto sending = agent->sendSystemTurn(text, note);
                        co_return co_await std::move(sending);
                    });
        // Reports that the conversation was carried, not how the queued turn went.
        co_return true;
    }
    // Builds a turn for a given text. Unlike the carried case it sends an ordinary message,
    // without a separate note for the person.
    const auto message = [weak](QString text) {
        return [weak, text]() -> Task<Result<void>> {
            const auto agent = weak.lock();
            if (!agent)
                co_return fail(u"service.turn"_qs, u"the agent is gone"_qs);
            auto sending = agent->sendMessage(text);
            co_return co_await std::move(sending);
        };
    };
    // Without a carried conversation, a project the agent opened gets the look-around text, and a
    // created one gets the nudge whoever asked for it. A project the person merely opened gets no
    // turn.
    if (origin == ProjectOpenOrigin::agent && kind == ProjectHandoffKind::opened) {
        agent->logUiAction(u"generation"_qs,
                           u"opened "_qs + root + u" without carrying the conversation");
        turns->send(u"opened note"_qs, message(openedFreshText(root)));
    } else if (kind == ProjectHandoffKind::created) {
        agent->logUiAction(u"generation"_qs, u"nudging the new session to implement the plan"_qs);
        turns->send(u"implement nudge"_qs, message(implementNudgeText()));
    }
    co_return false;
}

void carryHomeArtifactsNow(const QString& from, const QString& to)
{
    if (sameFolder(from, to))
        return;
    // Both roots are resolved once, before the loop; if either fails, nothing is copied and
    // nothing is logged.
    const Result<ResolvedFolder> source = resolveFolder(from);
    const Result<ResolvedFolder> target = resolveFolder(to);
    if (!source || !target)
        return;
    for (const char* folder : kCarriedFolders) {
        const QString relativeFolder = QString::fromLatin1(folder);
        // A folder that is missing or resolves outside the session is skipped, and the remaining
        // ones are still tried.
        const Result<QString> sourceFolder = resolveInside(*source, relativeFolder);
        if (!sourceFolder || !QFileInfo(*sourceFolder).isDir())
            continue;
        for (const QString& file : walkFiles(*sourceFolder)) {
            // Taken from the resolved root because the walk started from a resolved path; measured
            // from an unresolved `from`, the result could begin with "..". A file in the images
            // folder becomes "data/images/a.png".
            const QString relative = QDir(source->resolved).relativeFilePath(file);
            // A link, or a file that resolves outside the session's folder, stays behind.
            if (QFileInfo(file).isSymLink() || !resolveInside(*source, relative))
                continue;
            const Result<QString> destination = resolveInside(*target, relative);
            if (!destination) {
                carryLog(u"[generation] carry: "_qs + file + u" did not travel: " +
                         destination.error().message);
                continue;
            }
            // Makes a repeated run copy just what is still absent. The link test also counts a
            // dangling link as occupied.
            if (QFileInfo::exists(*destination) || QFileInfo(*destination).isSymLink())
                continue;
            const Result<QByteArray> bytes = readFileBytes(file);
            // A read error is turned into the result type of the write, so one branch logs both.
            const Result<void> written =
                bytes ? writeFileAtomicallyInside(*target, relative, *bytes)
                      : Result<void>(tl::unexpected(bytes.error()));
            if (!written)
                carryLog(u"[generation] carry: "_qs + file + u" did not travel: " +
                         written.error().message);
        }
    }
}

void carryHomeLogNow(const QString& from, const QString& to)
{
    if (sameFolder(from, to))
        return;
    // cleanPath drops a trailing slash, which would otherwise leave the last section empty.
    // "C:\homes\s1\" becomes "C:/homes/s1", the session is "s1" and the target
    // ".quorl/agent.home-s1.log".
    const QString session = QDir::cleanPath(QString(from).replace(u'\\', u'/')).section(u'/', -1);
    const QString source = from + u"/.quorl/agent.log";
    const QString relativeTarget = u".quorl/agent.home-"_qs + session + u".log";
    const QFileInfo sourceInfo(source);
    // A session without a log is an ordinary case and ends quietly, as does a linked log.
    if (!sourceInfo.isFile() || sourceInfo.isSymLink())
        return;
    const Result<QString> target = resolveInside(to, relativeTarget);
    // An existing copy is kept as it is, so lines added to the home log after the first copy do
    // not reach the project.
    if (!target || QFileInfo::exists(*target))
        return;
    const Result<QByteArray> bytes = readFileBytes(source);
    const Result<void> written = bytes ? writeFileAtomicallyInside(to, relativeTarget, *bytes)
                                       : Result<void>(tl::unexpected(bytes.error()));
    if (!written)
        carryLog(u"[generation] carry: the home journal did not travel: "_qs +
                 written.error().message);
}

Task<> carryHomeArtifacts(QThreadPool& workers, QString from, QString to)
{
    // The paths are captured by value, so the worker reads its own copies.
    auto carrying = runOnWorker(workers, [from, to] { carryHomeArtifactsNow(from, to); });
    co_await std::move(carrying);
}

Task<> carryHomeLog(QThreadPool& workers, QString from, QString to)
{
    auto carrying = runOnWorker(workers, [from, to] { carryHomeLogNow(from, to); });
    co_await std::move(carrying);
}

} // namespace quorl
