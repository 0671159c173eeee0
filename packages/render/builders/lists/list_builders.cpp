#include "render/builders/lists/list_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/lists/keep_visible_list.h"
#include "render/builders/lists/list_templates.h"
#include "render/builders/repeat_children.h"
#include "render/builders/scrolling/scroll_view_reads.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "element_parser/markup/element_kinds.h"

#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"

#include <QHash>

#include <functional>
#include <limits>

namespace quorl {

using namespace builderReads;
using scrollReads::KeyboardDismissal;

namespace {

// The toolkit counts items in ints; a larger count is as good as endless.
int clampedCount(std::int64_t count)
{
    return int(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

std::optional<int> clampedCount(std::optional<std::int64_t> count)
{
    return count ? std::optional(clampedCount(*count)) : std::nullopt;
}

// "itemCount" of the lazy lists: none when absent, at least 0, 0 when unreadable.
std::optional<int> lazyItemCount(const QuorlParams& params)
{
    return clampedCount(params.getCount(Value(u"itemCount"_qs), std::nullopt, 0));
}

tk::SliverChildDelegate::Builder instancesOf(const QuorlTemplateRef& templateElement)
{
    return [templateElement](tk::BuildContext&, int index) {
        return quorlTemplateInstance(templateElement, index);
    };
}

// A whole number that must be at least `minimum` but is read without a lower bound: a smaller one
// is reported (as what it must be) and raised.
std::int64_t atLeast(const QuorlParams& params, const QString& key, std::int64_t value,
                     std::int64_t minimum, const QString& expected)
{
    if (value >= minimum)
        return value;
    params.reportCoercion(Value(key), Value(value), expected);
    return minimum;
}

// "crossAxisCount" of GridView and GridView.builder: a plain whole number, 2 when absent; the
// grid needs one column at least, so a smaller count lays out one.
int plainColumnCount(const QuorlParams& params)
{
    const std::int64_t count = params.getValue<std::int64_t>(Value(u"crossAxisCount"_qs), 2);
    return clampedCount(
        atLeast(params, u"crossAxisCount"_qs, count, 1, u"crossAxisCount of at least 1"_qs));
}

// "crossAxisCount" of SliverGrid and SliverGrid.builder: 2 when absent or unreadable, at least 1.
int boundedColumnCount(const QuorlParams& params)
{
    return clampedCount(params.getCount(Value(u"crossAxisCount"_qs), 2, 1).value_or(2));
}

tk::SliverGridDelegate fixedCountGrid(const QuorlParams& params, int columns)
{
    return {.kind = tk::SliverGridDelegate::Kind::fixedCrossAxisCount,
            .crossAxisCount = columns,
            .mainAxisSpacing = params.getValue<double>(Value(u"mainAxisSpacing"_qs), 0.0),
            .crossAxisSpacing = params.getValue<double>(Value(u"crossAxisSpacing"_qs), 0.0),
            .childAspectRatio = params.getValue<double>(Value(u"childAspectRatio"_qs), 1.0)};
}

// The list's item views: one per child element, a child without a view taking the empty box.
std::vector<tk::ViewPtr> oneViewPerChild(const std::vector<QuorlElementRef>& children)
{
    std::vector<tk::ViewPtr> views;
    views.reserve(children.size());
    for (const QuorlElementRef& child : children) {
        tk::ViewPtr view = buildWidgetFromQuorlElement(child);
        views.push_back(view ? std::move(view) : emptyBox());
    }
    return views;
}

tk::ViewPtr gridView(const QuorlParams& params, tk::SliverGridDelegate grid,
                     tk::SliverChildDelegate delegate)
{
    return tk::make<tk::GridView>(
        {.key = params.getWidgetKey(),
         .options = scrollReads::scrollViewOptions(params, KeyboardDismissal::NotRead),
         .padding = insets(params, u"padding"_qs),
         .gridDelegate = grid,
         .delegate = std::move(delegate)});
}

} // namespace

tk::ViewPtr QuorlStaticListViewBuilder::build(const QuorlParamsRef& params,
                                              const std::vector<QuorlElementRef>& children) const
{
    return tk::make<tk::ListView>(
        {.key = params->getWidgetKey(),
         .options = scrollReads::scrollViewOptions(*params, KeyboardDismissal::Read),
         .padding = insets(*params, u"padding"_qs),
         .itemExtent = params->getExtent(Value(u"itemExtent"_qs)),
         .delegate = tk::SliverChildDelegate::list(quorlBuildChildren(children))});
}

tk::ViewPtr QuorlListViewBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    const QuorlListTemplates templates = quorlSelectListTemplates(children);
    if (!templates.item)
        return tk::make<tk::SizedBox>({});
    const std::optional<int> count = lazyItemCount(*params);
    if (templates.separator) {
        return tk::make<tk::ListView>(
            {.key = params->getWidgetKey(),
             .options = scrollReads::scrollViewOptions(*params, KeyboardDismissal::Read),
             .padding = insets(*params, u"padding"_qs),
             .delegate = tk::SliverChildDelegate::separated(instancesOf(templates.item),
                                                            instancesOf(templates.separator),
                                                            count.value_or(0))});
    }
    const tk::ScrollViewOptions options =
        scrollReads::scrollViewOptions(*params, KeyboardDismissal::NotRead);
    const std::optional<std::int64_t> keepVisible =
        params->get<std::int64_t>(Value(u"keepVisible"_qs));
    const std::optional<double> itemExtent = params->getExtent(Value(u"itemExtent"_qs));
    if (keepVisible) {
        return tk::make<QuorlKeepVisibleListView>({.key = params->getWidgetKey(),
                                                   .keepVisible = *keepVisible,
                                                   .itemCount = count,
                                                   .options = options,
                                                   .padding = insets(*params, u"padding"_qs),
                                                   .itemExtent = itemExtent,
                                                   .itemTemplate = templates.item});
    }
    return tk::make<tk::ListView>(
        {.key = params->getWidgetKey(),
         .options = options,
         .padding = insets(*params, u"padding"_qs),
         .itemExtent = itemExtent,
         .delegate = tk::SliverChildDelegate::builderOf(instancesOf(templates.item), count)});
}

tk::ViewPtr QuorlGridViewBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    return gridView(*params, fixedCountGrid(*params, plainColumnCount(*params)),
                    tk::SliverChildDelegate::list(quorlBuildChildren(children)));
}

tk::ViewPtr QuorlGridViewBuilderBuilder::build(const QuorlParamsRef& params,
                                               const std::vector<QuorlElementRef>& children) const
{
    const QuorlElementRef child = getChildById(children, Value(u"itemBuilder"_qs));
    if (!child || child->kind() != QuorlElementKind::Macros)
        return emptyBox();
    const std::optional<std::int64_t> written = params->get<std::int64_t>(Value(u"itemCount"_qs));
    if (!written)
        return emptyBox();
    const std::int64_t count =
        atLeast(*params, u"itemCount"_qs, *written, 0, u"itemCount of at least 0"_qs);
    auto templateElement = std::static_pointer_cast<QuorlMacrosElement>(child);
    return gridView(
        *params, fixedCountGrid(*params, plainColumnCount(*params)),
        tk::SliverChildDelegate::builderOf(instancesOf(templateElement), clampedCount(count)));
}

tk::ViewPtr QuorlSliverListBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    return tk::make<tk::SliverList>(
        {.key = params->getWidgetKey(),
         .delegate = tk::SliverChildDelegate::list(oneViewPerChild(children))});
}

tk::ViewPtr QuorlSliverGridBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    return tk::make<tk::SliverGrid>(
        {.key = params->getWidgetKey(),
         .gridDelegate = fixedCountGrid(*params, boundedColumnCount(*params)),
         .delegate = tk::SliverChildDelegate::list(oneViewPerChild(children))});
}

tk::ViewPtr QuorlSliverListBuilderBuilder::build(const QuorlParamsRef& params,
                                                 const std::vector<QuorlElementRef>& children) const
{
    const QuorlListTemplates templates = quorlSelectListTemplates(children);
    const std::optional<int> count = lazyItemCount(*params);
    if (!templates.item || !count)
        return nullptr;
    if (templates.separator) {
        return tk::make<tk::SliverList>(
            {.key = params->getWidgetKey(),
             .delegate = tk::SliverChildDelegate::separated(
                 instancesOf(templates.item), instancesOf(templates.separator), *count)});
    }
    tk::SliverChildDelegate delegate =
        tk::SliverChildDelegate::builderOf(instancesOf(templates.item), count);
    if (const std::optional<double> extent = params->getExtent(Value(u"itemExtent"_qs))) {
        return tk::make<tk::SliverFixedExtentList>({.key = params->getWidgetKey(),
                                                    .itemExtent = *extent,
                                                    .delegate = std::move(delegate)});
    }
    return tk::make<tk::SliverList>(
        {.key = params->getWidgetKey(), .delegate = std::move(delegate)});
}

tk::ViewPtr QuorlSliverGridBuilderBuilder::build(const QuorlParamsRef& params,
                                                 const std::vector<QuorlElementRef>& children) const
{
    const QuorlListTemplates templates = quorlSelectListTemplates(children);
    const std::optional<int> count = lazyItemCount(*params);
    if (!templates.item || !count)
        return nullptr;
    tk::SliverGridDelegate grid;
    if (const auto maxExtent = params->get<double>(Value(u"maxCrossAxisExtent"_qs))) {
        grid = fixedCountGrid(*params, 1);
        grid.kind = tk::SliverGridDelegate::Kind::maxCrossAxisExtent;
        grid.maxCrossAxisExtent = *maxExtent;
    } else {
        grid = fixedCountGrid(*params, boundedColumnCount(*params));
    }
    grid.mainAxisExtent = params->get<double>(Value(u"mainAxisExtent"_qs));
    return tk::make<tk::SliverGrid>(
        {.key = params->getWidgetKey(),
         .gridDelegate = grid,
         .delegate = tk::SliverChildDelegate::builderOf(instancesOf(templates.item), count)});
}

QuorlElementBuilderRef makeListBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    static const QHash<QString, Make> builders = {
        {u"GridView"_qs, [] { return std::make_shared<QuorlGridViewBuilder>(); }},
        {u"GridView.builder"_qs, [] { return std::make_shared<QuorlGridViewBuilderBuilder>(); }},
        {u"ListView"_qs, [] { return std::make_shared<QuorlStaticListViewBuilder>(); }},
        {u"ListView.builder"_qs, [] { return std::make_shared<QuorlListViewBuilder>(); }},
        {u"SliverGrid"_qs, [] { return std::make_shared<QuorlSliverGridBuilder>(); }},
        {u"SliverGrid.builder"_qs,
         [] { return std::make_shared<QuorlSliverGridBuilderBuilder>(); }},
        {u"SliverList"_qs, [] { return std::make_shared<QuorlSliverListBuilder>(); }},
        {u"SliverList.builder"_qs,
         [] { return std::make_shared<QuorlSliverListBuilderBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
