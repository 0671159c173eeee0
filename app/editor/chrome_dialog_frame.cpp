/*
 * Supplies what the editor's project dialogs share: the sized frame, the loaders for their markup,
 * the choice of language, and opening and closing. showEditorDialog wraps the view in the opener's
 * theme and localisations, and closeDialogAt later pops the route with the answer. The loader
 * functions wrap one markup loader as closures that can be called repeatedly, and give nothing
 * when it is empty.
 */
#include "editor/chrome_dialog_frame.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "base/language_text.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <algorithm>

namespace quorl {

namespace {

constexpr double kFrameInset = 40;
constexpr double kFrameMaximisedInset = 16;
// Twice the maximised inset, one for each side, so the box and its padding together fill the
// screen.
constexpr double kFrameMaximisedMargin = 32;
constexpr double kFrameCornerRadius = 12;

} // namespace

tk::ViewPtr chromeDialogFrame(tk::BuildContext& context, ChromeDialogSize normal, bool maximized,
                              tk::ViewPtr child)
{
    const tk::Size screen = tk::MediaQuery::sizeOf(context);
    // A screen of 1280 by 800 gives a maximised box of 1248 by 768. The lower bound keeps a screen
    // smaller than the margin from giving a negative size. The normal size is used as given,
    // without regard to the screen.
    const double width =
        maximized ? std::max(0.0, screen.width - kFrameMaximisedMargin) : normal.width;
    const double height =
        maximized ? std::max(0.0, screen.height - kFrameMaximisedMargin) : normal.height;
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The clip cuts the child to the rounded corners; without it, square content would paint over
    // them.
    return tk::make<tk::Center>(
        {.child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(maximized ? kFrameMaximisedInset : kFrameInset),
              .child = tk::make<tk::Container>(
                  {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                       .color = colors.backgroundPage,
                       .borderRadius = tk::BorderRadius::circular(kFrameCornerRadius)}),
                   .width = width,
                   .height = height,
                   .clipBehavior = tk::Clip::antiAlias,
                   .child = std::move(child)})})});
}

std::function<Task<std::optional<QString>>()> chromeDocumentLoad(ChromeMarkupLoader loader,
                                                                 QString fragment)
{
    // The fragment is passed on without being moved out of the closure, so the same function can
    // load the document again.
    return [loader = std::move(loader), fragment = std::move(fragment)]()
               -> Task<std::optional<QString>> {
        // Copies in the frame: the closure may go before the load ends.
        const ChromeMarkupLoader load = loader;
        if (!load)
            co_return std::nullopt;
        auto loading = load(fragment);
        co_return co_await std::move(loading);
    };
}

std::function<Task<std::optional<QString>>(QString)> chromeImportLoad(ChromeMarkupLoader loader)
{
    return [loader = std::move(loader)](QString path) -> Task<std::optional<QString>> {
        // A coroutine lambda's captures live in the closure, not in its frame, so the loader is
        // copied before the wait. The path is a parameter and already belongs to the frame.
        const ChromeMarkupLoader load = loader;
        if (!load)
            co_return std::nullopt;
        auto loading = load(std::move(path));
        co_return co_await std::move(loading);
    };
}

QString dialogText(bool russian, const char16_t* english, const char16_t* russianText)
{
    return inLanguage(russian, english, russianText);
}

bool isRussianEditor(tk::BuildContext& context)
{
    return EditorLocalizations::of(context).isRussian();
}

tk::RouteFuture showEditorDialog(tk::BuildContext& opener, std::function<tk::ViewPtr()> makeView)
{
    // Looked up from the opener, because the dialog's own context lies in the overlay, outside the
    // window's localisations. The pointer is kept by the builder, so the texts must outlive the
    // dialog.
    const EditorLocalizations* texts = &EditorLocalizations::of(opener);
    return tk::showDialog(opener, EditorThemeScope::themedLike(
                                      opener, [texts, makeView = std::move(makeView)](
                                                  tk::BuildContext&) {
                                          // makeView runs each time the builder does, so it must
                                          // be callable more than once.
                                          return tk::make<EditorLocalizationsScope>(
                                              {.texts = texts, .child = makeView()});
                                      }));
}

void closeDialogAt(tk::BuildContext& context, const Value& answer)
{
    // Without a navigator above the context, the answer is dropped and nothing closes.
    if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context))
        navigator->pop(answer);
}

} // namespace quorl
