/*
 * Wraps a SharedFrameHost as a PreviewSurface and leaves the choice of engines that use it to
 * GuestViewPlugin.
 */
#include "preview/shared_frame_surface.h"

#include "guest_view_plugin/guest_view_plugin.h"
#include "guest_view_plugin/shared_frame_host.h"

namespace quorl {

namespace {

// Adds no behaviour of its own; the host lives exactly as long as the surface.
class SharedFrameSurface final : public PreviewSurface {
public:
    explicit SharedFrameSurface(EngineContext& engine)
        : m_host(engine, SharedFrameHost::Options{})
    {}

private:
    SharedFrameHost m_host;
};

} // namespace

bool previewUsesSharedSurface(EngineId engine)
{
    return GuestViewPlugin::wantsSharedSurface(engine);
}

std::unique_ptr<PreviewSurface> makeSharedFrameSurface(EngineContext& engine)
{
    return std::make_unique<SharedFrameSurface>(engine);
}

} // namespace quorl
