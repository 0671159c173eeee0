/*
 * Finds the nearest scope's edit selection controller and shares its ownership with the caller;
 * null when no scope encloses the context.
 */
#include "editor_builders/services/edit_selection_scope.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

std::shared_ptr<EditSelectionController> EditSelectionScope::of(tk::BuildContext& context)
{
    const auto* scope = context.dependOn<EditSelectionScope>();
    return scope ? scope->controller() : nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::EditSelectionScope)
