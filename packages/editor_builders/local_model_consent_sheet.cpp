/*
 * Asks in a dialog whether local models may be downloaded and gives the answer as an awaitable
 * bool. The dialog's view loads a markup screen and offers a native body as its fallback. The
 * native buttons do not close anything themselves: they hand the answer to the services, the
 * sheet's state listens to those services, and the first notification that finds an answer pops
 * the route. That resumes the waiting coroutine, which reads the result from the services and not
 * from the route.
 */
#include "editor_builders/local_model_consent_sheet.h"

#include "editor_builders/services/local_models.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "design_tokens/editor_pressable.h"
#include "design_tokens/quorl_editor_theme.h"

#include "async/subscription.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

const QString kQuestion = QStringLiteral("Download local models to this computer?");
const QString kDetail =
    QStringLiteral("They run on this machine, so pictures and voices stay with you. The files "
                   "are large; you can remove them later.");

// Draws one answer of the native body. The primary one gets the theme's primary colours, the other
// the elevated ground. The key only identifies the view; its text matches the action a markup
// screen would send, but a tap here runs onTap directly.
ViewPtr answerButton(const QuorlColors& colors, const QString& label, const QString& key,
                     bool primary, std::function<void()> onTap)
{
    return editorPressable(
        {.key = tk::valueKey(Value(key)),
         .child = make<tk::Container>(
             {.padding = tk::EdgeInsets::symmetric(14, 8),
              .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                  .color = primary ? colors.primary : colors.backgroundElevated,
                  .borderRadius = tk::BorderRadius::circular(8)}),
              .child = make<tk::Text>(
                  {.data = label,
                   .style = tk::TextStyle{.color = primary ? colors.onPrimary : colors.textPrimary,
                                          .fontSize = 13}})}),
         .onTap = std::move(onTap),
         .radius = 8});
}

// The theme comes from the context, where showLocalModelConsent has wrapped one around the sheet.
ViewPtr nativeBody(tk::BuildContext& context, const std::shared_ptr<LocalModelServices>& services)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Makes the tap handler for one answer. Each handler shares ownership of the services, so it
    // stays valid for as long as the button keeps it. It records the answer and leaves the closing
    // to ConsentSheetState.
    const auto answer = [services](bool granted) {
        return [services, granted] { services->answerConsent(granted); };
    };
    return make<tk::Container>(
        {.padding = tk::EdgeInsets::all(20),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border = tk::Border::all(tk::BorderSide{.color = colors.border, .width = 1}),
             .borderRadius = tk::BorderRadius::circular(12)}),
         .child = make<tk::Column>(
             {.mainAxisSize = tk::MainAxisSize::min,
              .crossAxisAlignment = tk::CrossAxisAlignment::start,
              .children = {
                  make<tk::Text>({.data = kQuestion,
                                  .style = tk::TextStyle{.color = colors.textPrimary,
                                                         .fontSize = 15,
                                                         .fontWeight = 600}}),
                  make<tk::SizedBox>({.height = 8}),
                  make<tk::Text>(
                      {.data = kDetail,
                       .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 13}}),
                  make<tk::SizedBox>({.height = 16}),
                  make<tk::Row>(
                      {.mainAxisAlignment = tk::MainAxisAlignment::end,
                       .children = {answerButton(colors, u"Not now"_qs, u"models:consent:no"_qs,
                                                 false, answer(false)),
                                    make<tk::SizedBox>({.width = 8}),
                                    answerButton(colors, u"Allow"_qs, u"models:consent:yes"_qs,
                                                 true, answer(true))}}),
              }})});
}

// The sheet: closes its route once the services hold an answer.
class ConsentSheet final : public tk::StatefulView {
public:
    // The services must be set, as the state calls through them unchecked; showLocalModelConsent
    // returns early without them. The loader may be empty: both load functions then yield no
    // markup.
    struct Props {
        ChromeMarkupLoader loader{};
        std::shared_ptr<LocalModelServices> services{};
    };
    TK_VIEW_CLASS(ConsentSheet)
    explicit ConsentSheet(Props props)
        : tk::StatefulView(nullptr)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ConsentSheetState final : public tk::State<ConsentSheet> {
public:
    void initState() override
    {
        // The callback captures this, so the subscription must end with the state; dispose cancels
        // it.
        m_answers = view().props().services->addListener([this] { closeWhenAnswered(); });
    }
    void dispose() override { m_answers.cancel(); }

    ViewPtr build(tk::BuildContext&) override
    {
        const ConsentSheet::Props& p = view().props();
        // The closures below take copies because the surface can call them after this build, when
        // the props reference may no longer be valid.
        const ChromeMarkupLoader loader = p.loader;
        const std::shared_ptr<LocalModelServices> services = p.services;
        return make<tk::Center>(
            {.child = make<tk::SizedBox>(
                 {.width = kLocalModelConsentWidth,
                  .child = make<ChromeSurface>(
                      {.load = [loader]() -> Task<std::optional<QString>> {
                           if (!loader)
                               co_return std::nullopt;
                           // The task is kept in a local, which lives in the coroutine frame. The
                           // captured loader lives in the closure object instead, so nothing after
                           // the suspension may read it.
                           auto loading = loader(u"chrome/local_models"_qs);
                           co_return co_await std::move(loading);
                       },
                       .fallback = [services](tk::BuildContext& at) {
                           return nativeBody(at, services);
                       },
                       .path = u"chrome/local_models.quorl"_qs,
                       .importLoader = [loader](QString path) -> Task<std::optional<QString>> {
                           if (!loader)
                               co_return std::nullopt;
                           auto loading = loader(std::move(path));
                           co_return co_await std::move(loading);
                       },
                       // The screen's own data element answers its "models:" actions.
                       .onAction = [](const QString&) { return false; }})})});
    }

private:
    // Runs on each notification of the services and ignores those that find the question still
    // unasked. The flag is set before the pop, so a further notification while the route is
    // closing cannot pop the route beneath it.
    void closeWhenAnswered()
    {
        if (m_closed || view().props().services->consent() == LocalModelsConsent::unasked)
            return;
        m_closed = true;
        if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context()))
            navigator->pop();
    }

    Subscription m_answers;
    bool m_closed = false;
};

std::unique_ptr<tk::StateBase> ConsentSheet::createState() const
{
    return std::make_unique<ConsentSheetState>();
}

} // namespace

// The context is read here only before the await. The loader and the services come by value, so
// the coroutine frame keeps them until the dialog has closed.
Task<bool> showLocalModelConsent(tk::BuildContext& context, ChromeMarkupLoader loadMarkup,
                                 std::shared_ptr<LocalModelServices> services)
{
    if (!services)
        co_return false;
    // Looked up at the caller's place and wrapped around the sheet again below, because the
    // dialog's route need not sit under the caller's theme.
    const QuorlEditorTheme* theme = QuorlEditorTheme::maybeOf(context);
    const QuorlEditorTheme& shown = theme ? *theme : QuorlEditorTheme::dark();
    // Two separate refusals are needed: PopScope stops going back, and barrierDismissible stops
    // taps outside. The barrier is black with alpha 0x8A, 138 of 255 or about 54 percent.
    tk::RouteFuture closed = tk::showDialog(
        context,
        [&shown, loadMarkup, services](tk::BuildContext&) {
            // Going back (Escape, the system's back) is refused: only an answer closes it.
            return EditorThemeScope::wrap(
                shown, make<tk::PopScope>({.canPop = false,
                                           .child = make<ConsentSheet>(
                                               {.loader = loadMarkup, .services = services})}));
        },
        {.barrierDismissible = false, .barrierColor = tk::Color(0x8A000000)});
    // The pop carries no value, so the answer is read from the services afterwards. Should the
    // route end with the question still unasked, the result is false.
    co_await std::move(closed);
    co_return services->consent() == LocalModelsConsent::granted;
}

} // namespace quorl
