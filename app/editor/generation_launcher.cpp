/*
 * Turns a prompt into a running agent session through two coroutines over one shared state. The
 * public launch logs, delegates to launchWith and reports its failure. launchWith settles the
 * session id, prepares its folder, and then takes one of two routes to the agent: the folder
 * handed over as discovery directory, or opened as the project with a wait for adoption. The
 * folder must exist and hold its skills before either route sends the prompt, since the agent
 * works there.
 */
#include "editor/generation_launcher.h"

#include "editor_core/home_session_store.h"
#include "plugin_manager/agent_interface.h"

#include <QDir>
#include <QThreadPool>

namespace quorl {

// Held by shared_ptr and copied into each coroutine, so a launch suspended in a wait keeps its
// callbacks, options and worker pool after the launcher is gone.
struct GenerationLauncher::State {
    Functions functions;
    Options options;
    // The agent of the latest launch under way, for its own log.
    std::weak_ptr<AgentInterface> agent;
    QThreadPool workers;

    void log(const QString& message)
    {
        const QString line = u"[generation] "_qs + message;
        if (functions.log)
            functions.log(line);
        else
            qDebug("%s", qPrintable(line));
        // The agent gets the message without the prefix, because the category is passed
        // separately. The pointer is weak, so logging does not prolong the agent's life.
        if (const std::shared_ptr<AgentInterface> current = agent.lock())
            current->logUiAction(u"generation"_qs, message);
    }
};

namespace {

// Parameters are taken by value so that the coroutine frame owns them across every suspension.
Task<Result<QString>> launchWith(std::shared_ptr<GenerationLauncher::State> state, QString prompt,
                                 std::shared_ptr<AgentInterface> agent,
                                 std::vector<AttachmentRef> attachments,
                                 std::optional<QString> sessionId)
{
    const GenerationLauncher::Functions& functions = state->functions;
    if (!functions.sessions)
        co_return fail(u"generation.session"_qs, u"no home session store"_qs);
    // A given id skips create, so a repeated launch lands in the same folder; mkpath also succeeds
    // when that folder already exists.
    QString id;
    if (sessionId) {
        id = *sessionId;
    } else {
        const std::optional<QString> backend =
            agent ? std::optional<QString>(agent->backendId()) : std::nullopt;
        id = functions.sessions->create(backend.value_or(QString()), prompt);
    }
    const QString folder = functions.sessions->dirOf(id);
    if (functions.trust)
        functions.trust(folder);
    if (!QDir().mkpath(folder))
        co_return fail(u"generation.folder"_qs, u"cannot create "_qs + folder);
    if (functions.announce)
        functions.announce(folder);
    if (functions.assetSkills) {
        auto loading = functions.assetSkills();
        std::vector<InstallableSkill> skills = co_await std::move(loading);
        auto installing = installQuorlSkills(state->workers, folder,
                                             resolveBuiltinSkills(std::move(skills)));
        co_await std::move(installing);
    }
    state->log(u"launch: session="_qs + id + u" scratch=" + folder);

    std::optional<AgentMessageContext> context;
    if (!attachments.empty()) {
        context.emplace();
        context->attachments = std::move(attachments);
    }
    // This route returns before openScratch, which is what leaves the window's project untouched.
    if (agent && agent->usesInlineDiscovery()) {
        agent->setDiscoveryWorkingDir(folder);
        state->log(u"launch: inline discovery — scratch fed as agent cwd (project NOT opened)"_qs);
        state->log(u"launch: sending prompt to agent (cwd="_qs + folder + u")");
        auto sending = agent->sendMessage(prompt, context);
        if (const Result<void> sent = co_await std::move(sending); !sent)
            co_return tl::unexpected(sent.error());
        state->log(u"launch: sendMessage returned"_qs);
        co_return id;
    }

    // Read before openScratch, because afterwards the root could already be the new folder and the
    // comparison below would tell nothing.
    const std::optional<QString> before =
        functions.projectRoot ? functions.projectRoot() : std::nullopt;
    if (functions.openScratch) {
        auto opening = functions.openScratch(folder);
        const bool opened = co_await std::move(opening);
        if (!opened)
            co_return fail(u"generation.open"_qs, u"the scratch folder did not open: "_qs + folder);
    }
    state->log(u"launch: opened scratch — projectPathStream published "_qs + folder);
    if (!agent) {
        state->log(u"launch: no agent registered — scratch ready, nothing sent"_qs);
        co_return id;
    }
    // No previous project also counts as different, so the wait runs. Relaunching a session whose
    // folder is already the project skips both the adoption and the grace delay.
    if (before != folder) {
        state->log(u"launch: waiting for the agent to adopt the new cwd"_qs);
        auto adopting = agent->adoptWorkingDir(folder);
        const bool adopted = co_await std::move(adopting);
        if (!adopted)
            state->log(u"launch: WARNING — agent did not adopt "_qs + folder +
                       u" in time; sending anyway");
        auto grace = delay(state->options.adoptionGrace);
        co_await std::move(grace);
    }
    state->log(u"launch: sending prompt to agent (cwd="_qs + folder + u")");
    auto sending = agent->sendMessage(prompt, context);
    if (const Result<void> sent = co_await std::move(sending); !sent)
        co_return tl::unexpected(sent.error());
    state->log(u"launch: sendMessage returned"_qs);
    co_return id;
}

} // namespace

GenerationLauncher::GenerationLauncher(Functions functions)
    : GenerationLauncher(std::move(functions), Options())
{}

GenerationLauncher::GenerationLauncher(Functions functions, Options options)
    : m_state(std::make_shared<State>())
{
    m_state->functions = std::move(functions);
    m_state->options = options;
    // One thread makes skill installations queued on this pool run one after another.
    m_state->workers.setMaxThreadCount(1);
}

QString GenerationLauncher::promptForLog(const QString& prompt)
{
    // 80 characters pass unchanged; 81 become the first 80 plus the ellipsis.
    return prompt.size() > 80 ? prompt.left(80) + u"…" : prompt;
}

Task<Result<QString>> GenerationLauncher::launch(QString prompt,
                                                 std::shared_ptr<AgentInterface> agent,
                                                 std::vector<AttachmentRef> attachments,
                                                 std::optional<QString> sessionId)
{
    // The local copy lets the code after the await work without touching the launcher itself.
    const std::shared_ptr<State> state = m_state;
    state->agent = agent;
    state->log(u"launch: prompt=\""_qs + promptForLog(prompt) + u"\" agent=" +
               (agent ? agent->backendId() : u"none"_qs));
    auto launching = launchWith(state, prompt, agent, std::move(attachments), sessionId);
    Result<QString> launched = co_await std::move(launching);
    if (!launched)
        state->log(u"launch FAILED: "_qs + launched.error().message);
    // A later launch with another agent may have replaced the pointer meanwhile; it is then left
    // alone, so that launch keeps its log.
    if (state->agent.lock() == agent)
        state->agent.reset();
    co_return launched;
}

} // namespace quorl
