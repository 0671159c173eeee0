#pragma once

// The web builders of paint effects and transforms: colour filters, backdrop and image blurs,
// shader masks and the Transform element, with the depth detection that keeps nested 3D
// transforms in one rendering context.

#include "web_render/builder_declarations.h"

#include <QString>

#include <optional>

namespace quorl {

QUORL_DECLARE_WEB_WIDGET_BUILDER(ColorFilteredWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(BackdropFilterWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(ShaderMaskWebBuilder);

class ImageFilteredWebBuilder final : public WebWidgetBuilder {
public:
    using WebWidgetBuilder::WebWidgetBuilder;
    QString className() const override { return QStringLiteral("ImageFilteredWebBuilder"); }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override;
    // The warning for blur radii that differ between the axes (CSS blurs by one radius).
    [[nodiscard]] static std::optional<QString> axisProblem(const QuorlElement& element);
};

class TransformWebBuilder final : public WebWidgetBuilder {
public:
    using WebWidgetBuilder::WebWidgetBuilder;
    QString className() const override { return QStringLiteral("TransformWebBuilder"); }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override;
    // The transform functions in their fixed order: translation, perspective, rotations, scale,
    // flips; none without any.
    [[nodiscard]] static std::optional<QString> cssTransform(const QuorlElement& element);
    // The origin from the alignment and the origin offset; none for the centre.
    [[nodiscard]] static std::optional<QString> cssTransformOrigin(const QuorlElement& element);
    // Whether a Transform below the element asks for depth.
    [[nodiscard]] static bool hasDepthBelow(const QuorlElement& element);
};

// The CSS blend mode of a markup blend mode name ("normal" for an unknown one).
[[nodiscard]] QString cssBlendMode(const std::optional<QString>& name);

} // namespace quorl
