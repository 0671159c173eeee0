/*
 * Shows a modal notice and suspends the caller until it has closed. The theme and the texts are
 * settled from the caller's context before the route opens; the dialog's content is then built
 * under a theme scope of its own. The button pops the route, which completes the future being
 * awaited.
 */
#include "editor/project_open_elsewhere_dialog.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/project_gate.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr double kNoticeWidth = 420;

const QuorlEditorTheme& noticeTheme(tk::BuildContext& context)
{
    if (const QuorlEditorTheme* theme = QuorlEditorTheme::maybeOf(context))
        return *theme;
    return tk::MediaQuery::platformBrightnessOf(context) == tk::Brightness::dark
               ? QuorlEditorTheme::dark()
               : QuorlEditorTheme::light();
}

// Must be built below an editor theme scope, since it looks the theme up without a fallback.
tk::ViewPtr notice(tk::BuildContext& context, const ProjectOpenElsewhereNotice& texts)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The button handler uses this pointer after the function has returned, so the context must
    // live as long as the button can be pressed.
    tk::BuildContext* at = &context;
    return tk::make<tk::AlertDialog>(
        {.title = tk::make<tk::Text>({.data = texts.title}),
         .content = tk::make<tk::SizedBox>(
             {.width = kNoticeWidth,
              .child = tk::make<tk::Text>(
                  {.key = tk::valueKey(Value(u"open-elsewhere-message"_qs)),
                   .data = texts.message,
                   .style = tk::TextStyle{.color = colors.textSecondary}})}),
         .actions = {tk::make<tk::FilledButton>(
             {.key = tk::valueKey(Value(u"open-elsewhere-ok"_qs)),
              .onPressed =
                  [at] {
                      if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(*at))
                          navigator->pop();
                  },
              .autofocus = true,
              .child = tk::make<tk::Text>({.data = u"OK"_qs})})},
         .surface = {.backgroundColor = colors.backgroundSurface}});
}

} // namespace

Task<> showProjectOpenElsewhereDialog(tk::BuildContext& context, bool russian,
                                      QString projectPath)
{
    // The route's builder keeps this pointer, not a copy, so the theme object has to outlive the
    // dialog.
    const QuorlEditorTheme* theme = &noticeTheme(context);
    const ProjectOpenElsewhereNotice texts = projectOpenElsewhereNotice(projectPath, russian);
    tk::RouteFuture closed = tk::showDialog(context, [theme, texts](tk::BuildContext&) {
        // The Builder supplies a context below the scope. The context handed to the route's own
        // builder lies above it, and a lookup from there would not find the wrapped theme.
        return EditorThemeScope::wrap(
            *theme, tk::make<tk::Builder>({.builder = [texts](tk::BuildContext& inner) {
                return notice(inner, texts);
            }}));
    });
    co_await std::move(closed);
}

} // namespace quorl
