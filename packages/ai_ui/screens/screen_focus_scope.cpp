/*
 * Lets Tab and Shift+Tab walk out of a focus scope at its ends. The scope's key handler checks
 * whether the focus is at the last or first node of the scope's own traversal order; if so, it
 * finds the scope in the enclosing scope's order and focuses its neighbour there. In every other
 * case it answers ignored and moves nothing.
 */
#include "ai_ui/screens/screen_focus_scope.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

bool isOrIsBelow(const tk::FocusNode* node, const tk::FocusNode& unit)
{
    // The focus may sit on a node nested in the edge unit, so the walk climbs the parents; a null
    // node gives false.
    for (; node; node = node->parent()) {
        if (node == &unit)
            return true;
    }
    return false;
}

} // namespace

tk::ViewPtr screenFocusScope(tk::FocusScopeNodePtr node, tk::ViewPtr child)
{
    tk::FocusScopeNode* scope = node.get();
    return tk::make<tk::FocusScope>(
        {.child = std::move(child),
         .node = std::move(node),
         .onKeyEvent = [scope](tk::FocusNode&, const tk::KeyEvent& event) {
             return leaveScopeAtItsEnds(*scope, event);
         }});
}

tk::KeyEventResult leaveScopeAtItsEnds(tk::FocusScopeNode& scope, const tk::KeyEvent& event)
{
    if (event.kind == tk::KeyEventKind::up || event.logical != tk::LogicalKeyboardKey::tab ||
        (event.modifiers & ~tk::kShiftModifier) != 0)
        return tk::KeyEventResult::ignored;
    const bool forward = (event.modifiers & tk::kShiftModifier) == 0;
    tk::FocusManager* manager = scope.manager();
    tk::FocusScopeNode* outer = scope.enclosingScope();
    const std::vector<tk::FocusNode*> inside = tk::traversalOrder(scope);
    if (!manager || !outer || inside.empty())
        return tk::KeyEventResult::ignored;
    const tk::FocusNode& edge = forward ? *inside.back() : *inside.front();
    if (!isOrIsBelow(manager->primaryFocus(), edge))
        return tk::KeyEventResult::ignored;
    // The scope is one unit among the shell's nodes; the focus goes to the unit beside it.
    const std::vector<tk::FocusNode*> around = tk::traversalOrder(*outer);
    const auto at = std::find(around.begin(), around.end(), &scope);
    if (at == around.end() || around.size() < 2)
        return tk::KeyEventResult::ignored;
    const std::size_t i = std::size_t(at - around.begin());
    const std::size_t n = around.size();
    // Wraps at both ends: with 4 units, Shift+Tab from index 0 gives (0 + 4 - 1) % 4 = 3. Adding
    // `n` first keeps the unsigned index from underflowing.
    around[forward ? (i + 1) % n : (i + n - 1) % n]->requestFocus();
    return tk::KeyEventResult::handled;
}

} // namespace quorl
