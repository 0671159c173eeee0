#pragma once

// The walks of the preview and the exporter over a rendered page: every QuorlComponentRenderBox
// below a render object (depth first, the object itself first) and the scenes in its tree.
//
//   seekScenes(root, 1.5)          every scene stopped at 1.5 s; the number of scenes
//   sceneSecondsIn(root)           the time of the first scene, or none
//   sceneFrameIn(root)             where the first scene's frame is, in root's coordinates
//   exportQuorlSceneRange(request) a time range frame by frame into PNG files or a film
//
// motionSceneServices() is the SceneServices entry set these fill. Engine thread only.

#include "render/motion/coord_space.h"
#include "render/scene_services.h"

#include "toolkit/foundation/geometry.h"

#include <optional>

namespace tk {
class RenderObject;
}

namespace quorl {

struct QuorlSceneFrame {
    tk::Rect rect;
    std::optional<tk::Size> declaredSize;
    // The coordinate space the scene declares for its components.
    std::optional<QuorlSpaceSpec> spaceSpec;
};

int seekScenes(tk::RenderObject& root, double seconds);
[[nodiscard]] std::optional<double> sceneSecondsIn(tk::RenderObject& root);
[[nodiscard]] std::optional<QuorlSceneFrame> sceneFrameIn(tk::RenderObject& root);
[[nodiscard]] Task<QuorlExportResult> exportQuorlSceneRange(SceneRangeRequest request);

// The scene services the motion components give: seek, time, and the range export.
[[nodiscard]] SceneServices motionSceneServices();

} // namespace quorl
