/*
 * Implements the studio's hook slots and the calls that go through them. The slots live in the
 * engine context, so code that runs later reads them again instead of keeping a copy. Opening a
 * cut-out checks its conditions and the path first, then starts a controller, shows its view and
 * disposes it. The git offer keeps its one-time mark in the project state rather than in the
 * object.
 */
#include "studio_hooks.h"

#include "editor_builders/services/git_session.h"
#include "editor_core/editor_project_state.h"
#include "engine/engine_context.h"
#include "fs/path_guard.h"

#include <QDebug>
#include <QDir>

namespace quorl {

StudioHookSlots& StudioHookSlots::current()
{
    return EngineContext::require().slot<StudioHookSlots>();
}

std::optional<QString> projectFileToOpen(const std::optional<QString>& projectRoot,
                                         const QString& relativePath)
{
    // Having no project is an ordinary state and stays silent; a path that fails to resolve leaves
    // a warning in the log.
    if (!projectRoot)
        return std::nullopt;
    const Result<QString> resolved = resolveInside(*projectRoot, relativePath);
    if (!resolved) {
        qWarning().noquote() << "[studio] not opened, outside the project:" << relativePath;
        return std::nullopt;
    }
    return *resolved;
}

// The path and options are taken by value because the coroutine still reads them after it
// suspends, when a caller's own variables may be gone.
Task<QString> openCutout(QString path, CutoutOpening opening)
{
    // This reference serves the checks before the first suspension; after the awaits the slot is
    // looked up anew.
    const auto& presenter = ToolDialogSlots::current().cutoutPresenter;
    if (!opening.projectRoot || !opening.localModelsAvailable || presenter.empty() ||
        !opening.factory)
        co_return QString::fromUtf16(kNoCutoutWindow);
    const Result<QString> resolved = resolveInside(*opening.projectRoot, path);
    if (!resolved) {
        qWarning().noquote() << "[studio] cut-out refused, outside the project:" << path;
        co_return QString::fromUtf16(kCutoutNotInProject);
    }
    // Taking the path relative to the resolved file normalises it: "art/../art/a.png" reaches the
    // factory and the answer as "art/a.png".
    const QString relative = QDir(*opening.projectRoot).relativeFilePath(*resolved);
    const std::shared_ptr<CutoutWindowController> controller = opening.factory(relative);
    if (!controller)
        co_return QString::fromUtf16(kNoCutoutWindow);
    auto starting = controller->start();
    co_await std::move(starting);
    // Installed before the view is presented, so that the dialog can fetch images as soon as it
    // builds. The lambda shares ownership of the controller.
    ToolDialogSlots::current().cutoutPreview = [controller](const QString& key) {
        return controller->previewBytes(key);
    };
    // The presenter is read again: the shell may have gone while the controller started.
    const auto present = ToolDialogSlots::current().cutoutPresenter.presenter();
    if (present) {
        auto presenting = present(controller->view());
        co_await std::move(presenting);
    }
    controller->dispose();
    co_return u"opened "_qs + relative;
}

TranscriptLineActions transcriptLineActions()
{
    const StudioHookSlots& hooks = StudioHookSlots::current();
    TranscriptLineActions actions;
    if (hooks.previewSceneTime)
        actions.seek = [](double seconds) {
            // The slot may have been emptied since the action was offered; the action then does
            // nothing.
            if (const auto& seek = StudioHookSlots::current().previewSceneTime)
                seek(seconds);
        };
    if (hooks.redubLine)
        actions.redub = [](const QString& path, const SubtitleLine& line) {
            if (const auto& redub = StudioHookSlots::current().redubLine)
                redub(path, line);
        };
    if (hooks.previewListen)
        actions.listen = [](const QString& path, const SubtitleLine& line) {
            if (const auto& listen = StudioHookSlots::current().previewListen)
                listen(path, line);
        };
    return actions;
}

SceneTimelineCallbacks sceneTimelineCallbacks(std::function<void(int)> select,
                                              std::function<void(const QString&, int, double)> moveKeyframe,
                                              std::function<void()> cancelExport,
                                              std::function<void()> showProblems)
{
    SceneTimelineCallbacks callbacks;
    callbacks.select = std::move(select);
    callbacks.moveKeyframe = std::move(moveKeyframe);
    if (cancelExport)
        callbacks.stopRender = std::move(cancelExport);
    callbacks.showProblems = std::move(showProblems);
    return callbacks;
}

StudioGitOffer::StudioGitOffer(EditorProjectState& state, std::function<void()> open)
    : m_state(state)
    , m_open(std::move(open))
{}

bool StudioGitOffer::sessionChanged(const GitSessionView& session)
{
    if (session.stateName() != u"needsConnect" || m_state.view().gitOfferShown)
        return false;
    // The mark is set before the callback runs, so a session change that arrives from inside it is
    // turned away above. The save's result is discarded, and the offer goes ahead regardless.
    m_state.view().gitOfferShown = true;
    (void)m_state.saveNow();
    qInfo().noquote() << "[studio] git offered";
    if (m_open)
        m_open();
    return true;
}

} // namespace quorl
