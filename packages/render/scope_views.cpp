/*
 * Answers markup's questions about its surroundings by looking up the nearest marker view above a
 * context. The route questions register a dependency, so the asker is rebuilt on a change; the
 * design surface question is a plain lookup.
 */
#include "render/scope_views.h"

namespace quorl {

std::optional<QString> RoutePathScope::of(tk::BuildContext& context)
{
    const RoutePathScope* scope = context.dependOn<RoutePathScope>();
    return scope ? scope->m_path : std::nullopt;
}

bool RoutePathScope::fullscreenOf(tk::BuildContext& context)
{
    const RoutePathScope* scope = context.dependOn<RoutePathScope>();
    // A missing scope and an unset flag both read as false.
    return scope && scope->m_fullscreen.value_or(false);
}

bool RoutePathScope::updateShouldNotify(const tk::InheritedView& oldView) const
{
    const auto& old = static_cast<const RoutePathScope&>(oldView);
    return old.m_path != m_path || old.m_fullscreen != m_fullscreen;
}

bool QuorlDesignSurface::of(const tk::BuildContext& context)
{
    return context.find<QuorlDesignSurface>() != nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::RoutePathScope)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlDesignSurface)
