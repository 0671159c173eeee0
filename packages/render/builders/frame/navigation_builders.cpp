/*
 * Builds the navigation bars, the side rail and the tab views. The four bars work alike: build()
 * collects the item children by id, reads the bar's own parameters into props, and leaves a
 * closure that adds the items as they read at each rebuild. So a changed label renews the items,
 * while the bar's own settings come from the captured props. The tab builders have no such step
 * and make their child views directly. In both groups a child that builds nothing still takes its
 * place as an empty box, since selection goes by position.
 */
#include "render/builders/frame/navigation_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/frame/slot_views.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/enum_parsers.h"

#include "toolkit/cupertino/cupertino_tab_bar.h"
#include "toolkit/material/navigation_bars.h"
#include "toolkit/material/tabs.h"
#include "toolkit/widgets/text_views.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <limits>

namespace quorl {

using namespace builderReads;

namespace {

// An item of a bar: its child's view (icon and selected icon) and its label text.
struct BarItem {
    // Never null once it comes from readItems; the bars use the same view for the normal and the
    // selected state.
    tk::ViewPtr view;
    QString label;
};

// The item children of a bar, with the parameters of those whose values are reactive (a label
// that follows a variable rebuilds the bar).
struct BarItems {
    // Elements and not views are kept, because views and labels are made afresh at each rebuild.
    std::vector<QuorlElementRef> elements;
    // Gets one entry for each element, in the same order, and serves only as the list of things to
    // watch.
    std::vector<QuorlParamsRef> reactive;
};

// Collects without building anything. An empty `elements` tells the caller that there is no bar to
// show.
BarItems barItems(const std::vector<QuorlElementRef>& children, QStringView id)
{
    BarItems items;
    items.elements = quorlChildrenWithId(children, id);
    for (const QuorlElementRef& element : items.elements)
        items.reactive.push_back(quorlReactiveParamsOf(element));
    return items;
}

// Each item's view and its label as it reads now.
std::vector<BarItem> readItems(const std::vector<QuorlElementRef>& elements)
{
    // Runs inside the rebuild closure. Reading the items earlier, in build(), would freeze the
    // labels at their first value.
    std::vector<BarItem> items;
    for (const QuorlElementRef& element : elements) {
        tk::ViewPtr view = buildWidgetFromQuorlElement(element);
        // The label sits on the item's element and not in its view, so the parameters are read
        // from the element itself.
        const QuorlParamsRef params = QuorlParams::fromElement(element);
        // The empty box keeps the positions right: if the second of three items builds nothing,
        // there are still three, and a tap on the last one still reports index 2.
        items.push_back({.view = view ? view : emptyBox(),
                         .label = params->getValue<QString>(Value(u"label"_qs))});
    }
    return items;
}

// The bar built by `build` from the items as they read at each build.
tk::ViewPtr barOf(const BarItems& items, std::function<tk::ViewPtr(std::vector<BarItem>)> build)
{
    // The closure owns its copy of the elements and the moved build function, so it depends
    // neither on the caller's locals nor on the builder object.
    return quorlRebuiltOnChildChanges(items.reactive,
                                      [elements = items.elements, build = std::move(build)] {
                                          return build(readItems(elements));
                                      });
}

// Reads an index or a count, 0 when it is missing. Negative values pass through unchanged.
int indexParam(const QuorlParams& p, const QString& key)
{
    const std::int64_t index = p.getValue<std::int64_t>(Value(key), 0);
    // Limits the 64-bit value before narrowing it: 5000000000 becomes 2147483647, where a bare
    // cast would give 705032704, a wrong index that looks valid.
    return int(std::clamp<std::int64_t>(index, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

// The document's callback under the key, called with {"index": i}; empty without one.
std::function<void(int)> indexCallback(const QuorlParams& p, const QString& key)
{
    // Looked up once, when the bar is built; the returned function holds on to the callback and
    // wraps the index at each call.
    if (auto callback = p.getCallbackVariable(Value(key))) {
        return [callback](int index) {
            quorlCallWithArguments(callback, {{u"index"_qs, Value(index)}});
        };
    }
    // An empty function, not one that does nothing, so the receiver can test whether there is a
    // handler.
    return {};
}

// The words must match exactly. An unknown or empty word shows all labels, so a typing error never
// hides text.
tk::NavigationDestinationLabelBehavior labelBehaviorOf(QStringView word)
{
    if (word == u"alwaysHide")
        return tk::NavigationDestinationLabelBehavior::alwaysHide;
    if (word == u"onlyShowSelected")
        return tk::NavigationDestinationLabelBehavior::onlyShowSelected;
    return tk::NavigationDestinationLabelBehavior::alwaysShow;
}

// Unlike the bar's label behavior, the fallback here is to show no labels.
tk::NavigationRailLabelType railLabelTypeOf(QStringView word)
{
    if (word == u"selected")
        return tk::NavigationRailLabelType::selected;
    if (word == u"all")
        return tk::NavigationRailLabelType::all;
    return tk::NavigationRailLabelType::none;
}

// "fill" needs no test of its own, as it is also the fallback for unknown words.
tk::TabAlignment tabAlignmentOf(QStringView word)
{
    if (word == u"start")
        return tk::TabAlignment::start;
    if (word == u"startOffset")
        return tk::TabAlignment::startOffset;
    if (word == u"center")
        return tk::TabAlignment::center;
    return tk::TabAlignment::fill;
}

// Only the color can be set from the document; the other fields of the theme keep their defaults.
// Without a color there is no theme at all, not an empty one.
std::optional<tk::IconThemeData> iconThemeOf(const QuorlParams& p, const QString& key)
{
    if (const std::optional<tk::Color> color = p.getColor(Value(key)))
        return tk::IconThemeData{.color = *color};
    return std::nullopt;
}

// Every child's view in document order, the empty box for one that builds nothing.
std::vector<tk::ViewPtr> viewsOrEmpty(const std::vector<QuorlElementRef>& children)
{
    // Used for the tabs and for their pages, so that both lists keep one entry per child: leaving
    // out an empty second tab would pair the third tab with the second page.
    std::vector<tk::ViewPtr> views;
    for (const QuorlElementRef& child : children) {
        tk::ViewPtr view = buildWidgetFromQuorlElement(child);
        views.push_back(view ? view : emptyBox());
    }
    return views;
}

} // namespace

// ---- Bars

tk::ViewPtr
QuorlBottomNavigationBarBuilder::build(const QuorlParamsRef& params,
                                       const std::vector<QuorlElementRef>& children) const
{
    // Children under any id other than "item" are ignored by this bar.
    const BarItems items = barItems(children, u"item");
    // A bar without items builds nothing, and no parameter is read for it.
    if (items.elements.empty())
        return nullptr;
    const QuorlParams& p = *params;
    tk::BottomNavigationBar::Props props;
    props.key = p.getWidgetKey();
    props.onTap = indexCallback(p, u"onTap"_qs);
    props.currentIndex = indexParam(p, u"currentIndex"_qs);
    // Only the exact word "shifting" changes the type; a missing or unknown word gives the fixed
    // bar.
    props.type = p.getValue<QString>(Value(u"type"_qs)) == u"shifting"
                     ? tk::BottomNavigationBarType::shifting
                     : tk::BottomNavigationBarType::fixed;
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    props.selectedItemColor = p.getColor(Value(u"selectedItemColor"_qs));
    props.unselectedItemColor = p.getColor(Value(u"unselectedItemColor"_qs));
    props.iconSize = p.getValue<double>(Value(u"iconSize"_qs), 24.0);
    props.elevation = p.get<double>(Value(u"elevation"_qs));
    // The selected label is larger by default, 14 against 12. Giving one size leaves the other at
    // its default.
    props.selectedFontSize = p.getValue<double>(Value(u"selectedFontSize"_qs), 14.0);
    props.unselectedFontSize = p.getValue<double>(Value(u"unselectedFontSize"_qs), 12.0);
    props.showSelectedLabels = p.get<bool>(Value(u"showSelectedLabels"_qs));
    props.showUnselectedLabels = p.get<bool>(Value(u"showUnselectedLabels"_qs));
    // Captures the finished props by value, still without items. Every rebuild copies them and
    // appends to the copy, so items from an earlier run never pile up.
    return barOf(items, [props](std::vector<BarItem> read) {
        tk::BottomNavigationBar::Props bar = props;
        for (BarItem& item : read)
            bar.items.push_back(
                {.icon = item.view, .activeIcon = item.view, .label = std::move(item.label)});
        return tk::make<tk::BottomNavigationBar>(std::move(bar));
    });
}

// The same path as the Material bottom bar, with the same "item" id, but fewer settings: colors,
// the current index and the tap callback.
tk::ViewPtr QuorlCupertinoTabBarBuilder::build(const QuorlParamsRef& params,
                                               const std::vector<QuorlElementRef>& children) const
{
    const BarItems items = barItems(children, u"item");
    if (items.elements.empty())
        return nullptr;
    const QuorlParams& p = *params;
    tk::CupertinoTabBar::Props props;
    props.key = p.getWidgetKey();
    props.onTap = indexCallback(p, u"onTap"_qs);
    props.currentIndex = indexParam(p, u"currentIndex"_qs);
    props.activeColor = p.getColor(Value(u"activeColor"_qs));
    props.inactiveColor = p.getColor(Value(u"inactiveColor"_qs));
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    // As above, the captured props stay without items and each run fills its own copy; the label
    // can be moved because `read` belongs to this call alone.
    return barOf(items, [props](std::vector<BarItem> read) {
        tk::CupertinoTabBar::Props bar = props;
        for (BarItem& item : read)
            bar.items.push_back(
                {.icon = item.view, .activeIcon = item.view, .label = std::move(item.label)});
        return tk::make<tk::CupertinoTabBar>(std::move(bar));
    });
}

// Here the children carry the id "destination" and the callback is "onDestinationSelected"; a
// child with the id "item" does not count for this bar.
tk::ViewPtr QuorlNavigationBarBuilder::build(const QuorlParamsRef& params,
                                             const std::vector<QuorlElementRef>& children) const
{
    const BarItems items = barItems(children, u"destination");
    if (items.elements.empty())
        return nullptr;
    const QuorlParams& p = *params;
    tk::NavigationBar::Props props;
    props.key = p.getWidgetKey();
    props.onDestinationSelected = indexCallback(p, u"onDestinationSelected"_qs);
    props.selectedIndex = indexParam(p, u"selectedIndex"_qs);
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    props.indicatorColor = p.getColor(Value(u"indicatorColor"_qs));
    props.shadowColor = p.getColor(Value(u"shadowColor"_qs));
    props.surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs));
    props.elevation = p.get<double>(Value(u"elevation"_qs));
    props.height = p.get<double>(Value(u"height"_qs));
    // Stays empty when it is not given, so the toolkit decides how long the change of selection
    // takes.
    props.animationDuration = p.get<Duration>(Value(u"animationDuration"_qs));
    props.labelBehavior = labelBehaviorOf(p.getValue<QString>(Value(u"labelBehavior"_qs)));
    return barOf(items, [props](std::vector<BarItem> read) {
        tk::NavigationBar::Props bar = props;
        for (BarItem& item : read)
            bar.destinations.push_back(
                {.icon = item.view, .selectedIcon = item.view, .label = std::move(item.label)});
        return tk::make<tk::NavigationBar>(std::move(bar));
    });
}

// Takes "destination" children like the navigation bar, plus two slots of its own. A leading or
// trailing view alone does not make a rail: without destinations the result is null.
tk::ViewPtr QuorlNavigationRailBuilder::build(const QuorlParamsRef& params,
                                              const std::vector<QuorlElementRef>& children) const
{
    const BarItems items = barItems(children, u"destination");
    if (items.elements.empty())
        return nullptr;
    const QuorlParams& p = *params;
    tk::NavigationRail::Props props;
    props.key = p.getWidgetKey();
    props.onDestinationSelected = indexCallback(p, u"onDestinationSelected"_qs);
    props.selectedIndex = indexParam(p, u"selectedIndex"_qs);
    props.extended = p.getValue<bool>(Value(u"extended"_qs), false);
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    props.indicatorColor = p.getColor(Value(u"indicatorColor"_qs));
    props.elevation = p.get<double>(Value(u"elevation"_qs));
    props.minWidth = p.get<double>(Value(u"minWidth"_qs));
    props.minExtendedWidth = p.get<double>(Value(u"minExtendedWidth"_qs));
    // Assigned only when given, so that the default inside the toolkit's props survives.
    if (const std::optional<double> alignment = p.get<double>(Value(u"groupAlignment"_qs)))
        props.groupAlignment = *alignment;
    props.labelType = railLabelTypeOf(p.getValue<QString>(Value(u"labelType"_qs)));
    props.selectedIconTheme = iconThemeOf(p, u"selectedIconThemeColor"_qs);
    props.unselectedIconTheme = iconThemeOf(p, u"unselectedIconThemeColor"_qs);
    // Both slot views are built once, here, and reused by each rebuild of the destinations; only
    // the destinations' parameters are on the watch list.
    props.leading = quorlSlotView(children, u"leading");
    props.trailing = quorlSlotView(children, u"trailing");
    return barOf(items, [props](std::vector<BarItem> read) {
        tk::NavigationRail::Props rail = props;
        // The rail wants a view as its label where the bars want a string, so the text is wrapped
        // in a Text view.
        for (BarItem& item : read)
            rail.destinations.push_back({.icon = item.view,
                                         .selectedIcon = item.view,
                                         .label = tk::make<tk::Text>({.data = item.label})});
        return tk::make<tk::NavigationRail>(std::move(rail));
    });
}

// ---- Tabs

tk::ViewPtr QuorlDefaultTabControllerBuilder::build(const QuorlParamsRef& params,
                                                    const tk::ViewPtr& child) const
{
    // A missing length reads as 0, not as the number of tabs found below; the document has to
    // state it. Without a child the controller still gets an empty box to hold.
    const QuorlParams& p = *params;
    // Lengths and indexes out of range are limited by the controller (and reported there).
    return tk::make<tk::DefaultTabController>({
        .key = p.getWidgetKey(),
        .length = indexParam(p, u"length"_qs),
        .initialIndex = indexParam(p, u"initialIndex"_qs),
        .child = childOrEmptyBox(child),
    });
}

// Every child is a tab, whatever its id, so anything else placed among them also takes a tab
// position.
tk::ViewPtr QuorlTabBarBuilder::build(const QuorlParamsRef& params,
                                      const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    tk::TabBar::Props props;
    props.key = p.getWidgetKey();
    props.tabs = viewsOrEmpty(children);
    props.isScrollable = p.getValue<bool>(Value(u"isScrollable"_qs), false);
    props.indicatorColor = p.getColor(Value(u"indicatorColor"_qs));
    props.indicatorWeight = p.getValue<double>(Value(u"indicatorWeight"_qs), 2.0);
    props.labelColor = p.getColor(Value(u"labelColor"_qs));
    props.unselectedLabelColor = p.getColor(Value(u"unselectedLabelColor"_qs));
    props.dividerColor = p.getColor(Value(u"dividerColor"_qs));
    props.dividerHeight = p.get<double>(Value(u"dividerHeight"_qs));
    props.tabAlignment = tabAlignmentOf(p.getValue<QString>(Value(u"tabAlignment"_qs)));
    // Both insets stay empty when they are not given, unlike the list section's margin in the
    // Cupertino frame, which falls back to zero.
    props.padding = insets(p, u"padding"_qs);
    props.labelPadding = insets(p, u"labelPadding"_qs);
    props.labelStyle = textStyle(p, u"labelStyle"_qs);
    props.unselectedLabelStyle = textStyle(p, u"unselectedLabelStyle"_qs);
    return tk::make<tk::TabBar>(std::move(props));
}

// Every child is a page, and its position decides which tab it belongs to. An unset clip word
// gives a hard edge, so pages are cut at the view's bounds.
tk::ViewPtr QuorlTabBarViewBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    return tk::make<tk::TabBarView>({
        .key = p.getWidgetKey(),
        .children = viewsOrEmpty(children),
        .clipBehavior =
            enumOr(p, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::hardEdge),
    });
}

// Covers the bars and the tab elements in one table, made on the first call. Names must match
// exactly, and each hit gives a new builder.
QuorlElementBuilderRef makeNavigationBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    static const QHash<QString, Make> builders = {
        {u"BottomNavigationBar"_qs,
         [] { return std::make_shared<QuorlBottomNavigationBarBuilder>(); }},
        {u"CupertinoTabBar"_qs, [] { return std::make_shared<QuorlCupertinoTabBarBuilder>(); }},
        {u"DefaultTabController"_qs,
         [] { return std::make_shared<QuorlDefaultTabControllerBuilder>(); }},
        {u"NavigationBar"_qs, [] { return std::make_shared<QuorlNavigationBarBuilder>(); }},
        {u"NavigationRail"_qs, [] { return std::make_shared<QuorlNavigationRailBuilder>(); }},
        {u"TabBar"_qs, [] { return std::make_shared<QuorlTabBarBuilder>(); }},
        {u"TabBarView"_qs, [] { return std::make_shared<QuorlTabBarViewBuilder>(); }},
    };
    // A miss returns null before anything is called, so a caller can go on to ask another factory
    // for the name.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
