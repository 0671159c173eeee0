#pragma once

// Decorations: what a decorated box paints behind (or in front of) its child.
//
// BoxDecoration paints, in this order: its shadows, its background, its image, its border. The
// background is the gradient when there is one, else the colour: a decoration with both paints
// the gradient and not the colour (kColorAndGradientRule, the one rule the renderer follows and
// the analyzer quotes). The shape is a rectangle, with optional rounded corners, or a circle in
// the middle of the box. ShapeDecoration does the same along any ShapeBorder's outline.
//
// The image slot holds a DecorationImage, which the images library implements.
//
// Lengths a document can get wrong (NaN, infinite or negative radii, widths, blur and spread)
// are repaired when painting; problems() lists the repairs so the render object can report them
// once. Immutable; shared as DecorationPtr.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/gradient.h"
#include "toolkit/painting/paint.h"

#include <QPainterPath>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tk {

class Canvas;

// The rule for a decoration that has both a colour and a gradient, as users are told it.
inline constexpr const char* kColorAndGradientRule =
    "When a decoration has both a colour and a gradient, the gradient is painted and the colour "
    "is not used.";

// An image painted inside a decoration (fit, alignment, repeat and loading are the image's own).
class DecorationImage {
public:
    virtual ~DecorationImage();
    // Paints into `rect`, within `clip` when the decoration's shape is not a rectangle.
    virtual void paint(Canvas& canvas, const Rect& rect, const QPainterPath* clip,
                       TextDirection direction) const = 0;
    [[nodiscard]] virtual bool equals(const DecorationImage& other) const = 0;
    // Whether an animated image goes on to its next frames where it is painted now (off under a
    // TickerMode that is off: the frame shown stays).
    virtual void setAnimating(bool animating) const { (void)animating; }
};

struct BoxShadow {
    Color color = Color(0xFF000000);
    Offset offset{};
    double blurRadius = 0;
    double spreadRadius = 0;
    BlurStyle blurStyle = BlurStyle::normal;

    // The Gaussian sigma of the blur radius.
    double blurSigma() const;
    // The colour with the blur as a mask filter.
    Paint toPaint() const;
    // Non-finite or negative blur, non-finite spread and offset become 0 (noted in `problems`).
    [[nodiscard]] BoxShadow sanitized(QStringList* problems = nullptr) const;

    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

class Decoration {
public:
    virtual ~Decoration();

    // How far the decoration insets the child (its border).
    [[nodiscard]] virtual EdgeInsets padding(TextDirection direction) const;
    // Whether a point of a box of `size` lies on the decoration.
    [[nodiscard]] virtual bool hitTest(Size size, Offset position, TextDirection direction) const;
    virtual void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const = 0;
    // The decoration's outline, for clipping what it decorates (the rectangle by default).
    [[nodiscard]] virtual QPainterPath clipPath(const Rect& rect, TextDirection direction) const;
    [[nodiscard]] virtual bool equals(const Decoration& other) const = 0;
    // What painting repairs.
    [[nodiscard]] virtual QStringList problems() const { return {}; }
    // Passed on to the decoration's image, if any (DecorationImage::setAnimating).
    virtual void setImagesAnimating(bool animating) const { (void)animating; }
};

using DecorationPtr = std::shared_ptr<const Decoration>;

// Equal when both are absent or both equal.
[[nodiscard]] bool sameDecoration(const DecorationPtr& a, const DecorationPtr& b);

class BoxDecoration final : public Decoration {
public:
    struct Props {
        std::optional<Color> color{};
        std::shared_ptr<const DecorationImage> image{};
        std::shared_ptr<const BoxBorder> border{};
        std::optional<BorderRadius> borderRadius{};
        std::vector<BoxShadow> boxShadow{};
        std::optional<Gradient> gradient{};
        std::optional<BlendMode> backgroundBlendMode{};
        BoxShape shape = BoxShape::rectangle;
    };

    explicit BoxDecoration(Props props)
        : m_props(std::move(props))
    {}
    [[nodiscard]] static DecorationPtr make(Props props)
    {
        return std::make_shared<const BoxDecoration>(std::move(props));
    }
    const Props& props() const { return m_props; }

    EdgeInsets padding(TextDirection direction) const override;
    bool hitTest(Size size, Offset position, TextDirection direction) const override;
    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override;
    QPainterPath clipPath(const Rect& rect, TextDirection direction) const override;
    bool equals(const Decoration& other) const override;
    QStringList problems() const override;
    void setImagesAnimating(bool animating) const override
    {
        if (m_props.image)
            m_props.image->setAnimating(animating);
    }

    // The background's paint for `rect`, if any: the gradient's shader, else the colour.
    [[nodiscard]] std::optional<Paint> backgroundPaint(const Rect& rect,
                                                       TextDirection direction) const;

private:
    void paintShape(Canvas& canvas, const Rect& rect, const Paint& paint) const;
    std::optional<BorderRadius> radius() const;

    Props m_props;
};

class ShapeDecoration final : public Decoration {
public:
    struct Props {
        std::optional<Color> color{};
        std::optional<Gradient> gradient{};
        std::shared_ptr<const DecorationImage> image{};
        std::vector<BoxShadow> shadows{};
        std::shared_ptr<const ShapeBorder> shape{};
    };

    explicit ShapeDecoration(Props props)
        : m_props(std::move(props))
    {}
    [[nodiscard]] static DecorationPtr make(Props props)
    {
        return std::make_shared<const ShapeDecoration>(std::move(props));
    }
    const Props& props() const { return m_props; }

    EdgeInsets padding(TextDirection direction) const override;
    bool hitTest(Size size, Offset position, TextDirection direction) const override;
    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override;
    QPainterPath clipPath(const Rect& rect, TextDirection direction) const override;
    bool equals(const Decoration& other) const override;
    QStringList problems() const override;
    void setImagesAnimating(bool animating) const override
    {
        if (m_props.image)
            m_props.image->setAnimating(animating);
    }

private:
    QPainterPath outline(const Rect& rect, TextDirection direction) const;

    Props m_props;
};

} // namespace tk
