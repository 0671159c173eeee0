/*
 * Matches key events against activators and turns a match into an intent, whose action is looked
 * up from the element that holds the primary focus. Bound shortcuts, default shortcuts and the
 * clipboard keys all go through invokeFromFocus, which decides how the key counts. The two views
 * add no drawing of their own: each builds a Focus that cannot take focus and hangs its matching
 * loop on that node's key handler.
 */
#include "toolkit/widgets/shortcuts.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/focus_views.h"

namespace tk {

ShortcutActivator::~ShortcutActivator() = default;

int SingleActivator::modifierFlags() const
{
    // Builds the same bit layout that event.modifiers uses, so accepts can compare the two as
    // whole numbers. Control and shift together give kControlModifier | kShiftModifier.
    return (m_modifiers.control ? kControlModifier : 0) | (m_modifiers.shift ? kShiftModifier : 0) |
           (m_modifiers.alt ? kAltModifier : 0) | (m_modifiers.meta ? kMetaModifier : 0);
}

bool SingleActivator::accepts(const KeyEvent& event) const
{
    // A key release never matches, and a repeat matches only if the activator includes repeats.
    const bool pressed = event.kind == KeyEventKind::down ||
                         (m_includeRepeats && event.kind == KeyEventKind::repeat);
    // Bits other than these four are masked off first, otherwise any further flag in the event
    // would make the equality below fail.
    const int held =
        event.modifiers & (kControlModifier | kShiftModifier | kAltModifier | kMetaModifier);
    // Equality, not a subset test: an activator for control alone sees control | shift as a
    // different value and refuses it.
    return pressed && event.logical == m_trigger && held == modifierFlags();
}

namespace {

// Runs the intent's action from the focused node; how the key counts.
KeyEventResult invokeFromFocus(FocusManager& manager, const Intent& intent)
{
    // Without a focused node, or with one that has no element yet, there is nowhere to start the
    // lookup and the key stays ignored.
    FocusNode* focus = manager.primaryFocus();
    Element* context = focus ? focus->context() : nullptr;
    if (!context)
        return KeyEventResult::ignored;
    const ActionPtr action = Actions::find(*context, intent);
    if (!action) {
        // Binding a key to nothing takes the key without an action.
        return dynamic_cast<const DoNothingIntent*>(&intent) ? KeyEventResult::handled
                                                             : KeyEventResult::ignored;
    }
    // Starts as true so that the key still counts as taken if the guarded block ends before
    // consumesKey has given its answer. The answer is read before invoke, because the action may
    // change the state it depends on.
    bool consumes = true;
    guarded(QStringLiteral("an action"), [&] {
        consumes = action->consumesKey(intent);
        (void)action->invoke(intent);
    });
    // An action that ran without consuming the key gives skipRemainingHandlers. The callers that
    // return bool compare with handled, so they report false for it even though the action has
    // run.
    return consumes ? KeyEventResult::handled : KeyEventResult::skipRemainingHandlers;
}

// The clipboard shortcuts of selected text.
bool handleTextEditingShortcut(FocusManager& manager, const KeyEvent& event)
{
    // Function statics, built on the first call and reused for later keys. Modifiers must match
    // exactly, so control+shift+c matches none of these.
    static const SingleActivator copy(u'c', {.control = true});
    static const SingleActivator copyInsert(LogicalKeyboardKey::insert, {.control = true});
    static const SingleActivator cut(u'x', {.control = true});
    static const SingleActivator cutDelete(LogicalKeyboardKey::del, {.shift = true});
    static const SingleActivator paste(u'v', {.control = true});
    static const SingleActivator pasteInsert(LogicalKeyboardKey::insert, {.shift = true});
    static const SingleActivator selectAll(u'a', {.control = true});
    // A match decides the result at once: if no action is found for the intent, the answer is
    // false and no later pair is tried.
    if (copy.accepts(event) || copyInsert.accepts(event))
        return invokeFromFocus(manager, CopySelectionTextIntent()) == KeyEventResult::handled;
    if (cut.accepts(event) || cutDelete.accepts(event))
        return invokeFromFocus(manager, CutSelectionTextIntent()) == KeyEventResult::handled;
    if (paste.accepts(event) || pasteInsert.accepts(event))
        return invokeFromFocus(manager, PasteTextIntent()) == KeyEventResult::handled;
    if (selectAll.accepts(event))
        return invokeFromFocus(manager, SelectAllTextIntent()) == KeyEventResult::handled;
    return false;
}

} // namespace

KeyEventResult handleShortcut(const std::vector<ShortcutBinding>& bindings, FocusManager& manager,
                              const KeyEvent& event)
{
    // The first accepting binding ends the search, even when its intent finds no action and the
    // result is ignored. With two bindings on the same key, the second is not reached, so order in
    // the vector matters.
    for (const ShortcutBinding& binding : bindings) {
        // A binding with a null activator or a null intent is skipped, which also keeps the
        // dereference below valid.
        if (binding.activator && binding.intent && binding.activator->accepts(event))
            return invokeFromFocus(manager, *binding.intent);
    }
    return KeyEventResult::ignored;
}

bool handleDefaultShortcut(FocusManager& manager, const KeyEvent& event)
{
    // The one-argument constructor asks for no modifiers and includes repeats, so holding the key
    // down goes on triggering.
    static const SingleActivator tab(LogicalKeyboardKey::tab);
    static const SingleActivator shiftTab(LogicalKeyboardKey::tab, {.shift = true});
    static const SingleActivator enter(LogicalKeyboardKey::enter);
    static const SingleActivator numpadEnter(LogicalKeyboardKey::numpadEnter);
    static const SingleActivator space(LogicalKeyboardKey::space);
    static const SingleActivator escape(LogicalKeyboardKey::escape);
    FocusNode* focus = manager.primaryFocus();
    // Two activators are needed because plain tab refuses an event with shift held. Only one of
    // them can accept a given event, so testing tab again below is enough to tell the direction.
    if (tab.accepts(event) || shiftTab.accepts(event)) {
        if (!focus)
            return false;
        const bool forward = tab.accepts(event);
        // An action bound to the traversal intents may take over; otherwise focus moves.
        const KeyEventResult byAction = forward ? invokeFromFocus(manager, NextFocusIntent())
                                                : invokeFromFocus(manager, PreviousFocusIntent());
        // Only ignored falls through to the built-in move. With skipRemainingHandlers the action
        // has already run, so focus is not moved a second time and the result is false.
        if (byAction != KeyEventResult::ignored)
            return byAction == KeyEventResult::handled;
        return forward ? focus->nextFocus() : focus->previousFocus();
    }
    if (enter.accepts(event) || numpadEnter.accepts(event) || space.accepts(event))
        return invokeFromFocus(manager, ActivateIntent()) == KeyEventResult::handled;
    if (escape.accepts(event))
        return invokeFromFocus(manager, DismissIntent()) == KeyEventResult::handled;
    return handleTextEditingShortcut(manager, event);
}

ViewPtr Shortcuts::build(BuildContext&) const
{
    // The handler captures its own copy of the bindings instead of this view, so it stays valid
    // however long the Focus keeps it.
    const std::vector<ShortcutBinding> bindings = m_props.shortcuts;
    return make<Focus>(
        {.child = m_props.child,
         .onKeyEvent =
             [bindings](FocusNode& node, const KeyEvent& event) {
                 // A node that belongs to no manager has no primary focus to ask for, so the key
                 // passes on.
                 FocusManager* manager = node.manager();
                 return manager ? handleShortcut(bindings, *manager, event)
                                : KeyEventResult::ignored;
             },
         .canRequestFocus = false,
         .skipTraversal = true,
         .debugLabel = m_props.debugLabel.isEmpty() ? u"shortcuts"_qs : m_props.debugLabel});
}

ViewPtr CallbackShortcuts::build(BuildContext&) const
{
    // Copied for the same reason as in Shortcuts::build. Here no intent or focused context is
    // involved: the callback runs directly.
    const std::vector<CallbackShortcut> bindings = m_props.bindings;
    return make<Focus>({.child = m_props.child,
                        .onKeyEvent =
                            [bindings](FocusNode&, const KeyEvent& event) {
                                for (const CallbackShortcut& binding : bindings) {
                                    if (binding.activator.accepts(event)) {
                                        // A binding with an empty callback still reaches the
                                        // return below, so it swallows the key without doing
                                        // anything.
                                        if (binding.callback)
                                            guarded(QStringLiteral("a shortcut"), binding.callback);
                                        return KeyEventResult::handled;
                                    }
                                }
                                return KeyEventResult::ignored;
                            },
                        .canRequestFocus = false,
                        .skipTraversal = true,
                        .debugLabel = u"callback shortcuts"_qs});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Shortcuts)
TK_DEFINE_VIEW_FACTORY(tk::CallbackShortcuts)
