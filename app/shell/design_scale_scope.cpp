/*
 * Lays a child out at a design width and fits the result into the room the scope is given. The
 * scale is known at layout time, so the work happens in a LayoutBuilder callback, which also
 * records the scale in a slot of the engine context for currentDesignScale to read.
 */
#include "shell/design_scale_scope.h"

#include "engine/engine_context.h"

#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"

#include <cmath>

namespace quorl {

namespace {

// A type of its own, because slots of the engine context are looked up by type.
struct DesignScaleRecord {
    std::optional<double> scale;
};

std::optional<double>& recordedScale()
{
    return EngineContext::require().slot<DesignScaleRecord>().scale;
}

tk::EdgeInsets divided(const tk::EdgeInsets& insets, double by)
{
    return tk::EdgeInsets::only(insets.left / by, insets.top / by, insets.right / by,
                                insets.bottom / by);
}

} // namespace

tk::MediaQueryData scaleViewMediaQueryData(const tk::MediaQueryData& metrics, double scale)
{
    // Written as a negated comparison so that NaN is refused as well as zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale))
        return metrics;
    tk::MediaQueryData scaled = metrics;
    // At scale 0.5 a 720 by 450 window reads as 1440 by 900, a device pixel ratio of 2 becomes 1
    // and an inset of 20 becomes 40.
    scaled.size = {metrics.size.width / scale, metrics.size.height / scale};
    scaled.devicePixelRatio = metrics.devicePixelRatio * scale;
    scaled.viewInsets = divided(metrics.viewInsets, scale);
    scaled.viewPadding = divided(metrics.viewPadding, scale);
    scaled.padding = divided(metrics.padding, scale);
    return scaled;
}

std::optional<double> currentDesignScale()
{
    return recordedScale();
}

void resetAllViewScaling()
{
    recordedScale().reset();
}

tk::ViewPtr DesignScaleScope::build(tk::BuildContext&) const
{
    const std::optional<double> design = m_props.designWidth;
    if (!design || !(*design > 0) || !std::isfinite(*design)) {
        // Clears what an earlier build with a design width recorded, so no stale scale is
        // reported.
        recordedScale().reset();
        return m_props.child;
    }
    // The callback captures copies, since it runs during layout, after build has returned, and
    // must not depend on this view object.
    const double designWidth = *design;
    tk::ViewPtr child = m_props.child;
    return tk::make<tk::LayoutBuilder>(
        {.builder = [designWidth, child](tk::BuildContext& context,
                                         const tk::BoxConstraints& constraints) -> tk::ViewPtr {
            const double width = constraints.maxWidth;
            const double height = constraints.maxHeight;
            // Unbounded room has no width to scale to, and a zero width would make the height
            // division below meaningless, so the child is laid out unscaled.
            if (!std::isfinite(width) || !std::isfinite(height) || width <= 0)
                return child;
            const double scale = width / designWidth;
            // Dividing the height by the same scale keeps the proportions of the room: 720 by 450
            // for a design width of 1440 gives 1440 by 900.
            const tk::Size designSize{designWidth, height / scale};
            recordedScale() = scale;
            const tk::MediaQueryData* outer = tk::MediaQuery::maybeOf(context);
            tk::MediaQueryData data =
                scaleViewMediaQueryData(outer ? *outer : tk::MediaQueryData{}, scale);
            // Laid out in exactly the room the scope is given, wherever it sits in the window.
            data.size = designSize;
            // Filling does not distort, because the box has the same proportions as the room and
            // both axes scale alike.
            return tk::make<tk::FittedBox>(
                {.fit = tk::BoxFit::fill,
                 .alignment = tk::Alignment::topLeft(),
                 .child = tk::make<tk::SizedBox>(
                     {.width = designSize.width,
                      .height = designSize.height,
                      .child = tk::make<tk::MediaQuery>({.data = data, .child = child})})});
        }});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::DesignScaleScope)
