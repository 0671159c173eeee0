#pragma once

// The builders of the surface elements: a Material surface or card under the child, a corner
// ribbon over it, room away from the system's screen insets, changed media settings for
// everything below, and a description for assistive technology.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_SURFACE_BUILDER(Name)                                                                \
    class Name final : public QuorlWidgetBuilder {                                                 \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_SURFACE_BUILDER(QuorlMaterialBuilder)
QUORL_SURFACE_BUILDER(QuorlCardBuilder)
QUORL_SURFACE_BUILDER(QuorlBannerBuilder)
QUORL_SURFACE_BUILDER(QuorlSafeAreaBuilder)
QUORL_SURFACE_BUILDER(QuorlMediaQueryBuilder)
QUORL_SURFACE_BUILDER(QuorlSemanticsBuilder)

#undef QUORL_SURFACE_BUILDER

// The surface builder of the element name, or null when the name is no surface element.
[[nodiscard]] QuorlElementBuilderRef makeSurfaceBuilder(const QString& name);

} // namespace quorl
