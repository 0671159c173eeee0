#pragma once

// Ink: what a Material paints on itself for the controls on it, between its colour and its
// content. A control (InkWell, InkResponse, Ink) finds the nearest Material's InkController and
// adds features to it; the Material paints them in its own coordinates, each placed where the
// control's box lies below it, and repaints only itself when one changes.
//
//   highlight   the control's shape filled with a colour that fades in and out (pressed,
//               hovered, focused)
//   splash      a circle from the press point that grows to cover the control (or to a fixed
//               radius when unbounded), then fades
//   decoration  a decoration painted on the Material at the control's place (the Ink view), so
//               splashes show above it
//
// Features are owned by the control's state (or render box), which removes them when it goes
// away. A feature finds the control's box when it paints, so a box that was replaced meanwhile
// is never touched.
// Used on the engine's thread only.

#include "toolkit/animation/animation_controller.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"

#include "async/subscription.h"

#include <QPainterPath>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tk {

class Canvas;
class InkFeature;
class RenderBox;

// The link between a Material's render object and the features painted on it. Shared by the
// Material's state, its render object and the features, so either side may go first.
class InkController {
public:
    // The Material's box, or null while it has none.
    RenderBox* materialBox() const { return m_box; }
    void setMaterialBox(RenderBox* box);
    const std::vector<InkFeature*>& features() const { return m_features; }
    void addFeature(InkFeature& feature);
    void removeFeature(InkFeature& feature);
    // Asks the Material to paint its features again.
    void markNeedsPaint();
    // Paints every feature; `origin` is where the Material's box is painted.
    void paintFeatures(Canvas& canvas, Offset origin) const;

private:
    RenderBox* m_box = nullptr;
    std::vector<InkFeature*> m_features;
};

using InkControllerPtr = std::shared_ptr<InkController>;

// The shape a highlight or contained splash fills within the control's box.
struct InkShape {
    enum class Kind { rectangle, circle };
    Kind kind = Kind::rectangle;
    BorderRadius borderRadius{};
    // Replaces the rectangle (or circle) when set.
    std::shared_ptr<const ShapeBorder> customBorder{};
    // The circle's radius (around the box's centre); the default splash radius when absent.
    std::optional<double> radius{};
    TextDirection textDirection = TextDirection::ltr;

    // The outline in the box's coordinates.
    [[nodiscard]] QPainterPath path(Size boxSize) const;
};

// The control's box now, or null while it has none.
using ReferenceBox = std::function<RenderBox*()>;

class InkFeature {
public:
    InkFeature(InkControllerPtr controller, ReferenceBox referenceBox);
    virtual ~InkFeature();
    InkFeature(const InkFeature&) = delete;
    InkFeature& operator=(const InkFeature&) = delete;

    // Paints the feature where the control's box lies within the Material, whose box is
    // painted at `materialOrigin`; nothing when the box is no longer below the Material.
    void paint(Canvas& canvas, Offset materialOrigin) const;

protected:
    // Paints in the coordinates of the control's box, which is `boxSize` large.
    virtual void paintFeature(Canvas& canvas, Size boxSize) const = 0;
    // Whether the feature shows nothing now (a highlight faded out): then it records nothing,
    // and the Material draws what it drew without it.
    virtual bool invisible() const { return false; }
    void markNeedsPaint() const { m_controller->markNeedsPaint(); }

private:
    InkControllerPtr m_controller;
    ReferenceBox m_box;
};

// A shape filled with a colour that fades in when activated and out when deactivated.
class InkHighlight final : public InkFeature {
public:
    InkHighlight(InkControllerPtr controller, ReferenceBox referenceBox, TickerProvider& vsync,
                 InkShape shape, Color color, Duration fadeDuration);
    ~InkHighlight() override;

    void activate();
    void deactivate();
    bool active() const { return m_active; }
    void setColor(Color color);
    void setShape(InkShape shape);
    // The current opacity share, 0 (gone) .. 1 (fully shown).
    double alpha() const { return m_fade->value(); }

protected:
    void paintFeature(Canvas& canvas, Size boxSize) const override;
    bool invisible() const override;

private:
    InkShape m_shape;
    // The shape's outline for the box size it was last painted at.
    mutable std::optional<std::pair<Size, QPainterPath>> m_path;
    Color m_color;
    std::unique_ptr<AnimationController> m_fade;
    quorl::Subscription m_listener;
    bool m_active = false;
};

// A circle that grows from the press point and fades once the press ends.
class InkSplash final : public InkFeature {
public:
    struct Options {
        Offset position{}; // in the control's box
        Color color{};
        double targetRadius = 0;
        // Clip to this shape of the control's box (contained splashes); unbounded otherwise.
        std::optional<InkShape> clip{};
    };
    InkSplash(InkControllerPtr controller, ReferenceBox referenceBox, TickerProvider& vsync,
              Options options);
    ~InkSplash() override;

    // The press went through: finish growing quickly, then fade.
    void confirm();
    // The press was abandoned: fade quickly.
    void cancel();
    // Faded out: nothing more to paint.
    bool done() const { return m_done; }
    double radius() const;
    double alpha() const { return m_alpha->value(); }

    // The radius that covers a box of `size` from `position` (its farthest corner).
    [[nodiscard]] static double coveringRadius(Size size, Offset position);

protected:
    void paintFeature(Canvas& canvas, Size boxSize) const override;

private:
    Options m_options;
    std::unique_ptr<AnimationController> m_radius;
    std::unique_ptr<AnimationController> m_alpha;
    std::vector<quorl::Subscription> m_listeners;
    bool m_done = false;
};

// A decoration painted on the Material over the control's whole box.
class InkDecoration final : public InkFeature {
public:
    InkDecoration(InkControllerPtr controller, ReferenceBox referenceBox);
    void setDecoration(DecorationPtr decoration, TextDirection direction);

protected:
    void paintFeature(Canvas& canvas, Size boxSize) const override;

private:
    DecorationPtr m_decoration;
    TextDirection m_direction = TextDirection::ltr;
};

} // namespace tk
