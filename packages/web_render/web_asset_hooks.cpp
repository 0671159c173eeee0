#include "web_render/web_asset_hooks.h"

#include "engine/engine_context.h"

#include <utility>

namespace quorl {

WebAssetHooks& WebAssetHooks::current()
{
    if (EngineContext* engine = EngineContext::current())
        return engine->slot<WebAssetHooks>();
    // Outside an engine (a tool run without one) the hooks are the calling thread's own.
    thread_local WebAssetHooks threadHooks;
    return threadHooks;
}

WebAssetHooksScope::WebAssetHooksScope(WebAssetHooks hooks)
    : m_previous(std::exchange(WebAssetHooks::current(), std::move(hooks)))
{}

WebAssetHooksScope::~WebAssetHooksScope()
{
    WebAssetHooks::current() = std::move(m_previous);
}

} // namespace quorl
