/*
 * Builds the bar from nested views: a toolbar render object places the three slots, padding above
 * it makes room for the status area, a decoration paints the background and hairline, and a
 * translucent background adds a clipped blur around the whole. build resolves the theme, decides
 * whether a back button fills an empty leading slot and hands the toolbar exactly three children,
 * a count and order the layout relies on. The background colour also decides, through isOpaqueIn,
 * how a page lays out its content, so both readers get it from backgroundIn.
 */
#include "toolkit/cupertino/cupertino_navigation_bar.h"

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/cupertino/cupertino_icons.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

// Places leading, middle and trailing (in that child order) across the bar: the sides at the
// ends, the middle centred when it fits between them, else pushed to stay clear of them, and
// never wider than the room between them.
class RenderNavigationToolbar final : public ContainerRenderBox {
public:
    // The direction affects nothing but the child offsets set in performLayout, so only a change
    // of it asks for a new layout.
    void configure(bool rtl)
    {
        if (rtl != m_rtl)
            markNeedsLayout();
        m_rtl = rtl;
    }
    QString typeName() const override { return QStringLiteral("RenderNavigationToolbar"); }

protected:
    void performLayout() override
    {
        const BoxConstraints& c = constraints();
        // An unbounded width counts as 0 and an unbounded height as the bar's 44, so the
        // arithmetic below stays finite.
        const double width = std::isfinite(c.maxWidth) ? c.maxWidth : 0;
        const double height = std::isfinite(c.maxHeight) ? c.maxHeight : ios::kNavBarHeight;
        const auto& items = children();
        // The slots are told apart by position alone, so with another count no child is laid out
        // and the bar just takes its size.
        if (items.size() != 3) {
            setSize(c.constrain({width, height}));
            return;
        }
        RenderBox& leading = *items[0];
        RenderBox& middle = *items[1];
        RenderBox& trailing = *items[2];
        const double gap = ios::kNavBarEdgePadding / 2;
        // Each side gets at most half the bar less the gap, so the two can't overlap: in a bar 400
        // wide with a gap of 8, up to 192 each.
        const BoxConstraints side{0, std::max(0.0, width / 2 - gap), 0, height};
        leading.layout(side, ParentUsesSize::Yes);
        trailing.layout(side, ParentUsesSize::Yes);
        const double startWidth = leading.size().width;
        const double endWidth = trailing.size().width;
        // The sides are laid out first because the middle's limit comes from their real widths:
        // 400 wide with sides of 80 and 40 leaves 400 - 80 - 40 - 16 = 264.
        const double room = std::max(0.0, width - startWidth - endWidth - 2 * gap);
        middle.layout(BoxConstraints{0, room, 0, height}, ParentUsesSize::Yes);
        // Centred when that keeps clear of both sides.
        const double centred = (width - middle.size().width) / 2;
        const double lowest = startWidth + gap;
        const double highest = width - endWidth - gap - middle.size().width;
        // With those sides a middle of 200 is centred at 100, while one of 240 would start at 80
        // and is pushed to 88, clear of the leading view. In a bar narrower than the two gaps,
        // highest can fall below lowest, which std::clamp does not allow; in this order lowest
        // wins.
        const double middleX = std::max(lowest, std::min(centred, highest));
        const auto place = [&](RenderBox& child, double x) {
            // Positions count from the start edge and are mirrored here: at width 400 a child 80
            // wide at 0 lands at 320 in right-to-left. The child's size is needed, so place must
            // follow its layout.
            const double at = m_rtl ? width - x - child.size().width : x;
            setChildOffset(child, {at, (height - child.size().height) / 2});
        };
        place(leading, 0);
        place(middle, middleX);
        place(trailing, width - endWidth);
        setSize(c.constrain({width, height}));
    }

private:
    bool m_rtl = false;
};

class NavigationToolbar final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // In the order leading, middle, trailing.
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(NavigationToolbar)
};

TK_DEFINE_VIEW_FACTORY(NavigationToolbar)

std::unique_ptr<RenderObject> NavigationToolbar::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderNavigationToolbar>(*this, context);
}

void NavigationToolbar::updateRenderObject(BuildContext& context, RenderObject& object) const
{
    // The direction is read from the context at each update, so the view needs no property for it.
    renderObjectAs<RenderNavigationToolbar>(object).configure(Directionality::of(context) ==
                                                              TextDirection::rtl);
}

// The chevron keeps its size while Flexible lets the title shrink to an ellipsis within the
// toolbar's limit for a side. An absent or empty title leaves the chevron alone.
ViewPtr backButton(BuildContext& context, const std::optional<QString>& previousTitle, Color color)
{
    // Null where no navigator is above; a press then does nothing.
    NavigatorState* navigator = Navigator::maybeOf(context);
    std::vector<ViewPtr> content{
        make<Icon>({.icon = CupertinoIcons::named(CupertinoIcons::back()), .size = 24})};
    if (previousTitle && !previousTitle->isEmpty())
        content.push_back(make<Flexible>(
            {.child = make<Text>(
                 {.data = *previousTitle, .overflow = TextOverflow::ellipsis, .maxLines = 1})}));
    // With zero padding, the minimum size of 44 is what keeps the button as tall as the bar and
    // easy to hit.
    return make<CupertinoButton>(
        {.onPressed =
             [navigator] {
                 if (navigator)
                     navigator->maybePop();
             },
         .foregroundColor = color,
         .padding = EdgeInsets::zero(),
         .minimumSize = ios::kNavBarHeight,
         .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(content)})});
}

// Besides a navigator that can pop, the bar's own route must not be the first one: a first page
// stays without a back button even while another route lies over it.
bool routeCanGoBack(BuildContext& context)
{
    NavigatorState* navigator = Navigator::maybeOf(context);
    const ModalRoute* route = ModalRoute::of(context);
    return navigator && navigator->canPop() && route && !route->isFirst();
}

} // namespace

// The bar's own colour wins over the theme's. The argument of value_or is evaluated either way, so
// the theme's bar colour must be set even for a bar that brings its own.
Color CupertinoNavigationBar::backgroundIn(BuildContext& context) const
{
    return m_props.backgroundColor.value_or(*CupertinoTheme::of(context).barBackgroundColor);
}

// CupertinoPageScaffold calls this with its own context, above the bar. It puts no theme between
// the two, so the answer agrees with the blur choice in build.
bool CupertinoNavigationBar::isOpaqueIn(BuildContext& context) const
{
    return backgroundIn(context).isOpaque();
}

ViewPtr CupertinoNavigationBar::build(BuildContext& context) const
{
    const CupertinoThemeData theme = CupertinoTheme::of(context);
    const Color background = backgroundIn(context);
    const double top = MediaQuery::paddingOf(context).top;
    ViewPtr leading = m_props.leading;
    if (!leading && m_props.automaticallyImplyLeading && routeCanGoBack(context))
        leading = backButton(context, m_props.previousPageTitle, *theme.primaryColor);
    const TextStyle actionStyle = theme.textStyle->merge(TextStyle{.color = theme.primaryColor});
    // An empty slot still yields a box, or the toolbar would not find its three children. In a
    // filled slot, text and icons inherit the primary colour.
    const auto side = [&](ViewPtr view) {
        if (!view)
            return make<SizedBox>({});
        return make<Padding>(
            {.padding = EdgeInsets::symmetric(ios::kNavBarEdgePadding / 2, 0),
             .child = make<DefaultTextStyle>(
                 {.style = actionStyle,
                  .child = make<IconTheme>({.data = IconThemeData{.color = theme.primaryColor},
                                            .child = std::move(view)})})});
    };
    ViewPtr middle =
        m_props.middle
            ? make<DefaultTextStyle>({.style = theme.textStyle->merge(TextStyle{
                                          .fontSize = ios::kNavTitleFontSize, .fontWeight = 600}),
                                      .overflow = TextOverflow::ellipsis,
                                      .maxLines = 1,
                                      .child = m_props.middle})
            : make<SizedBox>({});
    // The top padding is added outside the fixed 44, so the toolbar keeps its height whatever the
    // status area takes.
    ViewPtr bar = make<Padding>(
        {.padding = EdgeInsets::only(0, top, 0, 0),
         .child = make<SizedBox>(
             {.height = ios::kNavBarHeight,
              .child = make<NavigationToolbar>(
                  {.children = {side(leading), std::move(middle), side(m_props.trailing)}})})});
    BoxDecoration::Props decoration{.color = background};
    if (m_props.border) {
        // Width 0: one device pixel.
        decoration.border =
            Border::only(BorderSide::none(), BorderSide::none(),
                         BorderSide{.color = theme.resolveColor(ios::kBarBorderColor), .width = 0});
    }
    // Wrapped around the padding, so the background reaches up behind the status area.
    bar = make<DecoratedBox>(
        {.decoration = BoxDecoration::make(std::move(decoration)), .child = std::move(bar)});
    // An opaque colour hides what lies behind, so the blur is left out. The clip keeps the blur
    // within the bar's rectangle.
    if (!background.isOpaque()) {
        bar = make<ClipRect>(
            {.child = make<BackdropFilter>(
                 {.filter = ImageFilter::blur(ios::kBarBlurSigma, ios::kBarBlurSigma),
                  .child = std::move(bar)})});
    }
    return bar;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoNavigationBar)
