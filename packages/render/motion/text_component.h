#pragma once

// *Text: one text in a motion scene. With a "size" it is placed in scene units: its font size is
// `h` of the size, its anchor the point ("x", "y") with the left edge, the centre or the right
// edge on it ("align"), its wrapping width `w` of "maxWidth". Without a "size" it is a box of text
// laid out in pixels. Either way the part already spoken ("sweep", or "now" over "words") may be
// painted in "spokenColor" (text_layout.h).
//
// Engine thread only.

#include "render/motion/motion_components.h"
#include "render/motion/text_layout.h"

#include <optional>

namespace quorl {

class QuorlText final : public QuorlComponent {
public:
    using QuorlComponent::QuorlComponent;
    Kind kind() const override { return Kind::leaf; }
    QString name() const override { return u"*Text"_qs; }
    bool hasLayout() const override { return true; }
    bool paints() const override { return true; }
    bool declaresDepth() const override { return params()->declares(u"z"_qs); }
    std::optional<double> depth() const override { return optionalNumber(u"z"); }
    std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints) override;
    void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size) override;
    std::optional<tk::Rect> paintedBounds(tk::Offset origin, tk::Size size) const override;

private:
    [[nodiscard]] bool scenePlaced() const { return params()->declares(u"size"_qs); }
    [[nodiscard]] QString text() const;
    // The look; lengths through the space when the text is placed in scene units.
    [[nodiscard]] QuorlTextLook look(const QuorlCoordSpace* space) const;
    // Lays the text out in scene units; answers where its top-left corner goes.
    tk::Offset layoutInScene(const QuorlCoordSpace& space) const;
    [[nodiscard]] std::optional<double> spokenChars() const;

    // Kept from layout to layout; mutable so that the bounds probe may lay it out too.
    mutable QuorlTextLayout m_layout;
};

} // namespace quorl
