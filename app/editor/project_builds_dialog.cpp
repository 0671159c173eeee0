/*
 * Shows the project builds window as a dialog and connects its actions to the shared operations
 * object. The surface draws a markup document, with a native dialog as fallback, and both work on
 * the same operations. An action from the markup goes through handle() to the shared action
 * handler, which is given callbacks for closing, downloading, linking and paying. The session
 * belongs to the operations; the dialog's state follows its maximized flag alone. Downloads and
 * linking can outlast the dialog, so their coroutines check that it is still mounted before they
 * touch it again.
 */
#include "editor/project_builds_dialog.h"

#include "editor/chrome_dialog_frame.h"
#include "editor/project_builds_native_dialog.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_actions.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "render/components/toast.h"

#include "async/subscription.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

namespace quorl {

namespace {

constexpr ChromeDialogSize kBuildsNormalSize{960, 640};

struct BuildsSurfaceInputs {
    std::shared_ptr<ProjectBuildsOperations> operations;
    ChromeMarkupLoader loader;
    ProjectBuildsWindowOpeners openers;
};

class BuildsSurface final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(BuildsSurface)
    explicit BuildsSurface(BuildsSurfaceInputs inputs)
        : tk::StatefulView(nullptr)
        , m_inputs(std::move(inputs))
    {}
    const BuildsSurfaceInputs& inputs() const { return m_inputs; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    BuildsSurfaceInputs m_inputs;
};

class BuildsSurfaceState final : public tk::State<BuildsSurface> {
public:
    void initState() override
    {
        ProjectBuildsOperations& operations = *view().inputs().operations;
        // Resets the size before the listener is added, so the reset does not call setState while
        // the state is still being set up.
        operations.resetWindowSize();
        m_maximized = false;
        // The session may notify for other changes too; comparing the flag limits rebuilds of the
        // frame to a change of size. The anchor guards against a notification after the state is
        // gone.
        m_listening = operations.session()->addListener([this, alive = anchor()] {
            if (alive.mounted() && session().maximized != m_maximized)
                setState([this] { m_maximized = session().maximized; });
        });
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        // Opening waits for the first frame because texts() needs the language and the
        // localizations, which build() fills in. Opened directly from here, the operations would
        // get the default English setting and no localized texts.
        scheduler.addPostFrameCallback([this, alive = anchor()](Duration) {
            if (alive.mounted())
                (void)view().inputs().operations->open(texts());
        });
        // Asks for a frame explicitly, so the callback above does not depend on something else
        // causing one.
        scheduler.scheduleFrame();
    }

    void dispose() override { m_listening.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // Kept in members because actions and the post-frame callback call texts() outside a
        // build.
        m_russian = isRussianEditor(context);
        m_localizations = &EditorLocalizations::of(context);
        const BuildsSurfaceInputs& in = view().inputs();
        // Copied into the fallback below, so the native form holds its own share of the operations
        // and openers.
        const ProjectBuildsNativeInputs native{
            .operations = in.operations, .link = in.openers.link, .plans = in.openers.plans};
        return chromeDialogFrame(
            context, kBuildsNormalSize, m_maximized,
            tk::make<ChromeSurface>(
                {.load = chromeDocumentLoad(in.loader, u"chrome/project_builds"_qs),
                 .fallback = [native](tk::BuildContext&) { return projectBuildsNativeDialog(native); },
                 .path = QStringLiteral("chrome/project_builds.quorl"),
                 .importLoader = chromeImportLoad(in.loader),
                 .onAction = [this, alive = anchor()](const QString& action) {
                     return alive.mounted() && handle(action);
                 }}));
    }

private:
    ProjectBuildsSession& session() const { return *view().inputs().operations->session(); }
    ProjectBuildsTexts texts() const
    {
        // The lambda captures the pointer and not the state, so the texts can still be used by an
        // operation that runs on after the dialog closes. Without localizations the causes are
        // shown on their own.
        const EditorLocalizations* localizations = m_localizations;
        return {.russian = m_russian,
                .runtimeRiseDetail = [localizations](const QString& version,
                                                     const QString& causes) {
                    return localizations ? localizations->prePublishRuntimeRiseDetail(version, causes)
                                         : causes;
                }};
    }

    // Answers whether the action was handled; onAction answers false without calling it once the
    // state is unmounted.
    bool handle(const QString& action)
    {
        tk::BuildContext* at = &context();
        const BuildsSurfaceInputs& in = view().inputs();
        ProjectBuildsCallbacks callbacks;
        callbacks.onClose = [at] { closeDialogAt(*at); };
        callbacks.onDownload = [this, alive = anchor()](const QString& taskId) {
            (void)download(taskId, alive);
        };
        callbacks.onLink = [this, alive = anchor()] { (void)link(alive); };
        // The plans opener is captured by value because the dialog closes first, and the state
        // with its inputs may go with it. Without an opener, paying just closes the dialog.
        callbacks.onPay = [at, plans = in.openers.plans] {
            closeDialogAt(*at);
            if (plans)
                plans();
        };
        return handleProjectBuildsAction(*in.operations, texts(), action, callbacks);
    }

    Task<> download(QString taskId, tk::StateAnchor alive)
    {
        // The operations and the language are copied before the wait, as the state may be
        // destroyed by the time the download ends. The shared pointer also keeps the operations
        // alive until then.
        const std::shared_ptr<ProjectBuildsOperations> operations = view().inputs().operations;
        const bool russian = m_russian;
        auto saving = operations->download(std::move(taskId));
        const ArtifactDownload outcome = co_await std::move(saving);
        // A closed save dialog is the person's choice, not a failure.
        if (outcome != ArtifactDownload::failed || !alive.mounted())
            co_return;
        // The toast is placed in the window's context, not the dialog's; with no such context the
        // failure is not shown.
        if (tk::BuildContext* place = QuorlToast::windowContext())
            QuorlToast::show(*place, russian ? u"Не удалось скачать артефакт"_qs
                                             : u"Could not download the artifact"_qs);
    }

    Task<> link(tk::StateAnchor alive)
    {
        // A copy, so the opener being awaited and the operations stay valid if the dialog closes
        // meanwhile.
        const BuildsSurfaceInputs in = view().inputs();
        if (!in.openers.link)
            co_return;
        auto linking = in.openers.link(context());
        co_await std::move(linking);
        // Opens the builds again whatever the link dialog's outcome, so the window shows the
        // project's present link. The mounted check must come first, since texts() reads the
        // state.
        if (alive.mounted())
            (void)in.operations->open(texts());
    }

    bool m_maximized = false;
    bool m_russian = false;
    // The opener's texts, which outlive the dialog.
    const EditorLocalizations* m_localizations = nullptr;
    Subscription m_listening;
};

std::unique_ptr<tk::StateBase> BuildsSurface::createState() const
{
    return std::make_unique<BuildsSurfaceState>();
}

} // namespace

Task<> showProjectBuildsDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                               std::shared_ptr<ProjectBuildsOperations> operations,
                               ProjectBuildsWindowOpeners openers)
{
    // The inputs are bundled by value and copied into the builder, so the route owns what it needs
    // each time it is built.
    BuildsSurfaceInputs inputs{std::move(operations), std::move(loader), std::move(openers)};
    // The opener's texts: the dialog's route lies above the scope that gives the window's.
    const auto builder = [inputs, texts = &EditorLocalizations::of(context)](tk::BuildContext&) {
        return tk::make<EditorLocalizationsScope>(
            {.texts = texts, .child = std::make_shared<BuildsSurface>(inputs)});
    };
    // The task ends when the dialog's route closes, whether by an action or by a click on the
    // barrier.
    tk::RouteFuture closed = tk::showDialog(context, builder, {.barrierDismissible = true});
    co_await std::move(closed);
}

} // namespace quorl
