/*
 * Draws a ring of rounded spokes whose brightness runs round the circle to show activity. The
 * state owns a repeating controller that follow() starts or stops to match the `animating`
 * property. build() resolves radius and colour, then hands them to a builder that reads the
 * controller's value and paints through paintSpokes(). That asks spokeOpacity() how bright each
 * spoke is, so the spokes stay in place and only their opacity changes.
 */
#include "toolkit/cupertino/cupertino_activity_indicator.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/cupertino/cupertino_control.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/semantics.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tk {

namespace {

// NaN, infinite and negative radii fall back to the default; zero is kept.
double sanitizedRadius(double radius)
{
    return std::isfinite(radius) && radius >= 0 ? radius : ios::kActivityIndicatorRadius;
}

// `turn` is in whole turns, not radians.
void paintSpokes(Canvas& canvas, Size size, double radius, Color color, double turn)
{
    const Offset centre{size.width / 2, size.height / 2};
    const double width = radius / 5;
    const double inner = radius / 2;
    for (int spoke = 0; spoke < ios::kActivityIndicatorSpokes; ++spoke) {
        const double angle = 2 * std::numbers::pi * spoke / ios::kActivityIndicatorSpokes;
        // Canvas y grows downwards, so the minus sign puts spoke 0 at the top and later ones
        // follow clockwise.
        const Offset along{std::sin(angle), -std::cos(angle)};
        QPainterPath path;
        // Round caps add half the width at each end, so the line is shortened by that much. For a
        // radius of 10 the width is 2 and the line runs from 6 to 9, painting from 5 to 10.
        const Offset from = centre + along * (inner + width / 2);
        const Offset to = centre + along * (radius - width / 2);
        path.moveTo(from.dx, from.dy);
        path.lineTo(to.dx, to.dy);
        Paint paint =
            Paint::stroke(color.withOpacity(color.opacity() *
                                            CupertinoActivityIndicator::spokeOpacity(spoke, turn)),
                          width);
        paint.strokeCap = StrokeCap::round;
        canvas.drawPath(path, paint);
    }
}

class CupertinoActivityIndicatorState final : public AnimatedState<CupertinoActivityIndicator> {
public:
    void initState() override
    {
        m_turn = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = ios::kActivityIndicatorPeriod});
        // Must come after the controller is created, since follow() uses it.
        follow();
    }
    void didUpdateView(const View&) override { follow(); }
    void dispose() override { m_turn->stop(); }

    ViewPtr build(BuildContext& context) override
    {
        const CupertinoActivityIndicator::Props& p = view().props();
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        const double radius = sanitizedRadius(p.radius);
        const Color color = p.color.value_or(theme.resolveColor(ios::kActivityIndicatorColor));
        // The builder holds its own shared reference to the controller and doesn't capture `this`.
        const AnimationControllerPtr turn = m_turn;
        SemanticsProperties semantics;
        semantics.label = QStringLiteral("Activity indicator");
        return make<Semantics>(
            {.properties = semantics,
             .child = make<AnimatedBuilder>(
                 {.animation = m_turn,
                  .builder = [turn, radius, color](BuildContext&, const ViewPtr&) {
                      // Read inside the builder; a value taken in build() would stay frozen until
                      // the next build.
                      const double t = turn->value();
                      return cupertinoPaintBox(
                          {.size = Size::square(2 * radius),
                           .paint = [radius, color, t](Canvas& canvas, Size size) {
                               paintSpokes(canvas, size, radius, color, t);
                           }});
                  }})});
    }

private:
    void follow()
    {
        if (view().props().animating) {
            // follow() runs on each view update, so a controller already running is left alone and
            // a change of colour, say, doesn't call repeat() again.
            if (!m_turn->isAnimating())
                m_turn->repeat();
        } else {
            m_turn->stop();
        }
    }

    AnimationControllerPtr m_turn;
};

} // namespace

double CupertinoActivityIndicator::spokeOpacity(int spoke, double turn)
{
    const int count = ios::kActivityIndicatorSpokes;
    // Keeps the fractional part, so -0.25 becomes 0.75; a non-finite turn counts as 0.
    const double t = std::isfinite(turn) ? turn - std::floor(turn) : 0;
    // The remainder matters when a tiny negative turn rounds to t = 1, which would otherwise name
    // a spoke past the last.
    const int leading = int(std::floor(t * count)) % count;
    // How many spokes this one trails the leading spoke by.
    const int behind = ((leading - spoke) % count + count) % count;
    const double min = ios::kActivityIndicatorMinOpacity;
    // Falls evenly from 1 at the leading spoke to the minimum at the one furthest behind; the
    // count must be above 1.
    return 1.0 - (1.0 - min) * behind / (count - 1);
}

std::unique_ptr<StateBase> CupertinoActivityIndicator::createState() const
{
    return std::make_unique<CupertinoActivityIndicatorState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoActivityIndicator)
