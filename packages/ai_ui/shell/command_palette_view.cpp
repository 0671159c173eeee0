/*
 * Shows the palette as a dialog and connects its markup document to a controller.
 * showCommandPalette puts the request in shared storage, and the dialog's host builds the
 * controller from it once, when its state starts. Each build then wraps the document surface in a
 * CommandPaletteScope, so elements below can find that controller, while action strings from the
 * document go through handlePaletteAction. Rows and the document's close action share one closure
 * that pops the navigator.
 */
#include "ai_ui/shell/command_palette_view.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/shell/command_palette_controller.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"

namespace quorl {

namespace {

// Has no extension, as the chrome loader expects; build appends ".quorl" where the surface wants a
// path.
inline constexpr char16_t kPaletteKey[] = u"chrome/components/command_palette";

class PaletteHost final : public tk::StatefulView {
public:
    struct Props {
        std::shared_ptr<const CommandPaletteRequest> request{};
    };
    TK_VIEW_CLASS(PaletteHost)
    explicit PaletteHost(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class PaletteHostState final : public tk::State<PaletteHost> {
public:
    // The catalogue is built here and not in build, so a rebuild keeps the query results and the
    // selection.
    void initState() override
    {
        const CommandPaletteRequest& request = *view().props().request;
        const tk::StateAnchor alive = anchor();
        // The palette's context stays valid while the host is mounted.
        tk::BuildContext* context = &this->context();
        // A row's action or the document may call this after the dialog has gone, so the mounted
        // check must come before context is dereferenced.
        const auto close = [alive, context] {
            if (!alive.mounted())
                return;
            if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(*context, true))
                navigator->pop();
        };
        // Kept for build, which hands the same closure to the document's actions that the rows
        // already use.
        m_close = close;
        m_controller = std::make_shared<CommandPaletteController>(
            paletteCatalogue(request.russian, request.recent, request.known,
                             {.close = close,
                              .goToRoute = request.goToRoute,
                              .openProject = request.openProject,
                              .openFromDisk = request.openFromDisk}));
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The closures below take copies of these, not the state itself, so they do not depend on
        // its lifetime.
        const ChromeMarkupLoader loader = view().props().request->chromeLoader;
        const std::shared_ptr<CommandPaletteController> controller = m_controller;
        const std::function<void()> close = m_close;
        return tk::make<CommandPaletteScope>(
            {.controller = controller,
             .child = tk::make<tk::Align>(
                 {.alignment = tk::Alignment{0, -0.55},
                  .child = tk::make<ChromeSurface>(
                      {.load = [loader]() -> Task<std::optional<QString>> {
                           if (!loader)
                               co_return std::nullopt;
                           // A coroutine lambda's captures live in the closure, not in the
                           // coroutine frame. The captured loader is therefore used up before the
                           // co_await, and only the local task is needed after it.
                           auto loading = loader(QString::fromUtf16(kPaletteKey));
                           co_return co_await std::move(loading);
                       },
                       .fallback = [](tk::BuildContext&) { return tk::make<tk::SizedBox>({}); },
                       .path = QString::fromUtf16(kPaletteKey) + u".quorl"_qs,
                       .importLoader = [loader](QString path) -> Task<std::optional<QString>> {
                           if (!loader)
                               co_return std::nullopt;
                           auto loading = loader(std::move(path));
                           co_return co_await std::move(loading);
                       },
                       .onAction =
                           [controller, close](const QString& action) {
                               return handlePaletteAction(action, *controller, close);
                           }})})});
    }

private:
    std::shared_ptr<CommandPaletteController> m_controller;
    std::function<void()> m_close;
};

std::unique_ptr<tk::StateBase> PaletteHost::createState() const
{
    return std::make_unique<PaletteHostState>();
}

} // namespace

std::shared_ptr<CommandPaletteController> CommandPaletteScope::of(tk::BuildContext& context)
{
    const CommandPaletteScope* scope = context.dependOn<CommandPaletteScope>();
    return scope ? scope->m_controller : nullptr;
}

bool CommandPaletteScope::updateShouldNotify(const tk::InheritedView& oldView) const
{
    // Compares the pointers only: a new search or selection inside the same controller reaches its
    // listeners through its own notifications, not through this scope.
    return static_cast<const CommandPaletteScope&>(oldView).m_controller != m_controller;
}

tk::RouteFuture showCommandPalette(tk::BuildContext& context, CommandPaletteRequest request)
{
    // The dialog's builder may run more than once; sharing one constant request spares copying the
    // project lists each time.
    const auto shared = std::make_shared<const CommandPaletteRequest>(std::move(request));
    return tk::showDialog(
        context, [shared](tk::BuildContext&) { return tk::make<PaletteHost>({.request = shared}); },
        {.barrierDismissible = true, .barrierColor = QuorlEditorTheme::of(context).colors().scrim});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::CommandPaletteScope)
