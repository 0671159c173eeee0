/*
 * Builds an app bar that collapses inside a scroll view, together with the flexible space behind
 * its toolbar. The state works out a collapsed and an expanded extent, and two nested layout
 * builders hand the scroll state and the height really given down to an AppBar.
 * FlexibleSpaceBarSettings carries those extents on to FlexibleSpaceBar, which turns them into a
 * collapse progress from 0 to 1 that drives title scale, background offset and fading. Separately,
 * the state listens to the enclosing scroll position, and once scrolling stops it may animate the
 * header's hidden extent. That path reaches the render object through a global key, not through
 * build().
 */
#include "toolkit/material/sliver_app_bar.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/app_bar.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/rendering/sliver_headers.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/preferred_size.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/sliver_layout_builder.h"
#include "toolkit/widgets/sliver_views.h"
#include "toolkit/widgets/stack_views.h"

#include <algorithm>
#include <cmath>

namespace tk {

// Compares the numbers and the flag that dependants lay out from, by exact equality, so the
// smallest change of extent notifies them. The child is left out because it is not data that
// dependants read.
bool FlexibleSpaceBarSettings::updateShouldNotify(const InheritedView& old) const
{
    const Props& o = static_cast<const FlexibleSpaceBarSettings&>(old).m_props;
    return o.toolbarOpacity != m_props.toolbarOpacity || o.minExtent != m_props.minExtent ||
           o.maxExtent != m_props.maxExtent || o.currentExtent != m_props.currentExtent ||
           o.isScrolledUnder != m_props.isScrolledUnder;
}

namespace {

// ---- SliverAppBar ---------------------------------------------------------------------------

class SliverAppBarState final : public TickerProviderState {
public:
    void initState() override
    {
        // The controller only runs from 0 to 1; snapTick() maps that progress onto the extents
        // chosen by startSnap().
        m_snap = std::make_unique<AnimationController>(
            *this, AnimationController::Options{.duration = m3::kSliverAppBarSnapDuration});
        m_snapTick = m_snap->addListener([this] { snapTick(); });
    }

    // Follows the nearest Scrollable. An unchanged position keeps its subscription; a new one
    // replaces it, and without a Scrollable the position stays null and no snap ever starts.
    void didChangeDependencies() override
    {
        TickerProviderState::didChangeDependencies();
        auto* scrollable = context().findAncestorState<ScrollableState>();
        ScrollPosition* position = scrollable ? &scrollable->position() : nullptr;
        if (position == m_position)
            return;
        m_position = position;
        // Drops the old position's listener first, so nothing stays subscribed when the new
        // position is null.
        m_scrolling = {};
        if (position)
            m_scrolling =
                position->isScrollingNotifier().addListener([this] { scrollingChanged(); });
    }

    void dispose() override
    {
        // Both listeners go before the controller, because scrollingChanged() and snapTick()
        // dereference m_snap.
        m_scrolling = {};
        m_snapTick = {};
        m_snap.reset();
    }

    ViewPtr build(BuildContext& context) override
    {
        // A bar that is not primary adds no top padding, and a bottom without a preferred size
        // counts as height 0.
        const SliverAppBar::Props& p = props();
        const double topPadding = p.primary ? MediaQuery::paddingOf(context).top : 0;
        const double bottomHeight =
            p.bottom ? preferredSizeOf(p.bottom).value_or(Size{}).height : 0;
        // A negative, infinite or NaN height falls back to the standard toolbar height, so the
        // sums below stay usable.
        const double toolbarHeight = std::isfinite(p.toolbarHeight) && p.toolbarHeight >= 0
                                         ? p.toolbarHeight
                                         : m3::kToolbarHeight;
        // A collapsedHeight below the toolbar's height is raised to it. For example, toolbar 56,
        // bottom 48 and top padding 24 give 128; the floating, pinned case below lowers that to
        // 72.
        double minExtent = std::max(p.collapsedHeight.value_or(toolbarHeight), toolbarHeight) +
                           bottomHeight + topPadding;
        // A floating, pinned bar with a bottom keeps only the bottom (its tabs) in view.
        if (p.floating && p.pinned && p.bottom)
            minExtent = bottomHeight + topPadding;
        // expandedHeight does not include the top padding, which is added in the next step. An
        // infinite or NaN value is treated as not set.
        const double expanded = p.expandedHeight && std::isfinite(*p.expandedHeight)
                                    ? *p.expandedHeight
                                    : toolbarHeight + bottomHeight;
        // Never below minExtent, so the collapse range cannot be negative. An expandedHeight of
        // 200 with padding 24 gives 224; one of 50 with a minExtent of 128 gives 128.
        const double maxExtent = std::max(topPadding + expanded, minExtent);

        // Two builders are needed: the outer one sees the sliver constraints (overlap and scroll
        // offset), the inner one the box height the header hands its child at this offset.
        return make<SliverLayoutBuilder>(
            {.builder = [this, minExtent, maxExtent, topPadding, bottomHeight,
                         toolbarHeight](BuildContext&, const SliverConstraints& c) -> ViewPtr {
                // Read again through the state, since this callback runs at layout, after the
                // reference in build() has gone out of scope.
                const SliverAppBar::Props& p = props();
                // A pinned bar counts as scrolled under only once it has fully collapsed: with
                // extents 224 and 128, past a scroll offset of 96.
                const bool scrolledUnder = p.forceElevated || c.overlap > 0 ||
                                           (p.pinned && c.scrollOffset > maxExtent - minExtent);
                return make<SliverPersistentHeader>(
                    {.key = m_headerKey,
                     .minExtent = minExtent,
                     .maxExtent = maxExtent,
                     .pinned = p.pinned,
                     .floating = p.floating,
                     .child = make<LayoutBuilder>(
                         {.builder = [this, minExtent, maxExtent, topPadding, bottomHeight,
                                      toolbarHeight,
                                      scrolledUnder](BuildContext&, const BoxConstraints& box) {
                             return bar(box.maxHeight, minExtent, maxExtent, topPadding,
                                        bottomHeight, toolbarHeight, scrolledUnder);
                         }})});
            }});
    }

private:
    const SliverAppBar::Props& props() const
    {
        return static_cast<const SliverAppBar&>(viewBase()).props();
    }

    // Makes the AppBar for one height. `current` is the height the header gives now, while the two
    // extents are the limits it moves between.
    ViewPtr bar(double current, double minExtent, double maxExtent, double topPadding,
                double bottomHeight, double toolbarHeight, bool scrolledUnder) const
    {
        const SliverAppBar::Props& p = props();
        // A bar that scrolls away fades its toolbar while the toolbar leaves.
        double toolbarOpacity = 1;
        // The toolbar's share still in view sets the opacity: current 100, top padding 24, bottom
        // 48 and toolbar 56 give (100 - 72) / 56 = 0.5. The height check avoids dividing by zero.
        if (!p.pinned && toolbarHeight > 0)
            toolbarOpacity = safeClamp((current - topPadding - bottomHeight) / toolbarHeight, 0, 1);
        ViewPtr flexible;
        // The wrapper is how FlexibleSpaceBar::build() learns the extents; without a flexible
        // space it is not made and AppBar gets null.
        if (p.flexibleSpace)
            flexible = make<FlexibleSpaceBarSettings>({.toolbarOpacity = toolbarOpacity,
                                                       .minExtent = minExtent,
                                                       .maxExtent = maxExtent,
                                                       .currentExtent = current,
                                                       .isScrolledUnder = scrolledUnder,
                                                       .child = p.flexibleSpace});
        return make<AppBar>({.leading = p.leading,
                             .automaticallyImplyLeading = p.automaticallyImplyLeading,
                             .title = p.title,
                             .actions = p.actions,
                             .flexibleSpace = flexible,
                             .bottom = p.bottom,
                             .elevation = p.elevation,
                             .scrolledUnderElevation = p.scrolledUnderElevation,
                             .shadowColor = p.shadowColor,
                             .surfaceTintColor = p.surfaceTintColor,
                             .shape = p.shape,
                             .backgroundColor = p.backgroundColor,
                             .foregroundColor = p.foregroundColor,
                             .primary = p.primary,
                             .centerTitle = p.centerTitle,
                             .titleSpacing = p.titleSpacing,
                             .toolbarOpacity = toolbarOpacity,
                             .toolbarHeight = toolbarHeight,
                             .leadingWidth = p.leadingWidth,
                             .clipBehavior = p.clipBehavior,
                             .scrolledUnder = scrolledUnder});
    }

    // Looks the render object up on each call instead of keeping a pointer that a rebuild could
    // leave stale. Gives null when the key has no element or the object is of another type, so
    // callers must check.
    RenderSliverPersistentHeader* header() const
    {
        Element* element = currentElementOf(m_headerKey);
        return element ? dynamic_cast<RenderSliverPersistentHeader*>(element->findRenderObject())
                       : nullptr;
    }

    // When the user stops scrolling a snapping bar that is partly shown, it finishes showing
    // (more than half in view) or hiding.
    void scrollingChanged()
    {
        if (!m_position)
            return;
        // A new scroll stops a running snap, so the animation and the user do not both move the
        // bar. It stays hidden by whatever amount it had reached.
        if (m_position->isScrollingNotifier().value()) {
            m_snap->stop();
            return;
        }
        // Decided after the frame that lays the header out at the final scroll offset.
        if (props().floating && props().snap)
            postFrame([this] { startSnap(); });
    }

    // Runs a frame after the scroll stopped, so it checks everything again: the position may be
    // gone, a new scroll may have begun or the header may not be there.
    void startSnap()
    {
        RenderSliverPersistentHeader* h = header();
        if (!m_position || m_position->isScrollingNotifier().value() || !h || h->maxExtent() <= 0)
            return;
        const double hidden = h->floatingHiddenExtent();
        // Near the start of the content the bar hides by no more than the distance scrolled: with
        // maxExtent 128 and 100 pixels scrolled, the target is 100.
        const double hideTo = std::min(h->maxExtent(), m_position->pixels());
        // Already fully shown or fully hidden, so there is nothing to finish.
        if (hidden <= 0 || hidden >= hideTo)
            return;
        m_snapFrom = hidden;
        // With maxExtent 128, a bar hidden by 40 goes back to 0, and one hidden by 80 goes on to
        // hideTo. Exactly half, 64, hides.
        m_snapTo = hidden < h->maxExtent() / 2 ? 0 : hideTo;
        // Rewinds the controller, which an earlier snap left at 1. Both ends are stored before
        // this, because snapTick() reads them on every tick.
        m_snap->setValue(0);
        m_snap->animateTo(1, std::nullopt, curveRef(Curves::easeOut));
    }

    // Interpolates in a straight line between the stored ends; the easing is already in the
    // controller's value. From 40 to 0, a value of 0.25 gives 30.
    void snapTick()
    {
        if (RenderSliverPersistentHeader* h = header())
            h->setFloatingHiddenExtent(m_snapFrom + (m_snapTo - m_snapFrom) * m_snap->value());
    }

    // Made once per state, so it stays the same across rebuilds and header() keeps finding the
    // same sliver.
    KeyPtr m_headerKey = std::make_shared<GlobalKey>(QStringLiteral("sliver app bar"));
    // Belongs to the Scrollable, not to this state; null when there is none above.
    ScrollPosition* m_position = nullptr;
    quorl::Subscription m_scrolling;
    std::unique_ptr<AnimationController> m_snap;
    quorl::Subscription m_snapTick;
    // Hidden extents, in the header's own units, at the start and end of the current snap.
    double m_snapFrom = 0;
    double m_snapTo = 0;
};

} // namespace

std::unique_ptr<StateBase> SliverAppBar::createState() const
{
    return std::make_unique<SliverAppBarState>();
}

// ---- FlexibleSpaceBar -----------------------------------------------------------------------

ViewPtr FlexibleSpaceBar::build(BuildContext& context) const
{
    // May be null when used outside a SliverAppBar. Its props are copied into the callback below,
    // which runs at layout and so must not rely on this pointer.
    const FlexibleSpaceBarSettings* scope = context.dependOn<FlexibleSpaceBarSettings>();
    const ThemeData theme = Theme::of(context);
    const TextDirection direction = Directionality::of(context);
    const bool center =
        m_props.centerTitle.value_or(AppBar::centersTitleByDefault(/*actionCount=*/0));
    return make<LayoutBuilder>({.builder = [props = m_props,
                                            scope = scope ? std::optional(scope->props())
                                                          : std::nullopt,
                                            theme, direction,
                                            center](BuildContext&, const BoxConstraints& c) {
        // An unbounded height counts as 0. Without settings all three extents are equal, so delta
        // and t are 0 and the space is drawn expanded.
        const double current = c.hasBoundedHeight() ? c.maxHeight : 0;
        const double maxExtent = scope ? scope->maxExtent : current;
        const double minExtent = scope ? scope->minExtent : current;
        const double toolbarOpacity = scope ? scope->toolbarOpacity : 1;
        const double delta = maxExtent - minExtent;
        // 0 expanded, 1 collapsed.
        const double t = delta > 0 ? safeClamp((maxExtent - current) / delta, 0, 1) : 0;

        // Painted in order, so the background goes in first and the title lies over it.
        std::vector<ViewPtr> layers;
        if (props.background) {
            double top = 0;
            switch (props.collapseMode) {
            case CollapseMode::parallax:
                // Moves up by only a share of the collapse: at a share of 0.25, a delta of 96 and
                // t of 0.5 give -12.
                top = -delta * m3::kFlexibleSpaceParallaxShare * t;
                break;
            case CollapseMode::pin:
                // Keeps the background's bottom edge on the bar's: with maxExtent 224 and current
                // 176, top is -48 and 224 - 48 = 176. The minimum keeps top at 0 when the bar is
                // stretched.
                top = -(maxExtent - std::min(current, maxExtent));
                break;
            case CollapseMode::none:
                break;
            }
            // Keeps the full expanded height while the bar shrinks, so the image is cut off rather
            // than squeezed; it only grows when stretched with zoomBackground set.
            double height = maxExtent;
            const bool zoom = std::find(props.stretchModes.begin(), props.stretchModes.end(),
                                        StretchMode::zoomBackground) != props.stretchModes.end();
            if (zoom && current > maxExtent)
                height = current;
            // Fades out over the last toolbar's height of the collapse.
            const double fadeStart =
                delta > 0 ? std::max(0.0, 1.0 - m3::kToolbarHeight / delta) : 0.0;
            // With a toolbar of 56 and delta 112 the fade starts at t = 0.5, and t = 0.75 gives
            // opacity 0.5. When delta is 56 or less, the fade covers the whole collapse.
            const double opacity =
                t <= fadeStart ? 1.0 : 1.0 - safeClamp((t - fadeStart) / (1 - fadeStart), 0, 1);
            ViewPtr background = props.background;
            if (opacity < 1)
                background = make<Opacity>({.opacity = opacity, .child = background});
            layers.push_back(make<Positioned>(
                {.left = 0.0, .top = top, .right = 0.0, .height = height, .child = background}));
        }
        if (props.title) {
            double opacity = toolbarOpacity;
            const bool fadeTitle = std::find(props.stretchModes.begin(), props.stretchModes.end(),
                                             StretchMode::fadeTitle) != props.stretchModes.end();
            // Fades at twice the rate of the stretch: maxExtent 200 stretched to 250 gives 0.5,
            // and at 300 the title is gone.
            if (fadeTitle && current > maxExtent && maxExtent > 0)
                opacity *= safeClamp(1 - (current - maxExtent) / maxExtent * 2, 0, 1);
            const double expandedScale =
                props.expandedTitleScale.value_or(m3::kFlexibleSpaceExpandedTitleScale);
            // Goes from the expanded scale at t = 0 to exactly 1 at t = 1; 1.5 at the halfway
            // point gives 1.25.
            const double scale = expandedScale + (1 - expandedScale) * t;
            const EdgeInsetsDirectional padding = props.titlePadding.value_or(
                EdgeInsetsDirectional::only(center ? 0 : m3::kFlexibleSpaceTitleStart, 0, 0,
                                            m3::kFlexibleSpaceTitleBottom));
            // Used both to place the title and as the origin of its scaling, so the title shrinks
            // towards its own bottom edge or corner instead of drifting.
            const AlignmentGeometry alignment =
                center ? AlignmentGeometry(Alignment::bottomCenter())
                       : AlignmentGeometry(AlignmentDirectional::bottomStart());
            ViewPtr title =
                DefaultTextStyle::merge({.style = theme.textTheme.titleLarge.merge(
                                             TextStyle{.color = theme.colorScheme.onSurface}),
                                         .softWrap = false,
                                         .overflow = TextOverflow::ellipsis,
                                         .maxLines = 1,
                                         .child = props.title});
            title =
                make<Transform>({.transform = Matrix4::diagonal3(scale, scale),
                                 .alignment = alignment,
                                 .child = make<Align>({.alignment = alignment, .child = title})});
            if (opacity < 1)
                title = make<Opacity>({.opacity = std::max(0.0, opacity), .child = title});
            layers.push_back(Positioned::fill(
                make<Padding>({.padding = padding.resolve(direction), .child = title})));
        }
        // The clip is needed because the background can be taller than the collapsed bar and would
        // otherwise paint over the content below.
        return make<ClipRect>(
            {.child = make<Stack>({.fit = StackFit::expand, .children = std::move(layers)})});
    }});
}

} // namespace tk

// One line for each class that declares TK_VIEW_FACTORY in the header. They stand outside the
// namespace, hence the full names.
TK_DEFINE_VIEW_FACTORY(tk::SliverAppBar)
TK_DEFINE_VIEW_FACTORY(tk::FlexibleSpaceBarSettings)
TK_DEFINE_VIEW_FACTORY(tk::FlexibleSpaceBar)
