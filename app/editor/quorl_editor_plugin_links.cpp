// The editor plug-in's side of links and launch commands: claiming links sent to every window,
// serving open-project links, and the launch project and command of a new window.

#include "editor/quorl_editor_plugin.h"

#include "editor/studio_host.h"
#include "editor_core/project_gate.h"

#include "ai_ui/shell/shell_actions.h"

#include "editor/editor_link_claims.h"
#include "editor/new_project_flow.h"
#include "editor/window_project_holders.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/file_picker.h"
#include "engine/engine_context.h"
#include "engine_host/method_channel.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <QDebug>
#include <QFileInfo>

#include <cstdio>

namespace quorl {

namespace {

// Writes UTF-8 bytes straight to standard error, past Qt's message handler, so the text needs no
// conversion to the local encoding.
void printDebugLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

LogFacade linksLog()
{
    return LogFacade(QStringLiteral("QuorlEditorPlugin"));
}

// Serves as the claim key, so every window must get the same text for the same command. Full
// encoding fixes the spelling; a space, for example, is always written %20.
QString canonicalLinkText(const EditorLinkCommand& command)
{
    return editorCommandLink(command).toString(QUrl::FullyEncoded);
}

// ---- Defaults of the window's hooks

Task<bool> claimLinkOnWorker(QString key, std::chrono::seconds lifetime)
{
    // The claim runs on the file worker, so the window's own thread does not wait for it. The key
    // is moved into the task, which then owns it.
    auto claiming = runOnWorker(
        fileWorker(), [key = std::move(key), lifetime] { return claimEditorLink(key, lifetime); });
    const bool claimed = co_await std::move(claiming);
    co_return claimed;
}

Task<> awaitNextFrame()
{
    auto framing = tk::Binding::current().scheduler().endOfFrame();
    co_await std::move(framing);
}

// Asks on the platform thread, where the window is ("confirmOpenProject": {"path"} -> bool). A
// window plug-in that cannot ask counts as a no.
Task<bool> askToOpenLinkedProject(QString path)
{
    auto arguments = std::make_shared<ValueMap>();
    arguments->insert(u"path"_qs, path);
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto asking = channel.invokeMethod(QStringLiteral("confirmOpenProject"), Value(arguments));
    const MethodResponse response = co_await std::move(asking);
    // Only a successful reply holding the boolean true is a yes. An error, an empty value or the
    // text "true" all count as no.
    co_return response.isSuccess() && response.value().isBool() && response.value().toBool();
}

// A failure is logged and then looks to callers like a dialog that gave no folder, so they have
// one case to handle.
Task<std::optional<QString>> pickFolderWithDialog()
{
    auto picking = pickDirectory();
    const Result<std::optional<QString>> picked = co_await std::move(picking);
    if (!picked) {
        linksLog().warning(QString(u"cannot pick a folder: " + picked.error().message));
        co_return std::nullopt;
    }
    co_return *picked;
}

} // namespace

// Must run before links or launches are served: takeEditorLink(), runLaunchCommand() and others
// call these hooks without testing them. Each can be replaced afterwards, as they are read at the
// time of use.
void QuorlEditorPlugin::setLinkDefaults()
{
    claimLink = claimLinkOnWorker;
    nextFrame = awaitNextFrame;
    confirmLinkedProject = askToOpenLinkedProject;
    pickProjectFolder = pickFolderWithDialog;
    openFromProduct = [this](QString path) { (void)openFromStudio(std::move(path)); };
    goHome = openNewProjectFlow;
}

// Opens a folder chosen in the studio, so no question is asked. An error becomes a message, a
// project held by another window leaves this one as it is, and otherwise the studio is shown.
Task<> QuorlEditorPlugin::openFromStudio(QString path)
{
    const LifetimeWatch watch = m_lifetime.watch();
    auto opening = openProjectControl(path, false);
    const OpenProjectAnswer answer = co_await std::move(opening);
    // Needed before the answer is read: when the plug-in is gone, openProjectControl() returns an
    // empty answer, which looks just like success.
    if (!watch.alive())
        co_return;
    if (answer.error) {
        qWarning("[studio] the project did not open: %s", qPrintable(*answer.error));
        sayProjectNotOpened(*answer.error);
        co_return;
    }
    if (!answer.openElsewhere)
        showStudio();
}

// ---- Links

EditorLinkRunner& QuorlEditorPlugin::linkCommands()
{
    if (!m_linkCommands) {
        const LifetimeWatch watch = m_lifetime.watch();
        EditorLinkRunner::Functions functions;
        functions.windowManager = [this] { return windowManager; };
        functions.currentProjectPath = [this] { return projectState().projectRoot(); };
        functions.openProjectLink = [this](QString path) { return serveOpenProjectLink(path); };
        // The person has just picked this folder, so it passes false and is not asked about again.
        functions.openPickedFolder = [this](QString path) {
            return serveOpenProjectLink(path, false);
        };
        // The hook is tested and read at each call, so replacing it after the runner is made still
        // takes effect.
        functions.openFromProduct = [this](QString path) {
            if (openFromProduct)
                openFromProduct(path);
        };
        functions.pickProjectFolder = [this]() -> Task<std::optional<QString>> {
            return pickProjectToOpen();
        };
        functions.goHome = [this] {
            if (goHome) {
                goHome();
                return;
            }
            // No screen of this window makes projects: say so rather than do nothing.
            sayNewProjectUnavailable();
        };
        m_linkCommands = std::make_unique<EditorLinkRunner>(std::move(functions));
    }
    return *m_linkCommands;
}

// Drops a link this window was opened for, claims one that went to all windows, and then runs the
// command. A link delivered to this window alone needs no claim.
Task<> QuorlEditorPlugin::takeEditorLink(EditorLinkCommand command, LinkDelivery delivery)
{
    if (const auto* open = std::get_if<OpenProject>(&command)) {
        // This window was opened for that folder: the link that opened it, seen again.
        if (open->path == windowManager->windowProjectPath())
            co_return;
    }
    const LifetimeWatch watch = m_lifetime.watch();
    if (delivery == LinkDelivery::everyWindow) {
        auto claiming = claimLink(canonicalLinkText(command), kLinkClaimLifetime);
        const bool claimed = co_await std::move(claiming);
        // Each window that received the link tries to claim it, and those that fail stop here.
        // Without this, one link would be carried out several times.
        if (!claimed || !watch.alive())
            co_return;
    }
    auto running = linkCommands().run(std::move(command), CommandSource::system);
    co_await std::move(running);
}

// Either opens the project here, opens a new window for it, or leaves things as they are, as
// decideOpenProject() says. The fromLink flag decides whether the person is asked first.
Task<> QuorlEditorPlugin::serveOpenProjectLink(QString path, bool fromLink)
{
    const LifetimeWatch watch = m_lifetime.watch();
    switch (
        decideOpenProject(windowManager->canOpenWindows(), projectState().projectRoot(), path)) {
    case OpenProjectDisposition::here: {
        auto opening = openProjectControl(path, fromLink);
        const OpenProjectAnswer answer = co_await std::move(opening);
        // No lifetime check is needed before this: if the plug-in went away during the wait, the
        // answer carries no error and the method returns before touching a member.
        reportProjectNotOpened(u"[deep link]"_qs, path, answer);
        break;
    }
    case OpenProjectDisposition::newWindow: {
        // The gate comes before the question, so nobody is asked about a project that may not get
        // a window anyway.
        auto asking = mayOpenWindowFor(path);
        const bool may = co_await std::move(asking);
        if (!may || !watch.alive())
            co_return;
        if (fromLink) {
            // The new window opens what it is given: the question is asked here.
            auto confirming = confirmLinkedProject(path);
            const bool agreed = co_await std::move(confirming);
            if (!agreed || !watch.alive())
                co_return;
        }
        // A shared copy keeps the manager alive through the wait, even if the plug-in goes away.
        // What follows uses only local values.
        const std::shared_ptr<ProjectWindowManager> manager = windowManager;
        auto opening = manager->openProjectWindow(path);
        const Result<void> opened = co_await std::move(opening);
        if (!opened)
            printDebugLine(u"[deep link] не открыт "_qs + path + u": " + opened.error().message);
        break;
    }
    case OpenProjectDisposition::focusOnly:
        break;
    }
}

// Puts the gate's refusal in the log. Callers treat a refusal as "open elsewhere" or stop quietly,
// so this is its only trace here.
Task<bool> QuorlEditorPlugin::mayOpenWindowFor(QString path)
{
    auto asking = projectGate().mayOpenWindowFor(path);
    const bool may = co_await std::move(asking);
    if (!may)
        linksLog().info(QString(u"project open in another window: " + path));
    co_return may;
}

namespace {

// The channel and the window number live in the coroutine's frame, so the call can finish after
// the caller has returned without waiting.
Task<> raiseWindow(std::int64_t window)
{
    const MethodChannel channel(kEditorWindowChannel.toString());
    auto raising = channel.invokeMethod(QStringLiteral("raiseWindow"), window);
    (void)co_await std::move(raising);
}

} // namespace

void QuorlEditorPlugin::letProjectHolderForward(const ProjectHolder& holder)
{
    // The holder comes forward; this window stays as it is. A failure is ignored.
    (void)raiseWindow(holder.window);
}

// The steps are ordered: the folder exists, the gate allows it, the person agrees, the root is
// switched. An error means it did not open, openElsewhere that another window has it. An empty
// answer means it opened or that the plug-in went away, so callers check their lifetime before
// taking it as success.
Task<OpenProjectAnswer> QuorlEditorPlugin::openProjectControl(QString path, bool fromLink)
{
    OpenProjectAnswer answer;
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        answer.error = u"no project folder at "_qs + path;
        co_return answer;
    }
    const LifetimeWatch watch = m_lifetime.watch();
    auto asking = mayOpenWindowFor(path);
    const bool free = co_await std::move(asking);
    if (!watch.alive())
        co_return answer;
    if (!free) {
        answer.openElsewhere = true;
        co_return answer;
    }
    // A link to the project already open asks nothing. The paths are compared as text, so
    // "/work/demo/" differs from "/work/demo" and would be asked about.
    if (fromLink && projectState().projectRoot() != path) {
        auto confirming = confirmLinkedProject(path);
        const bool agreed = co_await std::move(confirming);
        if (!watch.alive())
            co_return answer;
        if (!agreed) {
            answer.error = u"the person did not open it"_qs;
            // Lets reportProjectNotOpened() keep to the debug line, since the person who said no
            // needs no notification.
            answer.declined = true;
            co_return answer;
        }
    }
    auto switching = projectState().setProjectRoot(path);
    const bool opened = co_await std::move(switching);
    // The gate passed earlier, yet the switch can still be refused. That counts as open elsewhere,
    // not as an error.
    if (!opened)
        answer.openElsewhere = true;
    co_return answer;
}

// Writes each error to the debug output and posts a notification unless the person declined. An
// answer with openElsewhere alone has no error and is passed over.
void QuorlEditorPlugin::reportProjectNotOpened(const QString& origin, const QString& path,
                                               const OpenProjectAnswer& answer)
{
    if (!answer.error)
        return;
    printDebugLine(origin + u" не открыт " + path + u": " + *answer.error);
    if (answer.declined)
        return;
    // Turns the error into a sentence: "no project folder at /x" becomes "No project folder at
    // /x." The empty check guards the access to the first character.
    QString body = *answer.error;
    if (!body.isEmpty())
        body[0] = body[0].toUpper();
    notifications->post(QString(), body + u'.', u"project-not-opened:"_qs + path,
                        u"The project did not open"_qs);
}

// Opens the project this window was started for, or runs the launch command when there is none. It
// waits for a frame first, so that a question or message comes after the window has drawn.
Task<> QuorlEditorPlugin::openLaunchProject()
{
    const std::optional<QString> path = windowManager->windowProjectPath();
    if (!path || path->isEmpty()) {
        runLaunchCommand();
        co_return;
    }
    const LifetimeWatch watch = m_lifetime.watch();
    auto framing = nextFrame();
    co_await std::move(framing);
    if (!watch.alive())
        co_return;
    // The project is already the current one, so the gate and the question are skipped and only
    // the studio is shown.
    if (projectState().projectRoot() == *path) {
        showStudioOnceRouted(*this);
        co_return;
    }
    // A project the window was started for by a link must pass the same question.
    const bool fromLink = launchCommand && std::holds_alternative<OpenProject>(*launchCommand) &&
                          std::get<OpenProject>(*launchCommand).fromLink &&
                          std::get<OpenProject>(*launchCommand).path == *path;
    auto opening = openProjectControl(*path, fromLink);
    const OpenProjectAnswer answer = co_await std::move(opening);
    if (!watch.alive())
        co_return;
    reportProjectNotOpened(u"[launch]"_qs, *path, answer);
    // The project the window was started for opens in its studio.
    if (!answer.error && !answer.openElsewhere && projectState().projectRoot() == *path)
        showStudioOnceRouted(*this);
    // The window was started for this project alone and another one has it, so it closes. The
    // shared copy keeps the manager alive while the window goes down.
    if (answer.openElsewhere) {
        const std::shared_ptr<ProjectWindowManager> manager = windowManager;
        auto closing = manager->closeCurrentWindow();
        (void)co_await std::move(closing);
    }
}

// Acts only on PickProject. An OpenProject command is weighed in openLaunchProject(), and other
// commands are left alone here.
void QuorlEditorPlugin::runLaunchCommand()
{
    if (!launchCommand || !std::holds_alternative<PickProject>(*launchCommand))
        return;
    const LifetimeWatch watch = m_lifetime.watch();
    const EditorLinkCommand command = *launchCommand;
    // A lambda without captures, given everything as parameters: those are copied into the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension.
    [](QuorlEditorPlugin* self, LifetimeWatch watch, EditorLinkCommand command) -> Task<> {
        auto claiming =
            self->claimLink(launchClaimKey(canonicalLinkText(command)), kLaunchClaimLifetime);
        const bool claimed = co_await std::move(claiming);
        // Several windows may start with the same command; only the one whose claim succeeds goes
        // on to the folder picker.
        if (!claimed || !watch.alive())
            co_return;
        auto framing = self->nextFrame();
        co_await std::move(framing);
        if (!watch.alive())
            co_return;
        (void)self->linkCommands().run(command, CommandSource::system);
    }(this, watch, command);
}

} // namespace quorl
