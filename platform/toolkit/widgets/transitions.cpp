/*
 * Rebuilds a small piece of the view tree whenever an animation reports a change. Each transition
 * wraps its child in an AnimatedBuilder whose builder reads the animation's current value and
 * makes one effect view. AnimatedBuilderState does the listening and calls that builder with the
 * same child every time, so a tick creates a new effect view but no new child.
 * FractionalTranslation, used by the slide, is tied to its render object at the end.
 */
#include "toolkit/widgets/transitions.h"

#include "toolkit/animation/lerp.h"
#include "toolkit/rendering/fractional_translation_box.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/paint_effect_views.h"

#include <numbers>

namespace tk {

namespace {

class AnimatedBuilderState final : public State<AnimatedBuilder> {
public:
    void initState() override { listen(); }
    // Only a different animation needs a new subscription; a new builder or child is picked up by
    // build, which reads the current view.
    void didUpdateView(const View& oldView) override
    {
        if (static_cast<const AnimatedBuilder&>(oldView).props().animation !=
            view().props().animation)
            listen();
    }
    // The listener captures this and calls setState, so it must be gone before the state is.
    void dispose() override { m_subscription.cancel(); }
    ViewPtr build(BuildContext& context) override
    {
        const auto& p = view().props();
        return p.builder ? p.builder(context, p.child) : p.child;
    }

private:
    // A null animation leaves an empty subscription, and the builder then runs only on ordinary
    // rebuilds.
    void listen()
    {
        const AnimationPtr& animation = view().props().animation;
        m_subscription =
            animation ? animation->addListener([this] { setState(); }) : quorl::Subscription();
    }

    quorl::Subscription m_subscription;
};

// The fallback is what a transition shows without an animation: full opacity, natural size, no
// rotation, or the end of a slide.
double valueOf(const AnimationPtr& animation, double fallback)
{
    return animation ? animation->value() : fallback;
}

} // namespace

std::unique_ptr<StateBase> AnimatedBuilder::createState() const
{
    return std::make_unique<AnimatedBuilderState>();
}

ViewPtr FadeTransition::build(BuildContext&) const
{
    // Copied so that the builder keeps the animation alive itself and does not refer back to this
    // view.
    const AnimationPtr opacity = m_props.opacity;
    return make<AnimatedBuilder>({.animation = opacity,
                                  .builder =
                                      [opacity](BuildContext&, const ViewPtr& child) {
                                          return make<Opacity>(
                                              {.opacity = valueOf(opacity, 1.0), .child = child});
                                      },
                                  .child = m_props.child});
}

ViewPtr ScaleTransition::build(BuildContext&) const
{
    const AnimationPtr scale = m_props.scale;
    const Alignment alignment = m_props.alignment;
    return make<AnimatedBuilder>({.animation = scale,
                                  .builder =
                                      [scale, alignment](BuildContext&, const ViewPtr& child) {
                                          // One factor serves both x and y, so proportions are
                                          // kept: 0.5 halves width and height about the alignment
                                          // point.
                                          const double s = valueOf(scale, 1.0);
                                          return make<Transform>(
                                              {.transform = Matrix4::diagonal3(s, s, 1.0),
                                               .alignment = AlignmentGeometry(alignment),
                                               .child = child});
                                      },
                                  .child = m_props.child});
}

ViewPtr RotationTransition::build(BuildContext&) const
{
    const AnimationPtr turns = m_props.turns;
    const Alignment alignment = m_props.alignment;
    return make<AnimatedBuilder>(
        {.animation = turns,
         .builder =
             [turns, alignment](BuildContext&, const ViewPtr& child) {
                 // One turn is 2 * pi radians, so a value of 0.25 gives about 1.571, a quarter
                 // turn.
                 const double radians = valueOf(turns, 0.0) * 2.0 * std::numbers::pi;
                 return make<Transform>({.transform = Matrix4::rotationZ(radians),
                                         .alignment = AlignmentGeometry(alignment),
                                         .child = child});
             },
         .child = m_props.child});
}

ViewPtr SlideTransition::build(BuildContext&) const
{
    const Props p = m_props;
    return make<AnimatedBuilder>(
        {.animation = p.position,
         .builder =
             [p](BuildContext&, const ViewPtr& child) {
                 // The offsets are fractions of the child's size. From (-1, 0) to (0, 0), a
                 // position of 0.25 gives (-0.75, 0), three quarters of the child's width to the
                 // left.
                 return make<FractionalTranslation>(
                     {.translation = lerp(p.begin, p.end, valueOf(p.position, 1.0)),
                      .transformHitTests = p.transformHitTests,
                      .child = child});
             },
         .child = m_props.child});
}

std::unique_ptr<RenderObject> FractionalTranslation::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderFractionalTranslation>(*this, context);
}

// An existing render object learns of new properties only through these setters, so a property
// added to the view needs its own call here or a rebuild would keep the old value.
void FractionalTranslation::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& box = renderObjectAs<RenderFractionalTranslation>(object);
    box.setTranslation(m_props.translation);
    box.setTransformHitTests(m_props.transformHitTests);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::AnimatedBuilder)
TK_DEFINE_VIEW_FACTORY(tk::FadeTransition)
TK_DEFINE_VIEW_FACTORY(tk::ScaleTransition)
TK_DEFINE_VIEW_FACTORY(tk::RotationTransition)
TK_DEFINE_VIEW_FACTORY(tk::SlideTransition)
TK_DEFINE_VIEW_FACTORY(tk::FractionalTranslation)
