/*
 * Gives an element the controller held by its nearest enclosing scope, or null when there is no
 * scope above it.
 */
#include "editor_builders/services/search_panel.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

SearchPanelController::~SearchPanelController() = default;

SearchPanelController* SearchPanelScope::of(tk::BuildContext& context)
{
    const SearchPanelScope* scope = context.dependOn<SearchPanelScope>();
    return scope ? scope->controller() : nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::SearchPanelScope)
