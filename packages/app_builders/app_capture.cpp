/*
 * Turns the mounted app's routed content into PNG bytes: the active key leads to an element, the
 * element to its render object, and that object's image to the encoder.
 */
#include "app_builders/app_capture.h"

#include "app_builders/app_navigation.h"
#include "app_builders/png_encoding.h"

#include "engine/engine_context.h"

#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_object.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/global_key_lookup.h"

namespace quorl {

namespace {

struct AppCaptureKey {
    tk::KeyPtr key = tk::globalKey(u"appCaptureBoundary"_qs);
};

} // namespace

const tk::KeyPtr& appCaptureBoundaryKey()
{
    // The result refers into a slot of the engine, so a later mount or unmount can change what it
    // names. A caller that keeps the key needs its own copy.
    const tk::KeyPtr& active = AppNavigation::current().captureBoundaryKey;
    return active ? active : EngineContext::require().slot<AppCaptureKey>().key;
}

std::optional<QByteArray> encodePng(const QImage& image)
{
    return encodeFastPng(image);
}

std::optional<QByteArray> captureAppBoundary(double pixelRatio)
{
    tk::Element* element = tk::currentElementOf(appCaptureBoundaryKey());
    const tk::RenderObject* boundary = element ? element->findRenderObject() : nullptr;
    if (!boundary || !boundary->isRepaintBoundary())
        return std::nullopt;
    // The image is released when this returns, whether encoding worked or not.
    const QImage image = tk::captureBoundary(*boundary, pixelRatio);
    return encodePng(image);
}

} // namespace quorl
