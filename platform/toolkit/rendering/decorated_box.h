#pragma once

// A box that paints a decoration behind or in front of its child (DecoratedBox, Container).
// The decoration's own shape decides where pointers hit it. Repairs the decoration makes when
// painting (NaN or negative lengths) are reported once per decoration it is given.

#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/single_child_box.h"

namespace tk {

enum class DecorationPosition { background, foreground };

class RenderDecoratedBox final : public RenderProxyBox {
public:
    void setDecoration(DecorationPtr decoration);
    const DecorationPtr& decoration() const { return m_decoration; }
    void setPosition(DecorationPosition position);
    void setTextDirection(TextDirection direction);
    // Whether animated decoration images go on to their next frames (off under a TickerMode
    // that is off).
    void setAnimatesImages(bool animates);

    QString typeName() const override { return QStringLiteral("RenderDecoratedBox"); }
    RenderKind kind() const override { return RenderKind::effect; }
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestSelf(Offset position) override;

private:
    DecorationPtr m_decoration;
    // What was last reported, so an equal decoration (NaN never compares equal) is not
    // reported again.
    QString m_reportedProblems;
    DecorationPosition m_position = DecorationPosition::background;
    TextDirection m_textDirection = TextDirection::ltr;
    bool m_animatesImages = true;
};

} // namespace tk
