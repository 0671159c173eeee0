/*
 * Looks up the nearest scope of each kind through dependOn, so the asking view rebuilds once
 * updateShouldNotify reports a difference. The mode and the facts are returned as copies, the
 * session controller as a pointer the caller does not own.
 */
#include "editor_builders/services/editor_scopes.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

std::optional<QString> StudioScope::of(tk::BuildContext& context)
{
    if (const StudioScope* scope = context.dependOn<StudioScope>())
        return scope->mode();
    // No studio is thus distinct from a studio with an empty mode.
    return std::nullopt;
}

std::optional<PreviewToolbarFacts> PreviewToolbarScope::of(tk::BuildContext& context)
{
    if (const PreviewToolbarScope* scope = context.dependOn<PreviewToolbarScope>())
        return scope->facts();
    return std::nullopt;
}

} // namespace quorl

namespace quorl {

EditSessionController* EditSessionScope::of(tk::BuildContext& context)
{
    const EditSessionScope* scope = context.dependOn<EditSessionScope>();
    return scope ? scope->controller() : nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::StudioScope)
TK_DEFINE_VIEW_FACTORY(quorl::PreviewToolbarScope)
TK_DEFINE_VIEW_FACTORY(quorl::EditSessionScope)
