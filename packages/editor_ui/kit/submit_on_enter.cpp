/*
 * Wraps a child in a focus node that turns a plain main Enter into a submit call and lets other
 * keys through.
 */
#include "editor_ui/kit/submit_on_enter.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/focus_views.h"

namespace quorl {

bool isPlainMainEnter(const tk::KeyEvent& event)
{
    // Testing for "not up" admits both the first press and held-key repeats.
    return event.kind != tk::KeyEventKind::up &&
           event.logical == tk::LogicalKeyboardKey::enter &&
           !(event.modifiers & (tk::kControlModifier | tk::kShiftModifier | tk::kAltModifier |
                                tk::kMetaModifier));
}

tk::ViewPtr SubmitOnEnter::build(tk::BuildContext&) const
{
    // The node only listens: it cannot take the focus itself and is skipped in traversal, so the
    // child stays the one focus stop.
    return tk::make<tk::Focus>(
        {.child = m_props.child,
         .onKeyEvent =
             [onSubmit = m_props.onSubmit](tk::FocusNode&, const tk::KeyEvent& event) {
                 if (!isPlainMainEnter(event))
                     return tk::KeyEventResult::ignored;
                 // Enter is consumed even without a callback.
                 if (onSubmit)
                     onSubmit();
                 return tk::KeyEventResult::handled;
             },
         .canRequestFocus = false,
         .skipTraversal = true,
         .debugLabel = QStringLiteral("submit on enter")});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::SubmitOnEnter)
