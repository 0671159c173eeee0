/*
 * Shows the sign-in form as a page and lets a caller await its outcome. The screen state owns an
 * AuthFlow, puts its form in the active form slot, rebuilds when the form changes, and passes
 * document actions and Escape to the flow. showPlatformAuth pushes that screen on the root
 * navigator and waits for the route to end. Closing pops the route with a flag telling whether the
 * session is signed in, and that flag becomes the result.
 */
#include "ai_ui/auth/ai_auth_screen.h"

#include "ai_ui/auth/auth_flow.h"
#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/shell/platform_account.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

namespace quorl {

namespace {

class AiAuthScreenState final : public tk::State<AiAuthScreen> {
public:
    void initState() override
    {
        const AiAuthScreen::Props& p = view().props();
        // The values below are copied once, when the state starts, so later props do not reach the
        // flow. The close callback is the exception: it looks up the props at the moment it is
        // called.
        m_flow = std::make_unique<AuthFlow>(AuthFlow::Options{
            .session = p.session,
            .close = [this] {
                if (mounted() && view().props().close)
                    view().props().close();
            },
            .referral = p.referral,
            .registering = p.registering,
            .email = p.email,
            .server = p.server,
        });
        // Has to happen before the first build, because the form element in the chrome document
        // finds its form through this slot.
        setActiveAuthForm(m_flow->form());
        m_formChanges = m_flow->form()->addListener([this] {
            if (mounted())
                setState();
        });
    }

    void dispose() override
    {
        // The order matters. The listener goes first so that nothing calls setState during
        // teardown, and the slot is compared while the flow still exists. The comparison protects
        // a newer screen: if screen B has put its own form in the slot before screen A is
        // disposed, A leaves B's form there.
        m_formChanges = {};
        if (activeAuthForm() == m_flow->form())
            setActiveAuthForm(nullptr);
        m_flow.reset();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const ChromeMarkupLoader loader = view().props().chromeLoader;
        // The screen's own scope takes the keys when it opens, so Escape closes it as its Close
        // button does, also from inside a field; Tab walks the form.
        return tk::make<tk::FocusScope>(
            {.child = tk::make<ChromeSurface>(
                 {.load = chromeDocumentOf(loader, u"chrome/auth"_qs),
                  .fallback = [](tk::BuildContext& context) { return notice(context); },
                  .path = u"chrome/auth.quorl"_qs,
                  .importLoader = chromeImportsOf(loader),
                  .onAction = [this](const QString& action) {
                      // False means that the action was not taken, either because the screen is
                      // gone or because the flow does not know it.
                      return mounted() && m_flow->handle(action);
                  }}),
             .autofocus = true,
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 // Key releases and other keys are reported as ignored, so typing and Tab
                 // traversal carry on as usual.
                 if (event.kind != tk::KeyEventKind::down ||
                     event.logical != tk::LogicalKeyboardKey::escape || !mounted())
                     return tk::KeyEventResult::ignored;
                 m_flow->handle(u"auth.close"_qs);
                 return tk::KeyEventResult::handled;
             }});
    }

private:
    // Stands in for the form when the chrome document is not available. It takes its colours and
    // language from the context, so it needs nothing from the flow.
    static tk::ViewPtr notice(tk::BuildContext& context)
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return tk::make<tk::Container>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::Center>(
                 {.child = screenLabel(
                      studioText(context, u"The interface did not load — check assets/editor_ui",
                                 u"Интерфейс не загрузился — проверьте assets/editor_ui"),
                      12, colors.textMuted)})});
    }

    std::unique_ptr<AuthFlow> m_flow;
    // Its listener captures this state, so it must be released no later than the state itself.
    Subscription m_formChanges;
};

} // namespace

std::unique_ptr<tk::StateBase> AiAuthScreen::createState() const
{
    return std::make_unique<AiAuthScreenState>();
}

// Everything needed from the context is read before the co_await; afterwards only locals are used,
// since the context may not outlast the page.
Task<bool> showPlatformAuth(tk::BuildContext& context, PlatformAuthRequest request)
{
    tk::NavigatorState* root = tk::Navigator::maybeOf(context, true);
    if (!root || !request.session)
        co_return false;
    const QuorlEditorTheme* found = QuorlEditorTheme::maybeOf(context);
    // The route keeps plain pointers to the theme and the texts, so both must live as long as the
    // page is shown.
    const QuorlEditorTheme* theme = found ? found : &QuorlEditorTheme::dark();
    const EditorLocalizations* texts = &EditorLocalizations::of(context);
    const tk::StateAnchor navigatorAlive = root->anchor();
    // Taken before the request is moved from on the next line, and needed again after the route
    // has ended.
    const std::shared_ptr<PlatformAuthCubit> session = request.session;
    // The builder can run more than once, so it copies from one shared request instead of
    // consuming it. The close callback holds the same request.
    auto shared = std::make_shared<PlatformAuthRequest>(std::move(request));
    auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
        .builder = [shared, theme, texts, root, navigatorAlive](tk::BuildContext&,
                                                                const tk::AnimationPtr&) {
            return EditorThemeScope::wrap(
                *theme,
                tk::make<EditorLocalizationsScope>(
                    {.texts = texts,
                     .child = tk::make<AiAuthScreen>({
                         .session = shared->session,
                         .close =
                             [shared, root, navigatorAlive] {
                                 // The raw navigator pointer may be stale by the time the person
                                 // closes the page; the anchor tells whether it can still be used.
                                 if (navigatorAlive.mounted())
                                     root->pop(Value(shared->session->state().status ==
                                                     AccountStatus::signedIn));
                             },
                         .registering = shared->registering,
                         .email = shared->email,
                         .server = shared->server,
                         .chromeLoader = shared->chromeLoader,
                         .referral = shared->referral,
                     })}));
        }});
    tk::RouteFuture pushed = root->push(route);
    const Value result = co_await std::move(pushed);
    // Closing through the callback yields a bool. A route that ends some other way may carry no
    // bool, and then the session's current status decides.
    co_return result.isBool() ? result.toBool() : session->state().status == AccountStatus::signedIn;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiAuthScreen)
