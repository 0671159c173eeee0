/*
 * Runs a tile that opens and closes its children with a single animation controller moving between
 * 0 and 1. A tap flips the expanded flag at once and sends the controller towards the matching
 * end; each tick rebuilds the header, colours, arrow and body from its current value. The body is
 * left out only when the flag is off and the controller has come to rest at 0, which is why the
 * end of the closing animation triggers one more rebuild.
 */
#include "toolkit/material/expansion_tile.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/animation/lerp.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/transitions.h"

namespace tk {

namespace {

// m_expanded is the end the tile is heading for, and the controller's value is how far it has got;
// the two disagree while an animation runs.
class ExpansionTileState final : public AnimatedState<ExpansionTile> {
public:
    void initState() override
    {
        // Read only here, so a later change of initiallyExpanded does not move a tile that already
        // exists.
        m_expanded = view().props().initiallyExpanded;
        m_controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.duration = m3::kExpansionTileDuration});
        // Starts the tile at rest in its initial position. The status listener is added further
        // down, so this jump cannot cause a rebuild through it.
        m_controller->setValue(m_expanded ? 1.0 : 0.0);
        m_heightFactor = std::make_shared<CurvedAnimation>(m_controller, curveRef(Curves::easeIn));
        m_turns = std::make_shared<CurvedAnimation>(m_controller, curveRef(Curves::easeIn));
        // Collapsed children leave the tree once the animation has closed them.
        m_status = m_controller->addStatusListener([this](AnimationStatus status) {
            // The rebuild lets expandedBody() see the dismissed status and return null for
            // children that are not kept.
            if (status == AnimationStatus::dismissed && mounted())
                setState();
        });
    }

    ViewPtr build(BuildContext&) override
    {
        return make<AnimatedBuilder>(
            {.animation = m_controller,
             .builder = [this](BuildContext& context, const ViewPtr&) { return frame(context); }});
    }

private:
    void toggle()
    {
        // A tap during an animation only changes the direction; nothing here sets the value back
        // to an end first.
        m_expanded = !m_expanded;
        if (m_expanded)
            m_controller->forward();
        else
            m_controller->reverse();
        setState();
        // Reported last, when the flag and the controller already agree on the new direction.
        if (const auto& changed = view().props().onExpansionChanged)
            changed(m_expanded);
    }

    ViewPtr frame(BuildContext& context)
    {
        const ExpansionTile::Props& p = view().props();
        const ColorScheme& scheme = Theme::of(context).colorScheme;
        // The colours follow this raw value and so change evenly, while the arrow and the height
        // use the eased animations.
        const double t = m_controller->value();
        const Color textColor = lerp(p.collapsedTextColor.value_or(scheme.onSurface),
                                     p.textColor.value_or(scheme.onSurface), t);
        const Color iconColor = lerp(p.collapsedIconColor.value_or(scheme.onSurfaceVariant),
                                     p.iconColor.value_or(scheme.primary), t);
        const Color background = lerp(p.collapsedBackgroundColor.value_or(Color::transparent()),
                                      p.backgroundColor.value_or(Color::transparent()), t);

        ViewPtr trailing = p.trailing;
        if (!trailing) {
            // frame() runs again on every tick, so a stopped animation holding this frame's angle
            // is enough to turn the arrow.
            trailing = make<RotationTransition>(
                {.turns = std::make_shared<AlwaysStoppedAnimation>(m_turns->value() *
                                                                   m3::kExpansionTileArrowTurns),
                 .child = make<Icon>({.icon = IconData::material(QStringLiteral("expand_more")),
                                      .size = m3::kListTileIconSize})});
        }
        ViewPtr header = make<ListTile>({.leading = p.leading,
                                         .title = p.title,
                                         .subtitle = p.subtitle,
                                         .trailing = std::move(trailing),
                                         .dense = p.dense,
                                         .visualDensity = p.visualDensity,
                                         .contentPadding = p.tilePadding,
                                         .onTap = [this] { toggle(); },
                                         .iconColor = iconColor,
                                         .textColor = textColor});

        std::vector<ViewPtr> column{std::move(header)};
        if (ViewPtr body = expandedBody(p))
            column.push_back(std::move(body));
        ViewPtr content =
            make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(column)});
        // The shape is not interpolated: it switches as soon as the flag flips, at the start of
        // the animation.
        const auto& shape = m_expanded ? p.shape : p.collapsedShape;
        // With neither a shape nor a visible background there is nothing to paint, so the extra
        // box is left out.
        if (shape || background.alpha() != 0) {
            content = make<DecoratedBox>(
                {.decoration = shape ? ShapeDecoration::make({.color = background, .shape = shape})
                                     : BoxDecoration::make({.color = background}),
                 .child = std::move(content)});
        }
        // The clip follows the shape's outline, so clipBehavior has no effect without a shape.
        if (p.clipBehavior != Clip::none && shape)
            content = make<ClipPath>(
                {.shape = shape, .clipBehavior = p.clipBehavior, .child = std::move(content)});
        return content;
    }

    // The children under the tile, as tall as the animation has opened them; null once closed
    // unless their state is kept.
    ViewPtr expandedBody(const ExpansionTile::Props& p)
    {
        // Both tests are needed. Just after a tap on a closed tile the value is still 0 but the
        // flag is on, so the children are built; while closing, the flag is off but the status is
        // not yet dismissed, so they stay.
        const bool closed = !m_expanded && m_controller->status() == AnimationStatus::dismissed;
        if (closed && !p.maintainState)
            return nullptr;
        ViewPtr children =
            make<Column>({.crossAxisAlignment =
                              p.expandedCrossAxisAlignment.value_or(CrossAxisAlignment::center),
                          .children = p.children});
        if (p.childrenPadding)
            children = make<Padding>({.padding = *p.childrenPadding, .child = std::move(children)});
        // This Align places the children within the body; the one below only scales the height.
        children = make<Align>({.alignment = p.expandedAlignment.value_or(Alignment::center()),
                                .child = std::move(children)});
        // At a factor of 0.25, children 200 high take up 50. The clip cuts off the rest, which
        // would otherwise paint over what follows the tile, and the centre alignment reveals them
        // from their middle.
        ViewPtr body =
            make<ClipRect>({.child = make<Align>({.alignment = Alignment::center(),
                                                  .heightFactor = m_heightFactor->value(),
                                                  .child = std::move(children)})});
        if (closed) {
            body = make<Offstage>(
                {.offstage = true,
                 .child = make<TickerMode>({.enabled = false, .child = std::move(body)})});
        }
        return body;
    }

    AnimationControllerPtr m_controller;
    AnimationPtr m_heightFactor;
    AnimationPtr m_turns;
    // Its callback captures this state. Being declared after the controller, it is destroyed
    // before it.
    quorl::Subscription m_status;
    bool m_expanded = false;
};

} // namespace

std::unique_ptr<StateBase> ExpansionTile::createState() const
{
    return std::make_unique<ExpansionTileState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ExpansionTile)
