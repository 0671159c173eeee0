/*
 * Builds the localized texts of the install question, lays them out as a dialog and returns the
 * answer as a coroutine result. showUpdateInstallDialog makes the texts once, hands a copy to the
 * dialog builder and suspends until the route closes. The buttons reach the waiting coroutine only
 * through the navigator: each pops a bool, which becomes the route's result. A close that brings
 * no bool counts as no.
 */
#include "ai_ui/dialogs/update_install_dialog.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include "design_tokens/editor_pressable.h"

namespace quorl {

UpdateInstallTexts updateInstallTexts(int jobs, int downloads,
                                      EditorLocalizations::Language language)
{
    const bool russian = language == EditorLocalizations::Language::ru;
    UpdateInstallTexts texts;
    texts.title = russian ? u"Установить обновление сейчас?"_qs : u"Install the update now?"_qs;
    // A count of zero or less adds no line: jobs 2 and downloads 0 give the single line "Local
    // model jobs: 2", and with both at 0 the dialog is just the title and the buttons.
    if (jobs > 0)
        texts.lines << (russian ? u"Задания локальных моделей: "_qs : u"Local model jobs: "_qs) +
                           QString::number(jobs);
    if (downloads > 0)
        texts.lines << (russian ? u"Загрузки: "_qs : u"Downloads: "_qs) + QString::number(downloads);
    texts.later = russian ? u"Позже"_qs : u"Later"_qs;
    texts.install = russian ? u"Установить"_qs : u"Install"_qs;
    return texts;
}

namespace {

// The primary flag switches background and text colour as a pair, so the label keeps the colour
// that belongs to its background. The radius of 8 appears on the decoration and on the pressable;
// keep the two equal so that both have one shape.
tk::ViewPtr answerButton(const QuorlColors& colors, const QString& label, const QString& key,
                         bool primary, std::function<void()> onPressed)
{
    return editorPressable(
        {.key = tk::valueKey(Value(key)),
         .child = tk::make<tk::Container>(
             {.padding = tk::EdgeInsets::symmetric(14, 8),
              .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                  .color = primary ? colors.primary : colors.backgroundElevated,
                  .borderRadius = tk::BorderRadius::circular(8)}),
              .child = tk::make<tk::Text>(
                  {.data = label,
                   .style = tk::TextStyle{.color = primary ? colors.onPrimary : colors.textPrimary,
                                          .fontSize = 13}})}),
         .onTap = std::move(onPressed),
         .radius = 8});
}

tk::ViewPtr questionBody(tk::BuildContext& context, const UpdateInstallTexts& texts)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The button callbacks outlive this call, so they hold a pointer to the dialog's own context
    // and look the navigator up only when tapped. That context must still exist at that moment.
    tk::BuildContext* at = &context;
    // Calling answer(true) pops nothing yet; it returns the callback that will, so one lambda
    // serves both buttons.
    const auto answer = [at](bool install) {
        return [at, install] {
            if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(*at))
                navigator->pop(Value(install));
        };
    };
    std::vector<tk::ViewPtr> column;
    column.push_back(tk::make<tk::Text>(
        {.data = texts.title,
         .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 15, .fontWeight = 600}}));
    // Each line brings its own gap of 8 above it, so an empty list leaves no extra space between
    // the title and the gap before the buttons.
    for (const QString& line : texts.lines) {
        column.push_back(tk::make<tk::SizedBox>({.height = 8}));
        column.push_back(tk::make<tk::Text>(
            {.data = line, .style = tk::TextStyle{.color = colors.textSecondary, .fontSize = 13}}));
    }
    column.push_back(tk::make<tk::SizedBox>({.height = 16}));
    column.push_back(tk::make<tk::Row>(
        {.mainAxisAlignment = tk::MainAxisAlignment::end,
         .children = {answerButton(colors, texts.later, u"update-install:later"_qs, false,
                                   answer(false)),
                      tk::make<tk::SizedBox>({.width = 8}),
                      answerButton(colors, texts.install, u"update-install:install"_qs, true,
                                   answer(true))}}));
    return tk::make<tk::Center>(
        {.child = tk::make<tk::Container>(
             {.padding = tk::EdgeInsets::all(20),
              .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                  .color = colors.backgroundSurface,
                  .borderRadius = tk::BorderRadius::circular(12)}),
              .width = 420,
              .child = tk::make<tk::FocusScope>(
                  {.child = tk::make<tk::Column>(
                       {.mainAxisSize = tk::MainAxisSize::min,
                        .crossAxisAlignment = tk::CrossAxisAlignment::start,
                        .children = std::move(column)}),
                   .autofocus = true})})});
}

} // namespace

Task<bool> showUpdateInstallDialog(tk::BuildContext& context, int jobs, int downloads)
{
    const UpdateInstallTexts texts =
        updateInstallTexts(jobs, downloads, EditorLocalizations::of(context).language());
    // The builder owns a copy of the texts, so it does not lean on this coroutine's local. The
    // caller's context is not used past this statement, so nothing after the await depends on it.
    tk::RouteFuture closed = tk::showDialog(
        context, [texts](tk::BuildContext& dialogContext) { return questionBody(dialogContext, texts); },
        {.barrierDismissible = true});
    // The type is checked before toBool, so only a real bool from one of the buttons is converted.
    const Value answer = co_await std::move(closed);
    // Dismissed: no answer, which is no.
    co_return answer.isBool() && answer.toBool();
}

} // namespace quorl
