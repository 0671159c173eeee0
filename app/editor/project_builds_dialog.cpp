#include "editor/project_builds_dialog.h"

#include "editor/chrome_dialog_frame.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_actions.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "render/components/toast.h"

#include "async/subscription.h"

#include "toolkit/material/buttons.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr ChromeDialogSize kBuildsNormalSize{960, 640};

struct BuildsSurfaceInputs {
    std::shared_ptr<ProjectBuildsOperations> operations;
    ChromeMarkupLoader loader;
    ProjectBuildsWindowOpeners openers;
};

// The native screen: the title, what the builds stand at, and Close.
tk::ViewPtr buildsFallback(tk::BuildContext& context, const ProjectBuildsSession& session,
                           std::function<void()> close)
{
    const bool russian = isRussianEditor(context);
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const PlatformBuildsController* controller = session.controller().get();
    QString state;
    if (!session.sync.linked)
        state = russian ? u"Привяжите проект к облаку, чтобы собирать"_qs
                        : u"Link the project to the cloud to build it"_qs;
    else if (controller && controller->error)
        state = russian ? u"Не удалось загрузить сборки"_qs : u"Could not load the builds"_qs;
    else
        state = (russian ? u"Сборок: "_qs : u"Builds: "_qs) +
                QString::number(controller ? qsizetype(controller->builds.size()) : 0);
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsets::all(24),
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children = {
                  tk::make<tk::Text>({.data = russian ? u"Сборки проекта"_qs : u"Project builds"_qs,
                                      .style = tk::TextStyle{.color = colors.textPrimary,
                                                             .fontSize = 16,
                                                             .fontWeight = 600}}),
                  tk::make<tk::SizedBox>({.height = 12}),
                  tk::make<tk::Text>(
                      {.data = state,
                       .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 13}}),
                  tk::make<tk::Spacer>({}),
                  tk::make<tk::Align>(
                      {.alignment = tk::Alignment{1, 0},
                       .child = tk::make<tk::TextButton>(
                           {.onPressed = std::move(close),
                            .autofocus = true,
                            .child = tk::make<tk::Text>(
                                {.data = russian ? u"Закрыть"_qs : u"Close"_qs})})}),
              }})});
}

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
        operations.resetWindowSize();
        m_maximized = false;
        m_listening = operations.session()->addListener([this, alive = anchor()] {
            if (alive.mounted() && session().maximized != m_maximized)
                setState([this] { m_maximized = session().maximized; });
        });
        tk::Scheduler& scheduler = tk::Binding::current().scheduler();
        scheduler.addPostFrameCallback([this, alive = anchor()](Duration) {
            if (alive.mounted())
                (void)view().inputs().operations->open(texts());
        });
        scheduler.scheduleFrame();
    }

    void dispose() override { m_listening.cancel(); }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        m_russian = isRussianEditor(context);
        m_localizations = &EditorLocalizations::of(context);
        const BuildsSurfaceInputs& in = view().inputs();
        const std::shared_ptr<ProjectBuildsSession> shown = in.operations->session();
        tk::BuildContext* at = &context;
        return chromeDialogFrame(
            context, kBuildsNormalSize, m_maximized,
            tk::make<ChromeSurface>(
                {.load = chromeDocumentLoad(in.loader, u"chrome/project_builds"_qs),
                 .fallback =
                     [shown, at](tk::BuildContext& c) {
                         return buildsFallback(c, *shown, [at] { closeDialogAt(*at); });
                     },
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
        const EditorLocalizations* localizations = m_localizations;
        return {.russian = m_russian,
                .runtimeRiseDetail = [localizations](const QString& version,
                                                     const QString& causes) {
                    return localizations ? localizations->prePublishRuntimeRiseDetail(version, causes)
                                         : causes;
                }};
    }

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
        callbacks.onPay = [at, plans = in.openers.plans] {
            closeDialogAt(*at);
            if (plans)
                plans();
        };
        return handleProjectBuildsAction(*in.operations, texts(), action, callbacks);
    }

    Task<> download(QString taskId, tk::StateAnchor alive)
    {
        const std::shared_ptr<ProjectBuildsOperations> operations = view().inputs().operations;
        const bool russian = m_russian;
        auto saving = operations->download(std::move(taskId));
        const bool saved = co_await std::move(saving);
        if (saved || !alive.mounted())
            co_return;
        if (tk::BuildContext* place = QuorlToast::windowContext())
            QuorlToast::show(*place, russian ? u"Не удалось скачать артефакт"_qs
                                             : u"Could not download the artifact"_qs);
    }

    Task<> link(tk::StateAnchor alive)
    {
        const BuildsSurfaceInputs in = view().inputs();
        if (!in.openers.link)
            co_return;
        auto linking = in.openers.link(context());
        co_await std::move(linking);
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
    BuildsSurfaceInputs inputs{std::move(operations), std::move(loader), std::move(openers)};
    // The opener's texts: the dialog's route lies above the scope that gives the window's.
    const auto builder = [inputs, texts = &EditorLocalizations::of(context)](tk::BuildContext&) {
        return tk::make<EditorLocalizationsScope>(
            {.texts = texts, .child = std::make_shared<BuildsSurface>(inputs)});
    };
    tk::RouteFuture closed = tk::showDialog(context, builder, {.barrierDismissible = true});
    co_await std::move(closed);
}

} // namespace quorl
