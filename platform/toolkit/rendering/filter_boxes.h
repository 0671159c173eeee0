#pragma once

// Single-child boxes that change how their child looks without changing its layout: colour
// filters, image filters (blur), backdrop filters, shader masks, and clips to a path or an oval.

#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/gradient.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/single_child_box.h"

#include <QPainterPath>

#include <functional>
#include <memory>
#include <optional>

namespace tk {

class ShapeBorder;

// Paints the child through a colour filter (none: unfiltered).
class RenderColorFiltered final : public RenderProxyBox {
public:
    void setColorFilter(std::optional<ColorFilter> filter);
    QString typeName() const override { return QStringLiteral("RenderColorFiltered"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    std::shared_ptr<const ColorFilter> m_filter;
};

// Paints the child through an image filter, a blur for example, which may spread the child's
// colour beyond its box.
class RenderImageFiltered final : public RenderProxyBox {
public:
    void setImageFilter(std::optional<ImageFilter> filter);
    void setEnabled(bool enabled);
    QString typeName() const override { return QStringLiteral("RenderImageFiltered"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    std::shared_ptr<const ImageFilter> m_filter;
    bool m_enabled = true;
};

// Filters what is drawn behind it (within the clip around it), then paints the child over the
// result, composited with the blend mode.
class RenderBackdropFilter final : public RenderProxyBox {
public:
    void setFilter(std::optional<ImageFilter> filter);
    void setBlendMode(BlendMode mode);
    void setEnabled(bool enabled);
    QString typeName() const override { return QStringLiteral("RenderBackdropFilter"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    std::shared_ptr<const ImageFilter> m_filter;
    BlendMode m_blendMode = BlendMode::srcOver;
    bool m_enabled = true;
};

// Paints the child, then a gradient made for the child's box over it in the blend mode
// (modulate by default: the gradient's alpha fades the child).
class RenderShaderMask final : public RenderProxyBox {
public:
    void setGradient(std::optional<Gradient> gradient);
    void setBlendMode(BlendMode mode);
    void setTextDirection(TextDirection direction);
    QString typeName() const override { return QStringLiteral("RenderShaderMask"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    std::optional<Gradient> m_gradient;
    BlendMode m_blendMode = BlendMode::modulate;
    TextDirection m_textDirection = TextDirection::ltr;
};

// The path a ClipPath clips to, for its size.
using PathClipper = std::function<QPainterPath(Size)>;

// Clips the child to a path: a shape border's outline, or what a clipper builds for the size.
// Pointers outside the path miss.
class RenderClipPath final : public RenderProxyBox {
public:
    void setShape(std::shared_ptr<const ShapeBorder> shape);
    // A new clipper always clips again (functions cannot be compared).
    void setClipper(PathClipper clipper);
    void setClipBehavior(Clip clip);
    void setTextDirection(TextDirection direction);
    QString typeName() const override { return QStringLiteral("RenderClipPath"); }
    RenderKind kind() const override { return RenderKind::clip; }
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(BoxHitTestResult& result, Offset position) override;

private:
    QPainterPath clipPath() const;

    std::shared_ptr<const ShapeBorder> m_shape;
    PathClipper m_clipper;
    Clip m_clip = Clip::antiAlias;
    TextDirection m_textDirection = TextDirection::ltr;
};

// Clips the child to the oval inscribed in its box.
class RenderClipOval final : public RenderProxyBox {
public:
    void setClipBehavior(Clip clip);
    QString typeName() const override { return QStringLiteral("RenderClipOval"); }
    RenderKind kind() const override { return RenderKind::clip; }
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(BoxHitTestResult& result, Offset position) override;

private:
    Clip m_clip = Clip::antiAlias;
};

} // namespace tk
