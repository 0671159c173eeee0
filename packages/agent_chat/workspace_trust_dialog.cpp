/*
 * Asks the person in a modal dialog whether the agent may work in a folder and hands the answer
 * back as an awaited bool. askForWorkspaceTrust opens the dialog and suspends; the builder it
 * passes makes the question through trustQuestion. Either button pops the navigator with a bool
 * Value, which completes the awaited route and resumes the coroutine. A tap on the barrier does
 * not close the question, and a result that is not a bool counts as a refusal.
 */
#include "agent_chat/workspace_trust_dialog.h"

#include "base/value.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

tk::ViewPtr trustQuestion(tk::BuildContext& context, const QString& folder, bool ru)
{
    tk::NavigatorState* navigator = tk::Navigator::maybeOf(context, true);
    // Makes the press handler for one button, with its answer fixed in advance. The handlers run
    // after this function has returned, so they copy the navigator pointer and the bool; without a
    // navigator a press does nothing.
    auto answer = [navigator](bool allow) {
        return [navigator, allow] {
            if (navigator)
                navigator->pop(Value(allow));
        };
    };
    // The button keys stay the same in both languages, while the texts follow `ru`.
    return tk::make<tk::AlertDialog>({
        .title = tk::make<tk::Text>({.data = ru ? u"Разрешить агенту работать в этой папке?"_qs
                                                : u"Let the agent work in this folder?"_qs}),
        .content = tk::make<tk::Column>({
            .mainAxisSize = tk::MainAxisSize::min,
            .crossAxisAlignment = tk::CrossAxisAlignment::start,
            // The folder can be selected with the mouse, but Tab goes only between the two
            // answers: a focus on the text would show nothing and Enter would choose nothing.
            .children = {tk::make<tk::Focus>(
                             {.child = tk::make<tk::SelectableText>(
                                  {.text = tk::TextSpan{.text = folder},
                                   .style = tk::TextStyle{.fontFamily = u"DejaVu Sans Mono"_qs,
                                                          .fontSize = 12.0}}),
                              .skipTraversal = true,
                              .descendantsAreTraversable = false}),
                         tk::make<tk::SizedBox>({.height = 12.0}),
                         tk::make<tk::Text>(
                             {.data = ru ? u"Агент сможет читать, менять и выполнять здесь файлы. "
                                           u"Открывайте, только если знаете, откуда взялся этот "
                                           u"проект."_qs
                                         : u"The agent will be able to read, change and run files "
                                           u"here. Open it only if you know where this project "
                                           u"came from."_qs})},
        }),
        .actions = {tk::make<tk::TextButton>({.key = tk::valueKey(Value(u"trust-not-now"_qs)),
                                              .onPressed = answer(false),
                                              .child = tk::make<tk::Text>(
                                                  {.data = ru ? u"Не сейчас"_qs : u"Not now"_qs})}),
                    tk::make<tk::FilledButton>(
                        {.key = tk::valueKey(Value(u"trust-allow"_qs)),
                         .onPressed = answer(true),
                         .autofocus = true,
                         .child =
                             tk::make<tk::Text>({.data = ru ? u"Разрешить"_qs : u"Allow"_qs})})},
    });
}
} // namespace

// `folder` is taken by value so that the coroutine keeps its own copy across the suspension.
// `context` is only a reference and is not used after the co_await.
Task<bool> askForWorkspaceTrust(tk::BuildContext& context, QString folder, bool russian)
{
    // The question opens in the overlay, above the chat's theme: it takes the chat's.
    tk::RouteFuture asked = tk::showDialog(
        context,
        EditorThemeScope::themedLike(context,
                                     [folder, russian](tk::BuildContext& inner) {
                                         // Uses the builder's own `inner` context, so the
                                         // navigator is looked up from inside the dialog, not from
                                         // the caller's place in the tree.
                                         return trustQuestion(inner, folder, russian);
                                     }),
        tk::DialogOptions{.barrierDismissible = false});
    const Value answer = co_await std::move(asked);
    // The type is checked before the value is read: Allow gives Value(true) and so true, Not now
    // gives Value(false) and so false, and a Value of another type stops at isBool() with false.
    co_return answer.isBool() && answer.toBool();
}

} // namespace quorl
