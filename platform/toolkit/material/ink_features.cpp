/*
 * Holds the ink effects registered with a Material and paints each one at the place of its
 * control. A feature adds itself to the shared controller when constructed and removes itself when
 * destroyed, so the controller's raw pointers stay valid. Painting runs from the controller to
 * each feature, which works out the transform from the Material to the control's box and then
 * calls its own paintFeature(). Highlights and splashes own their animations, whose ticks do no
 * painting but ask the Material's box to repaint.
 */
#include "toolkit/material/ink_features.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/rendering/render_box.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tk {

// InkController

void InkController::setMaterialBox(RenderBox* box)
{
    // The box is not owned, and markNeedsPaint() dereferences it, so it must be set to null before
    // the box is destroyed.
    m_box = box;
}

void InkController::addFeature(InkFeature& feature)
{
    // Features paint in the order they were added, so a later one lies on top of the earlier ones.
    m_features.push_back(&feature);
    markNeedsPaint();
}

void InkController::removeFeature(InkFeature& feature)
{
    std::erase(m_features, &feature);
    markNeedsPaint();
}

void InkController::markNeedsPaint()
{
    // Features may change while the Material has no box or a detached one; such a change needs no
    // repaint request.
    if (m_box && m_box->attached())
        m_box->markNeedsPaint();
}

void InkController::paintFeatures(Canvas& canvas, Offset origin) const
{
    for (const InkFeature* feature : m_features)
        feature->paint(canvas, origin);
}

// InkShape

QPainterPath InkShape::path(Size boxSize) const
{
    const Rect rect = Rect::fromOffsetAndSize({}, boxSize);
    // A custom border takes precedence over the kind, the corner radii and the circle's radius.
    if (customBorder)
        return customBorder->outerPath(rect, textDirection);
    QPainterPath path;
    // A NaN, infinite or negative radius falls back to the default, while 0 is kept. The circle is
    // not limited to the box: a radius of 30 in a box 40 by 40 reaches 10 beyond each side.
    if (kind == Kind::circle) {
        const double r =
            radius && std::isfinite(*radius) && *radius >= 0 ? *radius : m3::kDefaultSplashRadius;
        path.addEllipse(toQPointF(rect.center()), r, r);
        return path;
    }
    return rrectPath(borderRadius.toRRect(rect));
}

// InkFeature

InkFeature::InkFeature(InkControllerPtr controller, ReferenceBox referenceBox)
    : m_controller(std::move(controller))
    , m_box(referenceBox)
{
    // This may only request a repaint. The derived part is not built yet, so painting from here
    // would reach the pure virtual paintFeature().
    m_controller->addFeature(*this);
}

InkFeature::~InkFeature()
{
    m_controller->removeFeature(*this);
}

void InkFeature::paint(Canvas& canvas, Offset materialOrigin) const
{
    const RenderBox* material = m_controller->materialBox();
    const RenderBox* box = m_box ? m_box() : nullptr;
    if (!material || !box || !box->attached() || !box->hasSize() || invisible())
        return;
    // The chain from the control's box up to the Material, applied from the Material down. It
    // may pass through slivers: a control in a scroll view under the Material.
    std::vector<const RenderObject*> chain{box};
    // Reaching the root without meeting the Material means the control has moved elsewhere, so
    // nothing is painted.
    for (const RenderObject* node = box->parent(); node != material; node = node->parent()) {
        if (!node)
            return; // not below this Material (any more)
        chain.push_back(node);
    }
    chain.push_back(material);
    Matrix4 transform;
    // The chain is stored from the control upwards and so is read from its end. For box, padding,
    // Material, the first step adds the padding's place in the Material and the second the box's
    // place in the padding.
    for (std::size_t i = chain.size(); i-- > 1;)
        chain[i]->applyChildPaintTransform(*chain[i - 1], transform);

    canvas.save();
    canvas.translate(materialOrigin.dx, materialOrigin.dy);
    if (const std::optional<Offset> shift = transform.asTranslation())
        canvas.translate(shift->dx, shift->dy);
    else
        canvas.transform(transform);
    paintFeature(canvas, box->size());
    canvas.restore();
}

// InkHighlight

InkHighlight::InkHighlight(InkControllerPtr controller, ReferenceBox referenceBox,
                           TickerProvider& vsync, InkShape shape, Color color,
                           Duration fadeDuration)
    : InkFeature(std::move(controller), std::move(referenceBox))
    , m_shape(std::move(shape))
    , m_color(color)
    , m_fade(std::make_unique<AnimationController>(
          vsync, AnimationController::Options{.duration = fadeDuration}))
{
    m_listener = m_fade->addListener([this] { markNeedsPaint(); });
}

InkHighlight::~InkHighlight() = default;

void InkHighlight::activate()
{
    // This is the direction of the fade, not its visibility: a highlight fading out is inactive
    // but still painted.
    m_active = true;
    m_fade->forward();
}

void InkHighlight::deactivate()
{
    m_active = false;
    m_fade->reverse();
}

void InkHighlight::setColor(Color color)
{
    // InkResponseState sets the colour of its live highlights at each view update, so an unchanged
    // one must not cost a repaint.
    if (color == m_color)
        return;
    m_color = color;
    markNeedsPaint();
}

void InkHighlight::setShape(InkShape shape)
{
    // Borders count as the same when they are one object, both null, or equal by value; a rebuilt
    // but equal border thus keeps the cached outline.
    const bool sameBorder = shape.customBorder == m_shape.customBorder ||
                            (shape.customBorder && m_shape.customBorder &&
                             shape.customBorder->equals(*m_shape.customBorder));
    if (sameBorder && shape.kind == m_shape.kind && shape.borderRadius == m_shape.borderRadius &&
        shape.radius == m_shape.radius && shape.textDirection == m_shape.textDirection)
        return;
    m_shape = std::move(shape);
    // The cache is keyed by box size only, so without this the old outline would go on being drawn
    // at an unchanged size.
    m_path.reset();
    markNeedsPaint();
}

bool InkHighlight::invisible() const
{
    // Written as a negated comparison so that a NaN value also counts as invisible.
    return !(m_fade->value() > 0) || m_color.alpha() == 0;
}

void InkHighlight::paintFeature(Canvas& canvas, Size boxSize) const
{
    if (invisible())
        return;
    const Color color = m_color.withOpacity(m_color.opacity() * m_fade->value());
    // A fading highlight paints the same shape in every frame of its fade.
    if (!m_path || m_path->first != boxSize)
        m_path.emplace(boxSize, m_shape.path(boxSize));
    canvas.drawPath(m_path->second, Paint::fill(color));
}

// InkSplash

InkSplash::InkSplash(InkControllerPtr controller, ReferenceBox referenceBox, TickerProvider& vsync,
                     Options options)
    : InkFeature(std::move(controller), std::move(referenceBox))
    , m_options(std::move(options))
    , m_radius(std::make_unique<AnimationController>(
          vsync, AnimationController::Options{.duration = m3::kSplashUnconfirmedDuration}))
    , m_alpha(std::make_unique<AnimationController>(
          vsync, AnimationController::Options{.value = 1.0, .duration = m3::kSplashFadeDuration}))
{
    // A target of 0 makes paintFeature() draw nothing, since it needs a radius above 0.
    if (!std::isfinite(m_options.targetRadius) || m_options.targetRadius < 0)
        m_options.targetRadius = 0;
    m_listeners.push_back(m_radius->addListener([this] { markNeedsPaint(); }));
    m_listeners.push_back(m_alpha->addListener([this] { markNeedsPaint(); }));
    // Only a flag is set, because destroying the splash here would destroy the controller that is
    // making this call. The owner removes it later, after checking done().
    m_listeners.push_back(m_alpha->addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::dismissed) {
            m_done = true;
            markNeedsPaint();
        }
    }));
    m_radius->forward();
}

InkSplash::~InkSplash() = default;

void InkSplash::confirm()
{
    // Finish growing at the confirmed speed, fading meanwhile.
    const double left = 1.0 - m_radius->value();
    // The time is scaled by the growth still missing: a splash at 0.25 takes three quarters of the
    // confirmed duration.
    m_radius->animateTo(
        1.0, Duration{std::int64_t(double(m3::kSplashConfirmedDuration.microseconds) * left)});
    // Growth and fade run side by side, and the fade alone decides when the splash is done.
    m_alpha->reverse();
}

void InkSplash::cancel()
{
    // The circle keeps the size it has reached while it fades.
    m_radius->stop();
    m_alpha->animateBack(0.0, m3::kSplashCancelDuration);
}

double InkSplash::radius() const
{
    return m_options.targetRadius * Curves::fastOutSlowIn.transform(m_radius->value());
}

double InkSplash::coveringRadius(Size size, Offset position)
{
    // Takes the farther edge on each axis. In a box 100 by 40 pressed at (30, 10) these are 70 and
    // 30, giving a radius of about 76.2.
    const double dx = std::max(position.dx, size.width - position.dx);
    const double dy = std::max(position.dy, size.height - position.dy);
    return std::hypot(dx, dy);
}

void InkSplash::paintFeature(Canvas& canvas, Size boxSize) const
{
    const double share = m_alpha->value();
    const double r = radius();
    if (m_done || !(share > 0) || !(r > 0) || m_options.color.alpha() == 0)
        return;
    const Color color = m_options.color.withOpacity(m_options.color.opacity() * share);
    if (m_options.clip) {
        canvas.save();
        // paint() has already moved the canvas to the control's box, so the outline needs no
        // offset.
        canvas.clipPath(m_options.clip->path(boxSize));
        canvas.drawCircle(m_options.position, r, Paint::fill(color));
        canvas.restore();
        return;
    }
    canvas.drawCircle(m_options.position, r, Paint::fill(color));
}

// InkDecoration

InkDecoration::InkDecoration(InkControllerPtr controller, ReferenceBox referenceBox)
    : InkFeature(std::move(controller), std::move(referenceBox))
{}

void InkDecoration::setDecoration(DecorationPtr decoration, TextDirection direction)
{
    // An equal decoration in the same direction returns early, so a plain rebuild does not repaint
    // the Material.
    if (sameDecoration(decoration, m_decoration) && direction == m_direction)
        return;
    m_decoration = std::move(decoration);
    m_direction = direction;
    markNeedsPaint();
}

void InkDecoration::paintFeature(Canvas& canvas, Size boxSize) const
{
    if (m_decoration)
        m_decoration->paint(canvas, Rect::fromOffsetAndSize({}, boxSize), m_direction);
}

} // namespace tk
