#pragma once

// The builders of the paint-effect elements: each changes how its one child is painted without
// changing the layout (opacity, hiding, colour filters, a gradient mask, blurs of the child or of
// what lies behind it, 2D and 3D transforms). Where there is no effect to apply the builder gives
// back the child itself, without the element's key.

#include "render/builder_kinds.h"

#include "toolkit/foundation/matrix4.h"

#include <optional>

namespace quorl {

#define QUORL_EFFECT_BUILDER(Name)                                                                 \
    class Name final : public QuorlWidgetBuilder {                                                 \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_EFFECT_BUILDER(QuorlOpacityBuilder)
QUORL_EFFECT_BUILDER(QuorlOffstageBuilder)
QUORL_EFFECT_BUILDER(QuorlVisibilityBuilder)
QUORL_EFFECT_BUILDER(QuorlTransformBuilder)
QUORL_EFFECT_BUILDER(QuorlColorFilteredBuilder)
QUORL_EFFECT_BUILDER(QuorlShaderMaskBuilder)
QUORL_EFFECT_BUILDER(QuorlImageFilteredBuilder)
QUORL_EFFECT_BUILDER(QuorlBackdropFilterBuilder)

#undef QUORL_EFFECT_BUILDER

// The matrix of a "Transform" element: the identity multiplied on the right by a translation, a
// perspective, the rotations about x, y and z, a scale and a mirror, each only when its
// parameters ask for it; nothing when no parameter asks for any.
[[nodiscard]] std::optional<tk::Matrix4> quorlTransformMatrix(const QuorlParams& params);

// The effect builder of the element name, or null when the name is no effect element.
[[nodiscard]] QuorlElementBuilderRef makeEffectBuilder(const QString& name);

} // namespace quorl
