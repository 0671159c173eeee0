#pragma once

// Views that change how their child is painted without changing its layout: Transform (a 4x4
// matrix about an alignment point), BackfaceCulled, ColorFiltered, ImageFiltered,
// BackdropFilter, ShaderMask, ClipPath and ClipOval. Each configures the render object of the
// same name (toolkit/rendering/transform_box.h, filter_boxes.h).

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/gradient.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/rendering/filter_boxes.h"
#include "toolkit/widgets/layout_views.h"

#include <optional>

namespace tk {

class ShapeBorder;

class Transform final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Matrix4 transform{};
        // Added to the alignment point the matrix turns about.
        std::optional<Offset> origin{};
        // The point of the child's box the matrix turns about; its top-left corner when absent.
        std::optional<AlignmentGeometry> alignment{};
        bool transformHitTests = true;
        std::optional<FilterQuality> filterQuality{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Transform)
};

// Hides its child while it is turned away from the viewer (see RenderBackfaceCulled).
class BackfaceCulled final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(BackfaceCulled)
};

class ColorFiltered final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<ColorFilter> colorFilter{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ColorFiltered)
};

class ImageFiltered final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<ImageFilter> imageFilter{};
        bool enabled = true;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ImageFiltered)
};

class BackdropFilter final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<ImageFilter> filter{};
        BlendMode blendMode = BlendMode::srcOver;
        bool enabled = true;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(BackdropFilter)
};

class ShaderMask final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<Gradient> gradient{};
        BlendMode blendMode = BlendMode::modulate;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ShaderMask)
};

// Clips to a shape border's outline, or to the path a clipper builds (the clipper wins).
class ClipPath final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::shared_ptr<const ShapeBorder> shape{};
        PathClipper clipper{};
        Clip clipBehavior = Clip::antiAlias;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ClipPath)
};

class ClipOval final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Clip clipBehavior = Clip::antiAlias;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ClipOval)
};

} // namespace tk
