#pragma once

// A box decoration with a dashed outline: the toolkit's borders are solid, so a border written
// with the "dashed" style is drawn here, over everything the base decoration paints.
//
// The outline follows the box: without a corner radius its stroke's outer edge lies on the box
// edge (centre line w/2 inside); with one, the rounded outline is shrunk by a further w/2 (centre
// line w inside, each corner radius w/2 smaller, not below zero). Dashes start at each contour's
// start and the last one is cut at its end; a dash length that is not positive draws a solid
// outline. The dashed border does not inset the child (its padding is zero).
//
// Immutable; shared as tk::DecorationPtr. Painted on the engine thread.

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"

#include <optional>

namespace quorl {

class QuorlDashedDecoration final : public tk::Decoration {
public:
    QuorlDashedDecoration(std::shared_ptr<const tk::BoxDecoration> base, tk::BorderSide side,
                          double dashLength, double dashGap,
                          std::optional<tk::BorderRadius> borderRadius)
        : m_base(std::move(base))
        , m_side(side)
        , m_dashLength(dashLength)
        , m_dashGap(dashGap)
        , m_borderRadius(borderRadius)
    {}

    const std::shared_ptr<const tk::BoxDecoration>& base() const { return m_base; }
    const tk::BorderSide& side() const { return m_side; }
    double dashLength() const { return m_dashLength; }
    double dashGap() const { return m_dashGap; }
    const std::optional<tk::BorderRadius>& borderRadius() const { return m_borderRadius; }

    void paint(tk::Canvas& canvas, const tk::Rect& rect,
               tk::TextDirection direction) const override;
    bool equals(const tk::Decoration& other) const override;
    QStringList problems() const override { return m_base->problems(); }

private:
    std::shared_ptr<const tk::BoxDecoration> m_base;
    tk::BorderSide m_side;
    double m_dashLength;
    double m_dashGap;
    std::optional<tk::BorderRadius> m_borderRadius;
};

} // namespace quorl
