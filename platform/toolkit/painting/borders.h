#pragma once

// Borders: a side (colour, width, style, where the stroke sits), the ShapeBorder interface every
// border implements (its outline as paths, how far it insets content, how it paints), and the
// box borders of decorations: Border (four sides) and BorderDirectional (start and end sides that
// follow the reading direction).
//
// A side of width 0 with the solid style is a hairline (one physical pixel); the none style draws
// nothing. Lengths that are not finite or negative are repaired when painting (sanitized()); the
// render object that owns the border reports the repairs once.
//
// Immutable values, shared through shared_ptr<const ...>.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/paint.h"

#include <QPainterPath>
#include <QStringList>

#include <memory>
#include <optional>

namespace tk {

class Canvas;

enum class BorderStyle { none, solid };
enum class BoxShape { rectangle, circle };

// Where a side's stroke lies relative to the shape's edge: inside it, centred on it, outside it.
inline constexpr double kStrokeAlignInside = -1.0;
inline constexpr double kStrokeAlignCenter = 0.0;
inline constexpr double kStrokeAlignOutside = 1.0;

struct BorderSide {
    Color color = Color(0xFF000000);
    double width = 1.0;
    BorderStyle style = BorderStyle::solid;
    double strokeAlign = kStrokeAlignInside;

    static constexpr BorderSide none()
    {
        return {Color(0xFF000000), 0.0, BorderStyle::none, kStrokeAlignInside};
    }

    bool isNone() const { return style == BorderStyle::none; }
    // How far the stroke reaches inside the edge and outside it.
    double strokeInset() const { return width * (1 - (1 + strokeAlign) / 2); }
    double strokeOutset() const { return width * (1 + strokeAlign) / 2; }
    // The stroke's centre line relative to the edge (negative: inside).
    double strokeOffset() const { return width * strokeAlign; }
    // A stroke of the side's width (a hairline at width 0); transparent for the none style.
    Paint toPaint() const;
    // The side with non-finite or negative widths turned into no line, and strokeAlign limited
    // to -1..1; each repair is described in `problems`.
    [[nodiscard]] BorderSide sanitized(QStringList* problems = nullptr) const;

    friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

// Corner radii that are not finite or negative become square corners (noted in `problems`).
[[nodiscard]] BorderRadius sanitizedRadius(const BorderRadius& radius,
                                           QStringList* problems = nullptr);

// Strokes `outline` with the side's colour and width cut into dashes of `dashLength` with gaps
// of `gapLength` (each contour from its start; see dashPath), with flat ends. A dash length, or
// a dash plus gap, that is not positive strokes the whole outline.
void paintDashedOutline(Canvas& canvas, const QPainterPath& outline, const BorderSide& side,
                        double dashLength, double gapLength);

class ShapeBorder {
public:
    virtual ~ShapeBorder();

    // How far the border insets what it surrounds, on each side.
    [[nodiscard]] virtual EdgeInsets dimensions(TextDirection direction) const = 0;
    // The shape's outline (fills, clips and shadows follow it) and the outline inside the
    // stroke.
    [[nodiscard]] virtual QPainterPath outerPath(const Rect& rect,
                                                 TextDirection direction) const = 0;
    [[nodiscard]] virtual QPainterPath innerPath(const Rect& rect,
                                                 TextDirection direction) const = 0;
    virtual void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const = 0;
    [[nodiscard]] virtual bool equals(const ShapeBorder& other) const = 0;
    // What painting had to repair (NaN or negative lengths).
    [[nodiscard]] virtual QStringList problems() const { return {}; }
};

// Equal when both are absent or both equal.
[[nodiscard]] bool sameShape(const std::shared_ptr<const ShapeBorder>& a,
                             const std::shared_ptr<const ShapeBorder>& b);

// A border around a box decoration, which may also have a circle shape or rounded corners.
class BoxBorder : public ShapeBorder {
public:
    // The four sides resolved for the reading direction.
    struct Sides {
        BorderSide top, right, bottom, left;
    };
    [[nodiscard]] virtual Sides resolve(TextDirection direction) const = 0;

    EdgeInsets dimensions(TextDirection direction) const override;
    QPainterPath outerPath(const Rect& rect, TextDirection direction) const override;
    QPainterPath innerPath(const Rect& rect, TextDirection direction) const override;
    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override
    {
        paintBox(canvas, rect, direction, BoxShape::rectangle, std::nullopt);
    }
    QStringList problems() const override;
    // Paints the border of a box of `shape` with optional rounded corners.
    void paintBox(Canvas& canvas, const Rect& rect, TextDirection direction, BoxShape shape,
                  const std::optional<BorderRadius>& radius) const;
    // Whether all four sides are the same.
    bool isUniform(TextDirection direction = TextDirection::ltr) const;
};

class Border final : public BoxBorder {
public:
    Border(BorderSide top, BorderSide right, BorderSide bottom, BorderSide left)
        : m_sides{top, right, bottom, left}
    {}
    // The same side on all four edges.
    [[nodiscard]] static std::shared_ptr<const Border> all(BorderSide side);
    [[nodiscard]] static std::shared_ptr<const Border> only(BorderSide top = BorderSide::none(),
                                                            BorderSide right = BorderSide::none(),
                                                            BorderSide bottom = BorderSide::none(),
                                                            BorderSide left = BorderSide::none());
    // `vertical` for the left and right sides, `horizontal` for top and bottom.
    [[nodiscard]] static std::shared_ptr<const Border> symmetric(BorderSide vertical,
                                                                 BorderSide horizontal);

    Sides resolve(TextDirection) const override { return m_sides; }
    bool equals(const ShapeBorder& other) const override;

private:
    Sides m_sides;
};

// Start and end sides: left and right in left-to-right text, the other way round otherwise.
class BorderDirectional final : public BoxBorder {
public:
    BorderDirectional(BorderSide top, BorderSide start, BorderSide end, BorderSide bottom)
        : m_top(top)
        , m_start(start)
        , m_end(end)
        , m_bottom(bottom)
    {}
    Sides resolve(TextDirection direction) const override;
    bool equals(const ShapeBorder& other) const override;

private:
    BorderSide m_top, m_start, m_end, m_bottom;
};

} // namespace tk
