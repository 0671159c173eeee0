#pragma once

// Single-child boxes that only paint differently or hide their child: a solid colour behind it,
// clips, opacity, offstage, a picture cache (repaint boundary) and the placeholder cross.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/single_child_box.h"

namespace tk {

// Paints a colour over its whole size, behind the child; hit by pointers like an opaque box.
class RenderColoredBox final : public RenderProxyBox {
public:
    void setColor(Color color);
    Color color() const { return m_color; }
    QString typeName() const override { return QStringLiteral("RenderColoredBox"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestSelf(Offset) override { return true; }

private:
    Color m_color;
};

class RenderClipRect final : public RenderProxyBox {
public:
    void setClipBehavior(Clip clip);
    QString typeName() const override { return QStringLiteral("RenderClipRect"); }
    RenderKind kind() const override { return RenderKind::clip; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    Clip m_clip = Clip::hardEdge;
};

class RenderClipRRect final : public RenderProxyBox {
public:
    void setBorderRadius(const BorderRadius& radius);
    void setClipBehavior(Clip clip);
    QString typeName() const override { return QStringLiteral("RenderClipRRect"); }
    RenderKind kind() const override { return RenderKind::clip; }
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(BoxHitTestResult& result, Offset position) override;

private:
    RRect clipRRect() const { return m_radius.toRRect(Rect::fromOffsetAndSize({}, size())); }

    BorderRadius m_radius;
    Clip m_clip = Clip::antiAlias;
};

// Paints its child with an opacity; at 0 the child still lays out but paints nothing.
class RenderOpacity final : public RenderProxyBox {
public:
    // Limited to 0..1; NaN counts as 0 (reported).
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    int alpha() const;
    QString typeName() const override { return QStringLiteral("RenderOpacity"); }
    RenderKind kind() const override { return RenderKind::opacity; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    double m_opacity = 1.0;
};

// Lays the child out but takes no room, paints nothing and is not hit while offstage.
class RenderOffstage final : public RenderProxyBox {
public:
    void setOffstage(bool offstage);
    bool offstage() const { return m_offstage; }
    QString typeName() const override { return QStringLiteral("RenderOffstage"); }
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(BoxHitTestResult& result, Offset position) override;

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;

private:
    bool m_offstage = true;
};

// Records its subtree into its own picture, so repainting inside it does not repaint around
// it and repainting around it reuses its picture.
class RenderRepaintBoundary final : public RenderProxyBox {
public:
    bool isRepaintBoundary() const override { return true; }
    QString typeName() const override { return QStringLiteral("RenderRepaintBoundary"); }
};

// The outline and diagonals of a placeholder, painted over the child if there is one; without
// a child it is as big as allowed.
class RenderPlaceholder final : public RenderProxyBox {
public:
    void setColor(Color color);
    void setStrokeWidth(double width);
    QString typeName() const override { return QStringLiteral("RenderPlaceholder"); }
    void paint(PaintingContext& context, Offset offset) override;

protected:
    Size sizeWithoutChild(const BoxConstraints& constraints) override
    {
        return constraints.biggest();
    }

private:
    Color m_color = Color(0xFF455A64);
    double m_strokeWidth = 2.0;
};

} // namespace tk
