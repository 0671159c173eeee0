#pragma once

// The drawing primitives of a motion scene: *Line, *Rect, *Circle, *Arc, *Polygon, *Points and
// *Path. Each is a leaf that takes its box (a given "width"/"height", else the largest the
// constraints allow, else 100), maps its geometry from scene units through its coordinate space
// (coord_space.h), fills first and strokes second with the shared paint parameters
// (paint_props.h). A stroke may be drawn in part ("draw" below 1): the outline is measured once
// per shape and the drawn piece grows from the outline's start.
//
// Engine thread only.

#include "render/motion/motion_components.h"
#include "render/motion/paint_props.h"

#include <QPainterPath>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// The size of a primitive: the given side when above 0, else the constraints' maximum, else 100
// when that is unbounded; then constrained.
[[nodiscard]] tk::Size adaptivePrimitiveSize(const tk::BoxConstraints& constraints, double width,
                                             double height);

// The part of an outline a stroke drawn to a fraction covers, with the measured outline kept
// while the shape stays the same.
class QuorlStrokeTrim {
public:
    // None when the fraction is not strictly between 0 and 1, or the outline has no length.
    [[nodiscard]] std::optional<QPainterPath>
    path(const QString& key, const std::function<QPainterPath()>& outline, double fraction);

private:
    std::optional<QString> m_key;
    std::vector<QPolygonF> m_contours;
    std::vector<double> m_lengths;
    double m_total = 0;
};

class QuorlPrimitive : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::leaf; }
    bool hasLayout() const override { return true; }
    bool paints() const override { return true; }
    bool declaresDepth() const override { return params()->declares(u"z"_qs); }
    std::optional<double> depth() const override { return optionalNumber(u"z"); }
    std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints) override;
    void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size) final;

protected:
    // Whether "color" fills the shape (else it strokes it).
    [[nodiscard]] virtual bool colorMeansFill() const { return true; }
    // Draws the shape with its fill and stroke paints (either may be none).
    virtual void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
                      const QuorlPaintProps& props) = 0;
    [[nodiscard]] QuorlCoordSpace coordSpace(tk::Offset origin, tk::Size size) const;
    // The stroke whole (with the shape's own drawing) or trimmed to "draw".
    void strokePass(tk::Canvas& canvas, const tk::Paint& stroke, const QuorlPaintProps& props,
                    const QString& key, const std::function<QPainterPath()>& outline,
                    const std::function<void()>& whole);

private:
    QuorlStrokeTrim m_trim;
};

class QuorlLine final : public QuorlPrimitive {
public:
    using QuorlPrimitive::QuorlPrimitive;
    QString name() const override { return u"*Line"_qs; }
    std::optional<tk::Rect> paintedBounds(tk::Offset origin, tk::Size size) const override;

protected:
    bool colorMeansFill() const override { return false; }
    void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
              const QuorlPaintProps& props) override;
};

class QuorlRect final : public QuorlPrimitive {
public:
    using QuorlPrimitive::QuorlPrimitive;
    QString name() const override { return u"*Rect"_qs; }
    std::optional<tk::Rect> paintedBounds(tk::Offset origin, tk::Size size) const override;

protected:
    void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
              const QuorlPaintProps& props) override;

private:
    [[nodiscard]] tk::Rect rectIn(const QuorlCoordSpace& space) const;
};

class QuorlCircle final : public QuorlPrimitive {
public:
    using QuorlPrimitive::QuorlPrimitive;
    QString name() const override { return u"*Circle"_qs; }
    std::optional<tk::Rect> paintedBounds(tk::Offset origin, tk::Size size) const override;

protected:
    void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
              const QuorlPaintProps& props) override;
};

class QuorlArc final : public QuorlPrimitive {
public:
    using QuorlPrimitive::QuorlPrimitive;
    QString name() const override { return u"*Arc"_qs; }

protected:
    bool colorMeansFill() const override { return !(number(u"strokeWidth", 0) > 0); }
    void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
              const QuorlPaintProps& props) override;
};

class QuorlPolygon final : public QuorlPrimitive {
public:
    using QuorlPrimitive::QuorlPrimitive;
    QString name() const override { return u"*Polygon"_qs; }
    std::optional<tk::Rect> paintedBounds(tk::Offset origin, tk::Size size) const override;

protected:
    void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
              const QuorlPaintProps& props) override;

private:
    [[nodiscard]] std::vector<tk::Offset> mappedPoints(const QuorlCoordSpace& space) const;
};

class QuorlPoints final : public QuorlPrimitive {
public:
    using QuorlPrimitive::QuorlPrimitive;
    QString name() const override { return u"*Points"_qs; }
    // "points" in scene units, else "values" spread over the unit square (largest at the top),
    // mapped through the space.
    [[nodiscard]] std::vector<tk::Offset> resolvePoints(const QuorlCoordSpace& space) const;

protected:
    bool colorMeansFill() const override { return false; }
    void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
              const QuorlPaintProps& props) override;
};

class QuorlPathComponent final : public QuorlPrimitive {
public:
    using QuorlPrimitive::QuorlPrimitive;
    QString name() const override { return u"*Path"_qs; }

protected:
    bool colorMeansFill() const override { return false; }
    void draw(tk::Canvas& canvas, const QuorlCoordSpace& space, const tk::Rect& box,
              const QuorlPaintProps& props) override;
};

} // namespace quorl
