/*
 * Keeps a tab bar and a page view in step through one shared TabController. The controller holds
 * the selected index and an animation whose value is a position in index units, so 1.5 lies
 * halfway between the second and third tab. A tap on the bar animates the controller; the view
 * hears of it and scrolls its pages. A drag of the pages goes the other way: scroll notifications
 * set the controller's offset and index, and the bar moves its indicator. Flags in the controller
 * and the view keep one direction from answering the other.
 */
#include "toolkit/material/tabs.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/page_view.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace tk {

// ---- TabController --------------------------------------------------------------------------

TabController::TabController(TickerProvider& vsync, int length, int initialIndex,
                             std::optional<quorl::Duration> animationDuration)
    : m_length(std::max(0, length))
    , m_index(m_length > 0 ? std::max(0, std::min(initialIndex, m_length - 1)) : 0)
    , m_previousIndex(m_index)
    , m_duration(animationDuration.value_or(m3::kTabScrollDuration))
{
    // The animation's value runs over tab indexes, from 0 to length - 1. With three tabs and an
    // initial index of 7, the index becomes 2, the bounds 0 and 2 and the first value 2. With no
    // tabs, index and bounds are 0.
    m_animation = std::make_unique<AnimationController>(
        vsync, AnimationController::Options{.value = double(m_index),
                                            .duration = m_duration,
                                            .lowerBound = 0,
                                            .upperBound = double(std::max(0, m_length - 1))});
    // A move up ends as completed and a move down as dismissed, so both finish a change.
    m_statusSubscription = m_animation->addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::completed || status == AnimationStatus::dismissed)
            finishChange();
    });
}

TabController::~TabController()
{
    m_statusSubscription = {};
}

// Moves the position around the selected index while the pages are dragged: index 1 with an offset
// of 0.4 gives 1.4. The index stays put, and the controller's own listeners are not told. Offsets
// are ignored during a change, so they cannot disturb the running animation.
void TabController::setOffset(double offset)
{
    if (!std::isfinite(offset) || m_indexIsChanging)
        return;
    m_animation->setValue(m_index + safeClamp(offset, -1, 1));
}

void TabController::animateTo(int index, std::optional<quorl::Duration> duration)
{
    changeIndex(index, true, duration);
}

void TabController::setIndex(int index)
{
    changeIndex(index, false, std::nullopt);
}

// Common path for both ways of selecting. The index is clamped to the existing tabs, so with three
// tabs 9 selects 2. An animated change that runs to its end notifies twice, at the start and when
// it settles; an immediate one notifies once.
void TabController::changeIndex(int index, bool animate, std::optional<quorl::Duration> duration)
{
    if (m_length == 0)
        return;
    index = std::max(0, std::min(index, m_length - 1));
    if (index == m_index && !m_indexIsChanging) {
        // Settles a dragged position back onto the index.
        if (m_animation->value() != index)
            m_animation->setValue(index);
        return;
    }
    m_previousIndex = m_index;
    m_index = index;
    if (animate) {
        // Set before the notification, because listeners read it: TabBarViewState scrolls its
        // pages with an animation when it is true and jumps when it is false.
        m_indexIsChanging = true;
        notifyListeners();
        const CurvePtr curve = curveRef(Curves::ease);
        const quorl::Duration time = duration.value_or(m_duration);
        // A drag can have moved the position away from the old index, so the direction is taken
        // from the animation's value and not from the previous index.
        if (index >= m_animation->value())
            m_animation->animateTo(index, time, curve);
        else
            m_animation->animateBack(index, time, curve);
        // A zero duration has finished already.
        if (m_indexIsChanging && m_animation->value() == index && !m_animation->isAnimating())
            finishChange();
    } else {
        // Cleared before setValue, so a status event it causes finds no change to finish and the
        // change is notified once, below.
        m_indexIsChanging = false;
        m_animation->setValue(index);
        notifyListeners();
    }
}

// Reached from the status listener and from the check at the end of changeIndex. The flag lets the
// first of them through and stops the other, so a change is reported as finished once.
void TabController::finishChange()
{
    if (!m_indexIsChanging)
        return;
    m_indexIsChanging = false;
    notifyListeners();
}

// ---- DefaultTabController -------------------------------------------------------------------

namespace {

// Hands the controller down the tree. The pointer does not own it; DefaultTabControllerState does.
class TabControllerScope final : public InheritedView {
public:
    struct Props {
        TabController* controller = nullptr;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(TabControllerScope)
    explicit TabControllerScope(Props props)
        : InheritedView(nullptr, props.child)
        , m_controller(props.controller)
    {}
    TabController* controller() const { return m_controller; }
    bool updateShouldNotify(const InheritedView& old) const override
    {
        // Compares addresses, so dependents hear of a new controller but not of a changed index;
        // for that they subscribe to the controller.
        return static_cast<const TabControllerScope&>(old).m_controller != m_controller;
    }

private:
    TabController* m_controller;
};

class DefaultTabControllerState final : public AnimatedState<DefaultTabController> {
public:
    void initState() override { makeController(); }

    void didUpdateView(const View& old) override
    {
        const auto& before = static_cast<const DefaultTabController&>(old).props();
        const auto& now = view().props();
        // A new initialIndex or animationDuration alone has no effect here; it takes a new length
        // to replace the controller.
        if (before.length != now.length)
            makeController();
    }

    void dispose() override { m_controller.reset(); }

    ViewPtr build(BuildContext&) override
    {
        return make<TabControllerScope>(
            {.controller = m_controller.get(), .child = view().props().child});
    }

private:
    void makeController()
    {
        const DefaultTabController::Props& p = view().props();
        // A new length keeps the selection where it still exists.
        const int index = m_controller ? m_controller->index() : p.initialIndex;
        // The constructor clamps the carried index: with index 4 selected, a new length of 3
        // selects 2. The new controller exists before the old one is destroyed, so their addresses
        // differ and the scope notices the change.
        m_controller = std::make_unique<TabController>(*this, p.length, index, p.animationDuration);
    }

    std::unique_ptr<TabController> m_controller;
};

// The tabs a bar or view shows: the smaller of its own count and the controller's length,
// reported once when the two differ.
int tabsShownFor(int own, const TabController* controller, bool& reported, const char* owner)
{
    if (!controller)
        return 0;
    if (own != controller->length() && !reported) {
        reported = true;
        reportIssue(IssueKind::Layout,
                    QString::fromLatin1(owner) + u" has "_qs + QString::number(own) +
                        u" children but its tab controller's length is "_qs +
                        QString::number(controller->length()) + u"; the smaller count is shown"_qs);
    }
    // Not above the caller's own count, so callers may index their lists up to it. Three children
    // and a length of five give 3.
    return std::min(own, controller->length());
}

} // namespace

std::unique_ptr<StateBase> DefaultTabController::createState() const
{
    return std::make_unique<DefaultTabControllerState>();
}

TabController* DefaultTabController::maybeOf(BuildContext& context)
{
    // dependOn also registers the caller, so it is told when the scope gets another controller.
    // Without a scope above, the result is null.
    const auto* scope = context.dependOn<TabControllerScope>();
    return scope ? scope->controller() : nullptr;
}

// ---- Tab ------------------------------------------------------------------------------------

Size Tab::preferredSize() const
{
    // The taller height is for an icon with text; an icon with a child keeps the plain one. An
    // explicit height replaces either.
    const bool both = m_props.text && m_props.icon;
    return {kInfinity, m_props.height.value_or(both ? m3::kTextAndIconTabHeight : m3::kTabHeight)};
}

ViewPtr Tab::build(BuildContext&) const
{
    std::vector<ViewPtr> column;
    if (m_props.icon)
        column.push_back(m_props.icon);
    if (m_props.icon && (m_props.text || m_props.child))
        column.push_back(make<SizedBox>({.height = 10.0}));
    if (m_props.text)
        column.push_back(make<Text>({.data = *m_props.text,
                                     .softWrap = false,
                                     .overflow = TextOverflow::fade,
                                     .maxLines = 1}));
    else if (m_props.child)
        column.push_back(m_props.child);
    // The width factor of 1.0 makes the tab as wide as its content, which gives the strip a
    // natural width to measure.
    return make<SizedBox>(
        {.height = preferredSize().height,
         .child =
             make<Center>({.widthFactor = 1.0,
                           .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                                  .mainAxisSize = MainAxisSize::min,
                                                  .children = std::move(column)})})});
}

// ---- TabBar ---------------------------------------------------------------------------------

namespace {

// What the strip needs apart from its children. The defaulted comparison covers each field, so a
// new one takes part in setLook's tests without further work.
struct TabStripLook {
    bool scrollable = false;
    TabAlignment alignment = TabAlignment::fill;
    double startOffset = 0;
    TabBarIndicatorSize indicatorSize = TabBarIndicatorSize::label;
    double labelInset = 0; // the horizontal label padding, left out of a label-sized indicator
    Color indicatorColor{};
    double indicatorWeight = 2;
    Color dividerColor{};
    double dividerHeight = 1;
    double position = 0; // the controller's animation value
    friend bool operator==(const TabStripLook&, const TabStripLook&) = default;
};

// Lays the tabs out in a row (equal slots, or each at its own width when scrollable), paints
// the divider along the bottom and the indicator between the slots the position lies between.
class RenderTabStrip final : public ContainerRenderBox {
public:
    void setLook(const TabStripLook& look)
    {
        if (look == m_look)
            return;
        // Gives the new look the old position and compares: if they match, the position alone has
        // changed. That is the case while the indicator slides and needs a repaint; another change
        // may move the slots and needs a layout.
        const bool onlyPosition = [&] {
            TabStripLook other = look;
            other.position = m_look.position;
            return other == m_look;
        }();
        m_look = look;
        onlyPosition ? markNeedsPaint() : markNeedsLayout();
    }
    // The tab under `x` in the strip's coordinates, if any.
    std::optional<int> tabAt(double x) const
    {
        // A slot includes its left edge and not its right, so on a border shared by two slots the
        // right-hand tab is taken.
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (x >= m_slots[i].first && x < m_slots[i].second)
                return int(i);
        return std::nullopt;
    }
    std::optional<std::pair<double, double>> slot(int index) const
    {
        if (index < 0 || std::size_t(index) >= m_slots.size())
            return std::nullopt;
        return m_slots[std::size_t(index)];
    }
    // Blends the edges of the two tabs around the position, so the indicator slides and resizes
    // together. With slots 0 to 100, 100 to 180 and 180 to 300 and a position of 1.25, left is 100
    // + 80 * 0.25 = 120 and right is 180 + 120 * 0.25 = 210. The rectangle is in the strip's own
    // coordinates.
    std::optional<Rect> indicatorRect() const
    {
        if (m_slots.empty())
            return std::nullopt;
        const double position = safeClamp(m_look.position, 0, double(m_slots.size() - 1));
        const auto from = std::size_t(std::floor(position));
        // On the last tab both indexes are the same and t is 0, so nothing past the end is read.
        const auto to = std::min(from + 1, m_slots.size() - 1);
        const double t = position - double(from);
        const auto edges = [&](std::size_t i) {
            return m_look.indicatorSize == TabBarIndicatorSize::tab ? m_slots[i] : m_labels[i];
        };
        const double left = edges(from).first + (edges(to).first - edges(from).first) * t;
        const double right = edges(from).second + (edges(to).second - edges(from).second) * t;
        const double bottom = size().height;
        return Rect{left, bottom - m_look.indicatorWeight, right, bottom};
    }
    QString typeName() const override { return QStringLiteral("RenderTabStrip"); }

    void paint(PaintingContext& context, Offset offset) override
    {
        ContainerRenderBox::paint(context, offset);
        Canvas& canvas = context.canvas();
        if (m_look.dividerHeight > 0 && m_look.dividerColor.alpha() > 0) {
            const double bottom = offset.dy + size().height;
            canvas.drawRect(
                Rect{offset.dx, bottom - m_look.dividerHeight, offset.dx + size().width, bottom},
                Paint::fill(m_look.dividerColor));
        }
        if (const std::optional<Rect> r = indicatorRect()) {
            const double radius = m_look.indicatorWeight;
            canvas.drawRRect(RRect::fromRectAndCorners(r->shift(offset), Radius::circular(radius),
                                                       Radius::circular(radius), {}, {}),
                             Paint::fill(m_look.indicatorColor));
        }
    }

protected:
    // Works in two passes. The first lays out each tab, notes its slot and finds the tallest
    // height; the second can then centre the tabs in that height and record the label edges. Slots
    // and labels stay parallel to the children, which indicatorRect relies on.
    void performLayout() override
    {
        const BoxConstraints& c = constraints();
        const auto& tabs = children();
        const double weight = std::max(0.0, m_look.indicatorWeight);
        double height = 0;
        std::vector<double> widths;
        widths.reserve(tabs.size());
        for (RenderBox* tab : tabs) {
            const double own = tab->maxIntrinsicWidth(kInfinity);
            widths.push_back(m_look.scrollable ? std::max(own, 0.0) : own);
        }
        double total = 0;
        for (double w : widths)
            total += w;
        // With unbounded width the natural total stands in, so fill still divides a finite number.
        const double available = c.hasBoundedWidth() ? c.maxWidth : total;
        const bool fill = !m_look.scrollable && m_look.alignment == TabAlignment::fill;
        // Equal slots: 300 across three tabs gives 100 each, whatever their natural widths. The
        // test for empty avoids a division by zero.
        if (fill && !tabs.empty()) {
            for (double& w : widths)
                w = available / double(tabs.size());
        }
        double x = 0;
        if (m_look.scrollable && m_look.alignment == TabAlignment::startOffset)
            x = m_look.startOffset;
        // total is still the sum of the natural widths here, even after fill has replaced them, so
        // the centring below must exclude fill. For tabs 300 wide in 400, the row starts at 50.
        const double contentWidth = x + total;
        if (m_look.alignment == TabAlignment::center && !fill && contentWidth < available)
            x = (available - total) / 2;
        m_slots.clear();
        m_labels.clear();
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            RenderBox* tab = tabs[i];
            tab->layout(BoxConstraints{0, widths[i], 0, c.maxHeight}, ParentUsesSize::Yes);
            height = std::max(height, tab->size().height);
            m_slots.emplace_back(x, x + widths[i]);
            x += widths[i];
        }
        // For a scrollable strip x already includes the start offset: from 50, tabs of 80 and 90
        // end at 220. A fixed strip takes the whole width when it is bounded.
        const double width =
            m_look.scrollable ? std::max(x, 0.0) : (c.hasBoundedWidth() ? c.maxWidth : x);
        // The indicator's weight is added below the tabs, so the indicator has a band of its own.
        setSize(c.constrain(Size{width, height + weight}));
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            RenderBox* tab = tabs[i];
            const double slotWidth = m_slots[i].second - m_slots[i].first;
            const double left = m_slots[i].first + (slotWidth - tab->size().width) / 2;
            setChildOffset(*tab, {left, (height - tab->size().height) / 2});
            // Held to half the tab's width so that the label's edges cannot cross. A tab 60 wide
            // in a slot from 0 to 100 starts at 20; an inset of 16 puts its label at 36 to 64.
            const double inset = std::min(m_look.labelInset, tab->size().width / 2);
            m_labels.emplace_back(left + inset, left + tab->size().width - inset);
        }
    }

    bool hitTestSelf(Offset) override { return true; }

private:
    TabStripLook m_look;
    std::vector<std::pair<double, double>> m_slots;
    std::vector<std::pair<double, double>> m_labels;
};

class TabStrip final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        TabStripLook look{};
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(TabStrip)
};

TK_DEFINE_VIEW_FACTORY(TabStrip)

std::unique_ptr<RenderObject> TabStrip::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderTabStrip>(*this, context);
}

void TabStrip::updateRenderObject(BuildContext&, RenderObject& renderObject) const
{
    renderObjectAs<RenderTabStrip>(renderObject).setLook(m_props.look);
}

// Follows a controller that it does not own and rebuilds on its changes. The selected index
// reaches the tabs as colours and styles, the position reaches the strip through TabStripLook, and
// a tap goes to the controller and comes back as a notification.
class TabBarStateImpl final : public TabBarState {
public:
    void didChangeDependencies() override { follow(); }
    void didUpdateView(const View&) override { follow(); }
    void dispose() override
    {
        // Both callbacks capture this, so they must be gone before the state is.
        m_controllerSubscription = {};
        m_animationSubscription = {};
    }

    std::optional<Rect> indicatorRect() const override
    {
        const RenderTabStrip* strip = this->strip();
        if (!strip)
            return std::nullopt;
        return strip->indicatorRect();
    }
    int tabCount() const override { return m_count; }
    TabController* controller() const override { return m_controller; }

    ViewPtr build(BuildContext& context) override
    {
        const TabBar::Props& p = props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        // Zero without a controller, so the loop below then builds no tabs.
        m_count = tabsShownFor(int(p.tabs.size()), m_controller, m_mismatchReported, "TabBar");
        const int selected = m_controller ? m_controller->index() : -1;
        const EdgeInsets labelPadding =
            p.labelPadding.value_or(EdgeInsets::symmetric(m3::kTabLabelPadding, 0));
        const Color selectedColor = p.labelColor.value_or(scheme.primary);
        const Color unselectedColor = p.unselectedLabelColor.value_or(scheme.onSurfaceVariant);
        const TextStyle baseStyle = p.labelStyle.value_or(theme.textTheme.titleSmall);

        std::vector<ViewPtr> tabs;
        tabs.reserve(std::size_t(m_count));
        for (int i = 0; i < m_count; ++i) {
            const bool isSelected = i == selected;
            const Color color = isSelected ? selectedColor : unselectedColor;
            TextStyle style = isSelected ? baseStyle : p.unselectedLabelStyle.value_or(baseStyle);
            style = style.merge(TextStyle{.color = color});
            // An absent tab becomes an empty box and keeps its slot; leaving it out would shift
            // the indexes of the tabs after it.
            ViewPtr tab = p.tabs[std::size_t(i)] ? p.tabs[std::size_t(i)] : SizedBox::shrink();
            const double height = preferredSizeOf(tab).value_or(Size{0, m3::kTabHeight}).height;
            // Each tab is a stop of the Tab order; Enter or Space selects it as a tap does.
            const Color overlay = isSelected ? selectedColor : scheme.onSurface;
            // The label padding lies inside the ink well, so the strip measures each tab with it
            // included. labelInset below takes it off again for a label-sized indicator.
            tabs.push_back(make<InkWell>(
                {.child = make<Padding>(
                     {.padding = labelPadding,
                      .child = make<ConstrainedBox>(
                          {.constraints = BoxConstraints{0, kInfinity, height, kInfinity},
                           .child =
                               IconTheme::merge(IconThemeData{.color = color},
                                                DefaultTextStyle::merge(
                                                    {.style = style,
                                                     .softWrap = false,
                                                     .child = make<Center>({.widthFactor = 1.0,
                                                                            .heightFactor = 1.0,
                                                                            .child = tab})}))})}),
                 .onTap = [this, i] { select(i); },
                 .focusColor = overlay.withOpacity(m3::kFocusStateOpacity),
                 .hoverColor = overlay.withOpacity(m3::kHoverStateOpacity),
                 .highlightColor = overlay.withOpacity(m3::kPressedStateOpacity)}));
        }
        const TabAlignment alignment = p.tabAlignment.value_or(
            p.isScrollable ? TabAlignment::startOffset : TabAlignment::fill);
        // A negative, infinite or NaN weight falls back to the default. TabBar::preferredSize
        // applies the same rule, and the two must agree for the bar to get the height it asks for.
        const double weight = std::isfinite(p.indicatorWeight) && p.indicatorWeight >= 0
                                  ? p.indicatorWeight
                                  : m3::kTabIndicatorWeight;
        const TabStripLook look{.scrollable = p.isScrollable,
                                .alignment = alignment,
                                .startOffset = m3::kScrollableTabStartOffset,
                                .indicatorSize = p.indicatorSize,
                                .labelInset = labelPadding.left,
                                .indicatorColor = p.indicatorColor.value_or(scheme.primary),
                                .indicatorWeight = weight,
                                .dividerColor = p.dividerColor.value_or(scheme.outlineVariant),
                                .dividerHeight = p.dividerHeight.value_or(m3::kTabDividerHeight),
                                .position = m_controller ? m_controller->animation().value() : 0};
        ViewPtr strip =
            make<TabStrip>({.key = m_stripKey, .look = look, .children = std::move(tabs)});
        // Wraps the strip directly, inside the padding, so the tap's local x is already in the
        // coordinates that tabAt expects.
        strip = make<MouseRegion>(
            {.cursor = MouseCursor::click,
             .child = make<GestureDetector>(
                 {.child = strip,
                  .behavior = HitTestBehavior::opaque,
                  .onTapUp = [this](const TapUpDetails& d) { tapped(d.localPosition.dx); }})});
        // Added inside the scroll view, so the padding scrolls with the tabs.
        if (p.padding)
            strip = make<Padding>({.padding = *p.padding, .child = strip});
        if (p.isScrollable) {
            // A horizontal scroll view fills the height it is offered; the bar keeps its own.
            const double height = static_cast<const TabBar&>(viewBase()).preferredSize().height +
                                  (p.padding ? p.padding->top + p.padding->bottom : 0);
            strip = make<SizedBox>(
                {.height = height,
                 .child = make<SingleChildScrollView>(
                     {.options = {.scrollDirection = Axis::horizontal, .controller = &m_scroll},
                      .child = strip})});
        }
        return strip;
    }

private:
    const TabBar::Props& props() const { return static_cast<const TabBar&>(viewBase()).props(); }

    RenderTabStrip* strip() const
    {
        // The key finds the strip's element; the result is null until the strip is in the tree, so
        // callers test it.
        Element* element = currentElementOf(m_stripKey);
        return element ? dynamic_cast<RenderTabStrip*>(element->findRenderObject()) : nullptr;
    }

    void follow()
    {
        // A controller in the props wins over the inherited one. maybeOf is called just when there
        // is none, so a bar with its own controller does not depend on the scope.
        TabController* controller =
            props().controller ? props().controller : DefaultTabController::maybeOf(context());
        if (controller == m_controller)
            return;
        m_controller = controller;
        m_controllerSubscription = {};
        m_animationSubscription = {};
        if (!controller)
            return;
        // Fires when the selection changes and when it settles. The scroll waits for the end of
        // the frame, when the rebuilt strip has been laid out and its slots are current.
        m_controllerSubscription = controller->addListener([this] {
            setState();
            if (props().isScrollable)
                postFrame([this] { scrollToSelected(); });
        });
        // The indicator moves with the position; the strip repaints without a rebuild of the
        // tabs when only the position changed.
        m_animationSubscription = controller->animation().addListener([this] { setState(); });
        if (props().isScrollable)
            postFrame([this] { scrollToSelected(true); });
    }

    // A tap on the strip outside a tab's own box (its share of a fixed bar's width).
    void tapped(double x)
    {
        const RenderTabStrip* strip = this->strip();
        if (!strip)
            return;
        if (const std::optional<int> index = strip->tabAt(x))
            select(*index);
    }

    void select(int index)
    {
        if (!m_controller)
            return;
        // The controller moves first, so onTap already sees the new index. A tap on the selected
        // tab calls onTap as well.
        m_controller->animateTo(index);
        if (const auto& onTap = props().onTap)
            guarded(u"TabBar onTap"_qs, [&] { onTap(index); });
    }

    // Brings the selected tab towards the middle of a scrollable bar.
    void scrollToSelected(bool jump = false)
    {
        const RenderTabStrip* strip = this->strip();
        ScrollPosition* position = m_scroll.position();
        if (!strip || !position || !m_controller || !position->hasContentDimensions())
            return;
        const auto slot = strip->slot(m_controller->index());
        if (!slot)
            return;
        // A slot from 300 to 400 has its centre at 350; in a viewport of 300 the target is 200.
        // With a maximum scroll extent of 150 the clamp gives 150, so tabs near the ends may stop
        // short of the middle.
        const double centre = (slot->first + slot->second) / 2;
        const double target = safeClamp(centre - position->viewportDimension() / 2,
                                        position->minScrollExtent(), position->maxScrollExtent());
        if (jump)
            position->jumpTo(target);
        else
            position->animateTo(target, m3::kTabScrollDuration, curveRef(Curves::ease));
    }

    TabController* m_controller = nullptr;
    quorl::Subscription m_controllerSubscription;
    quorl::Subscription m_animationSubscription;
    ScrollController m_scroll;
    KeyPtr m_stripKey = std::make_shared<GlobalKey>(QStringLiteral("tab strip"));
    bool m_mismatchReported = false;
    int m_count = 0;
};

// ---- TabBarView -----------------------------------------------------------------------------

class TabBarViewState final : public StateBase {
public:
    void didChangeDependencies() override { follow(); }
    void didUpdateView(const View&) override { follow(); }
    void dispose() override { m_subscription = {}; }

    ViewPtr build(BuildContext&) override
    {
        const TabBarView::Props& p = props();
        const int count =
            tabsShownFor(int(p.children.size()), m_controller, m_mismatchReported, "TabBarView");
        // count is at most the number of children, which keeps the end iterator in range.
        std::vector<ViewPtr> pages(p.children.begin(), p.children.begin() + count);
        for (ViewPtr& page : pages)
            if (!page)
                page = SizedBox::shrink();
        return make<NotificationListener>(
            {.onNotification = [this](const Notification& n) { return onNotification(n); },
             .child = make<PageView>({.controller = m_pages.get(),
                                      .physics = p.physics,
                                      .clipBehavior = p.clipBehavior,
                                      .delegate = SliverChildDelegate::list(std::move(pages))})});
    }

private:
    const TabBarView::Props& props() const
    {
        return static_cast<const TabBarView&>(viewBase()).props();
    }

    void follow()
    {
        TabController* controller =
            props().controller ? props().controller : DefaultTabController::maybeOf(context());
        // m_pages is tested too because the first call may find no controller, which equals the
        // initial null, and build still needs a page controller.
        if (controller == m_controller && m_pages)
            return;
        m_controller = controller;
        m_subscription = {};
        m_pages = std::make_unique<PageController>(controller ? controller->index() : 0);
        if (controller)
            m_subscription = controller->addListener([this] { controllerChanged(); });
    }

    // The selection changed elsewhere (a tab tapped): move the pages to it.
    void controllerChanged()
    {
        ScrollPosition* position = m_pages->position();
        if (!position || !position->hasViewportDimension() || !m_controller)
            return;
        const double extent = position->viewportDimension();
        // Page i starts at i times the extent: index 2 with pages 400 wide is at 800. Pages that
        // already stand there need no move.
        const double target = m_controller->index() * extent;
        if (position->pixels() == target)
            return;
        if (m_controller->indexIsChanging()) {
            // Raised while this state scrolls the pages itself. onNotification ignores scrolls
            // meanwhile, or the pages passing by would be taken for a new selection.
            m_warping = true;
            position->animateTo(target, m3::kTabScrollDuration, curveRef(Curves::ease),
                                [this, anchor = anchor()] {
                                    // The callback may arrive after the state has left the tree,
                                    // so the anchor is tested before the member is written.
                                    if (anchor.mounted())
                                        m_warping = false;
                                });
        } else if (!m_dragging) {
            // Skipped during a drag: setIndex in onNotification notifies this method, and a jump
            // would pull the pages away from the finger.
            position->jumpTo(target);
        }
    }

    // The user moves the pages: the controller follows.
    bool onNotification(const Notification& n)
    {
        const auto* s = dynamic_cast<const ScrollNotification*>(&n);
        // Depth 0 is this page view's own scroll; deeper ones come from scrollables inside a page.
        // Scrolls that the controller caused are left out, so that it does not follow itself.
        if (!s || s->depth != 0 || !m_controller || m_warping || m_controller->indexIsChanging())
            return false;
        const double extent = s->metrics.viewportDimension;
        if (extent <= 0)
            return false;
        const double page = s->metrics.pixels / extent;
        switch (s->kind) {
        case ScrollNotification::Kind::start:
            m_dragging = s->dragging;
            break;
        case ScrollNotification::Kind::update:
            // setOffset covers one tab either side, so a larger distance moves the index first.
            // From index 0 at page 1.2, the index becomes 1 and the offset 0.2.
            if (std::abs(page - m_controller->index()) > 1)
                m_controller->setIndex(int(std::lround(page)));
            m_controller->setOffset(page - m_controller->index());
            break;
        case ScrollNotification::Kind::end:
            // Cleared before setIndex, whose notification can then align the pages with the
            // rounded index. A page of 1.6 settles on 2. If the index is unchanged, changeIndex
            // puts the position back without notifying.
            m_dragging = false;
            m_controller->setIndex(int(std::lround(page)));
            break;
        case ScrollNotification::Kind::overscroll:
            break;
        }
        return false;
    }

    TabController* m_controller = nullptr;
    quorl::Subscription m_subscription;
    std::unique_ptr<PageController> m_pages;
    bool m_warping = false;
    bool m_dragging = false;
    bool m_mismatchReported = false;
};

} // namespace

std::unique_ptr<StateBase> TabBar::createState() const
{
    return std::make_unique<TabBarStateImpl>();
}

// The tallest tab sets the height, and an empty bar keeps that of a plain tab, as does a tab view
// without a preferred size. The indicator's weight is added on top, as in the strip's layout.
Size TabBar::preferredSize() const
{
    double height = 0;
    for (const ViewPtr& tab : m_props.tabs)
        height = std::max(height, preferredSizeOf(tab).value_or(Size{0, m3::kTabHeight}).height);
    if (m_props.tabs.empty())
        height = m3::kTabHeight;
    const double weight = std::isfinite(m_props.indicatorWeight) && m_props.indicatorWeight >= 0
                              ? m_props.indicatorWeight
                              : m3::kTabIndicatorWeight;
    return {kInfinity, height + weight};
}

std::unique_ptr<StateBase> TabBarView::createState() const
{
    return std::make_unique<TabBarViewState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::DefaultTabController)
TK_DEFINE_VIEW_FACTORY(tk::Tab)
TK_DEFINE_VIEW_FACTORY(tk::TabBar)
TK_DEFINE_VIEW_FACTORY(tk::TabBarView)
