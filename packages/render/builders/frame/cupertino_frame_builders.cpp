/*
 * Turns the elements of a Cupertino page and its grouped lists into toolkit views. The factory at
 * the end maps an element name to a new builder, and that builder's build() reads plain settings
 * from the params and nested views from the children, sorted out by slot id. The builders have no
 * fields, so what a later rebuild needs is captured in a closure. The page scaffold is the one
 * builder here that sets up such a rebuild, because it needs its navigation bar as a concrete type
 * and not as a finished view.
 */
#include "render/builders/frame/cupertino_frame_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/frame/slot_views.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "toolkit/cupertino/cupertino_list.h"
#include "toolkit/cupertino/cupertino_navigation_bar.h"
#include "toolkit/cupertino/cupertino_page_scaffold.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

// The navigation bar the page shows: the slot's view when it is a CupertinoNavigationBar (also
// under the renderer's wrappers); any other view there is dropped.
std::shared_ptr<const tk::CupertinoNavigationBar> navigationBarOf(const tk::ViewPtr& slot)
{
    return std::dynamic_pointer_cast<const tk::CupertinoNavigationBar>(quorlUnwrappedView(slot));
}

} // namespace

// Builds the body once, here, and the navigation bar inside the rebuild closure, so a change in
// the bar's parameters builds the bar again while the body view is reused from the captured props.
tk::ViewPtr
QuorlCupertinoPageScaffoldBuilder::build(const QuorlParamsRef& params,
                                         const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // A child with the id "child" wins over position; the first child without an id is the
    // fallback. With an id-less Text written before a child whose id is "child", the latter is the
    // body and the Text is not used.
    QuorlElementRef content = getChildById(children, Value(u"child"_qs));
    if (!content)
        content = quorlFirstChildWithoutId(children);
    tk::CupertinoPageScaffold::Props props;
    props.key = p.getWidgetKey();
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    props.resizeToAvoidBottomInset = p.getValue<bool>(Value(u"resizeToAvoidBottomInset"_qs), true);
    props.child = childOrEmptyBox(content ? buildWidgetFromQuorlElement(content) : nullptr);
    const QuorlElementRef bar = getChildById(children, Value(u"navigationBar"_qs));
    // The page takes the bar apart (it needs the bar's own type to know its opacity), so the
    // bar's own wrapper cannot follow the bar's parameters: the page does.
    return quorlRebuiltOnChildChanges({quorlReactiveParamsOf(bar)}, [props, bar] {
        // The closure can run many times and its captured props are const, so each run fills and
        // moves away a copy of its own.
        tk::CupertinoPageScaffold::Props page = props;
        if (bar)
            page.navigationBar = navigationBarOf(buildWidgetFromQuorlElement(bar));
        return tk::make<tk::CupertinoPageScaffold>(std::move(page));
    });
}

// Each slot is optional and goes to the bar as quorlSlotView gives it. Both "imply" switches count
// as true unless the document says otherwise.
tk::ViewPtr
QuorlCupertinoNavigationBarBuilder::build(const QuorlParamsRef& params,
                                          const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    return tk::make<tk::CupertinoNavigationBar>({
        .key = p.getWidgetKey(),
        .leading = quorlSlotView(children, u"leading"),
        .middle = quorlSlotView(children, u"middle"),
        .trailing = quorlSlotView(children, u"trailing"),
        .automaticallyImplyLeading = p.getValue<bool>(Value(u"automaticallyImplyLeading"_qs), true),
        .automaticallyImplyMiddle = p.getValue<bool>(Value(u"automaticallyImplyMiddle"_qs), true),
        .previousPageTitle = p.get<QString>(Value(u"previousPageTitle"_qs)),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
    });
}

// Every child that is neither header nor footer becomes a row, whatever other id it has, in the
// order of the children.
tk::ViewPtr
QuorlCupertinoListSectionBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::ViewPtr> rows;
    for (const QuorlElementRef& child : children) {
        // These two have places of their own below; without this skip they would show a second
        // time among the rows.
        if (quorlHasSlotId(child, u"header") || quorlHasSlotId(child, u"footer"))
            continue;
        // A child that builds nothing is left out, with no empty box in its place: a header and
        // three tiles, one of them without a title, give two rows.
        if (tk::ViewPtr row = buildWidgetFromQuorlElement(child))
            rows.push_back(std::move(row));
    }
    return tk::make<tk::CupertinoListSection>({
        .key = p.getWidgetKey(),
        .header = quorlSlotView(children, u"header"),
        .footer = quorlSlotView(children, u"footer"),
        .children = std::move(rows),
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .separatorColor = p.getColor(Value(u"separatorColor"_qs)),
        .margin = insets(p, u"margin"_qs).value_or(tk::EdgeInsets::zero()),
    });
}

// The title is the one slot a tile cannot do without: when it gives no view the whole tile is
// null, before any other parameter is read. The list section then drops that row.
tk::ViewPtr QuorlCupertinoListTileBuilder::build(const QuorlParamsRef& params,
                                                 const std::vector<QuorlElementRef>& children) const
{
    tk::ViewPtr title = quorlSlotView(children, u"title");
    if (!title)
        return nullptr;
    const QuorlParams& p = *params;
    // Stays an empty function when the document gives no callback, so the tile can tell that a tap
    // has nothing to call.
    std::function<void()> onTap;
    if (auto callback = p.getCallbackVariable(Value(u"onTap"_qs)))
        onTap = [callback] { quorlCallWithArguments(callback, {}); };
    // The toolkit takes the wider geometry type here, so given insets are wrapped; without them
    // the optional stays empty and no zero padding is forced on the tile.
    std::optional<tk::EdgeInsetsGeometry> padding;
    if (const std::optional<tk::EdgeInsets> given = insets(p, u"padding"_qs))
        padding = tk::EdgeInsetsGeometry(*given);
    return tk::make<tk::CupertinoListTile>({
        .key = p.getWidgetKey(),
        .title = std::move(title),
        .subtitle = quorlSlotView(children, u"subtitle"),
        .additionalInfo = quorlSlotView(children, u"additionalInfo"),
        .leading = quorlSlotView(children, u"leading"),
        .trailing = quorlSlotView(children, u"trailing"),
        .onTap = std::move(onTap),
        .padding = padding,
        .backgroundColor = p.getColor(Value(u"backgroundColor"_qs)),
        .backgroundColorActivated = p.getColor(Value(u"backgroundColorActivated"_qs)),
    });
}

// The table is filled on the first call and kept, but each call makes a new builder. Names are
// compared exactly, case included.
QuorlElementBuilderRef makeCupertinoFrameBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    static const QHash<QString, Make> builders = {
        {u"CupertinoListSection"_qs,
         [] { return std::make_shared<QuorlCupertinoListSectionBuilder>(); }},
        {u"CupertinoListTile"_qs, [] { return std::make_shared<QuorlCupertinoListTileBuilder>(); }},
        {u"CupertinoNavigationBar"_qs,
         [] { return std::make_shared<QuorlCupertinoNavigationBarBuilder>(); }},
        {u"CupertinoPageScaffold"_qs,
         [] { return std::make_shared<QuorlCupertinoPageScaffoldBuilder>(); }},
    };
    // The miss is handled before the call because an empty std::function throws when it is called.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
