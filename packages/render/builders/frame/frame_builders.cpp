/*
 * Builds the Material page frame: the scaffold, its two kinds of bar and the drawer. The scaffold
 * picks its parts from the children by slot id, gives the app bar a preferred size when it lacks
 * one, and hands everything to the toolkit in one props value. If dialogs declared by id are
 * written under it, the result is a stack with the scaffold at the bottom and the dialogs mounted
 * above. The bars and the drawer mostly copy parameters across, leaving optional ones empty when
 * the document does not set them. The factory at the end picks the builder by element name.
 */
#include "render/builders/frame/frame_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/frame/slot_views.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/values/button_style_parsers.h"
#include "render/values/enum_parsers.h"

#include "element_parser/markup/element.h"

#include "toolkit/material/app_bar.h"
#include "toolkit/material/bottom_app_bar.h"
#include "toolkit/material/drawer.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/preferred_size.h"
#include "toolkit/widgets/stack_views.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace quorl {

using namespace builderReads;

namespace {

// Used only for an app bar slot whose view has no preferred size of its own, and only while
// "appBarHeight" is not given.
constexpr double kDefaultAppBarHeight = 56;

// Pairs a document word with its toolkit value. The word is a null-terminated literal, so a view
// can be compared with it directly.
struct LocationWord {
    const char16_t* word;
    tk::FloatingActionButtonLocation location;
};

// The count must match the list. Set too high, it adds entries with a null word, which compares
// equal to an empty word, and parseLocation would then stop there instead of reaching its
// fallback.
constexpr std::array<LocationWord, 9> kLocations{{
    {u"centerFloat", tk::FloatingActionButtonLocation::centerFloat},
    {u"centerDocked", tk::FloatingActionButtonLocation::centerDocked},
    {u"endFloat", tk::FloatingActionButtonLocation::endFloat},
    {u"endDocked", tk::FloatingActionButtonLocation::endDocked},
    {u"startFloat", tk::FloatingActionButtonLocation::startFloat},
    {u"startDocked", tk::FloatingActionButtonLocation::startDocked},
    {u"miniStartFloat", tk::FloatingActionButtonLocation::miniStartFloat},
    {u"miniEndFloat", tk::FloatingActionButtonLocation::miniEndFloat},
    {u"miniCenterFloat", tk::FloatingActionButtonLocation::miniCenterFloat},
}};

// Shared by the app bar and the drawer. Null means that no shape was given and leaves the choice
// to the toolkit.
std::shared_ptr<const tk::OutlinedBorder> outlinedShape(const QuorlParams& p)
{
    if (const QuorlParamsRef shape = object(p, u"shape"_qs))
        return QuorlValueParser::parseOutlinedBorder(*shape);
    return nullptr;
}

// The app bar slot's view with the preferred size the page gives it: its own (an AppBar's, also
// under the renderer's wrappers), else the full width and `height`.
tk::ViewPtr sizedAppBar(const tk::ViewPtr& built, double height)
{
    // Nothing to do for an empty slot, or for a view that already tells its size itself.
    if (!built || tk::preferredSizeOf(built))
        return built;
    // A wrapper around the bar hides the bar's size, so the size is read from the view inside. The
    // wrapped view still becomes the child below, which keeps what the wrapper does.
    const std::optional<tk::Size> own = tk::preferredSizeOf(quorlUnwrappedView(built));
    // A plain box in the slot, with no "appBarHeight" set, gets an infinite width and a height of
    // 56. An AppBar under a wrapper keeps its own size, and `height` is ignored.
    const tk::Size size = own.value_or(tk::Size{std::numeric_limits<double>::infinity(), height});
    return tk::make<tk::PreferredSize>({.preferredSize = size, .child = built});
}

// The id "body" wins over position. When that child exists but builds nothing the body is null;
// the search does not go on to the children without an id.
tk::ViewPtr scaffoldBody(const std::vector<QuorlElementRef>& children)
{
    if (const QuorlElementRef body = getChildById(children, Value(u"body"_qs)))
        return buildWidgetFromQuorlElement(body);
    if (const QuorlElementRef first = quorlFirstChildWithoutId(children))
        return buildWidgetFromQuorlElement(first);
    return nullptr;
}

// The ids of the Scaffold's slots; a child under any other id takes no place in the page.
constexpr std::array<const char16_t*, 7> kScaffoldSlots{
    u"appBar",     u"body",      u"floatingActionButton",
    u"drawer",     u"endDrawer", u"bottomNavigationBar",
    u"bottomSheet"};

// A "Dialog" with an id that is none of the slots: declared by name for the navigator, it shows
// nothing where it stands, but it must be mounted to be declared.
bool isDeclaredDialog(const QuorlElementRef& child)
{
    // The name is the cheapest test and rules out most children before their parameters are looked
    // at.
    if (child->name() != u"Dialog")
        return false;
    // Without a usable id there is no name to declare the dialog by. Such a dialog is an ordinary
    // child, and without any id it can even become the body.
    const Value* id = child->params().find(Value(u"id"_qs));
    if (!id || !id->isString() || id->toString().isEmpty())
        return false;
    // A Dialog whose id is "drawer", say, is the content of that slot. Counting it here as well
    // would mount it twice.
    return std::ranges::none_of(kScaffoldSlots,
                                [&](const char16_t* slot) { return quorlHasSlotId(child, slot); });
}

// Whether the Scaffold writes a declared dialog, also one a false "if" leaves out now: the frame
// keeps one shape while a dialog comes and goes, so the page below it keeps its state. The
// included children all stand under the Scaffold element; without any there is no page to keep.
bool writesADeclaredDialog(const std::vector<QuorlElementRef>& children)
{
    // The parent is reached through the first child because the builder is handed only the
    // children and the params, not its own element.
    if (children.empty() || !children.front()->parent())
        return false;
    // Asks the parent's own child list and not `children`, since a dialog that is left out at the
    // moment is missing from the latter.
    return std::ranges::any_of(children.front()->parent()->childElements(), isDeclaredDialog);
}

// The Scaffold with its declared dialogs mounted beside it: each an empty box at the top left
// corner, so the page lays out and paints as without them.
tk::ViewPtr withDeclaredDialogs(tk::ViewPtr scaffold, const std::vector<QuorlElementRef>& children)
{
    // The scaffold must be the first layer: a stack paints in list order, so the dialogs lie above
    // the page, and the page keeps the same place however many of them follow.
    std::vector<tk::ViewPtr> layers{std::move(scaffold)};
    for (const QuorlElementRef& child : children) {
        // Only the children included now are walked here. With two dialogs written and one left
        // out, the stack has two layers; with both left out it still has one, the scaffold.
        if (!isDeclaredDialog(child))
            continue;
        if (tk::ViewPtr dialog = buildWidgetFromQuorlElement(child))
            layers.push_back(tk::make<tk::Positioned>({.left = 0.0, .top = 0.0, .child = dialog}));
    }
    return tk::make<tk::Stack>({.alignment = tk::Alignment::topLeft(),
                                .fit = tk::StackFit::passthrough,
                                .clipBehavior = tk::Clip::none,
                                .children = std::move(layers)});
}

} // namespace

// ---- Scaffold

tk::FloatingActionButtonLocation QuorlScaffoldBuilder::parseLocation(QStringView word)
{
    // The match is exact, case included: "endDocked" is found, while "enddocked" and an empty word
    // run through the whole table to the fallback.
    for (const LocationWord& entry : kLocations) {
        if (word == entry.word)
            return entry.location;
    }
    return tk::FloatingActionButtonLocation::endFloat;
}

// Fills the props slot by slot, then decides whether the page needs the stack for dialogs. The
// widget key goes to the scaffold in both cases, never to the stack around it.
tk::ViewPtr QuorlScaffoldBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    const double appBarHeight = p.getValue<double>(Value(u"appBarHeight"_qs), kDefaultAppBarHeight);
    tk::Scaffold::Props props;
    props.key = p.getWidgetKey();
    // The height reaches only a bar without a size of its own; for an AppBar, "toolbarHeight" on
    // the AppBar element is the parameter that counts.
    props.appBar = sizedAppBar(quorlSlotView(children, u"appBar"), appBarHeight);
    props.body = scaffoldBody(children);
    props.floatingActionButton = quorlSlotView(children, u"floatingActionButton");
    props.floatingActionButtonLocation =
        parseLocation(p.getValue<QString>(Value(u"floatingActionButtonLocation"_qs)));
    props.drawer = quorlSlotView(children, u"drawer");
    props.endDrawer = quorlSlotView(children, u"endDrawer");
    props.bottomNavigationBar = quorlSlotView(children, u"bottomNavigationBar");
    props.bottomSheet = quorlSlotView(children, u"bottomSheet");
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    // Written only when given, so the toolkit's default for this switch stays in force. The three
    // switches after it get their defaults here instead.
    if (const std::optional<bool> resize = p.get<bool>(Value(u"resizeToAvoidBottomInset"_qs)))
        props.resizeToAvoidBottomInset = *resize;
    props.primary = p.getValue<bool>(Value(u"primary"_qs), true);
    props.extendBody = p.getValue<bool>(Value(u"extendBody"_qs), false);
    props.extendBodyBehindAppBar = p.getValue<bool>(Value(u"extendBodyBehindAppBar"_qs), false);
    tk::ViewPtr scaffold = tk::make<tk::Scaffold>(std::move(props));
    // Tests what is written, not what is included now. Testing the included children would add and
    // remove the stack as a dialog comes and goes, and the page would move in the tree and lose
    // its state.
    if (!writesADeclaredDialog(children))
        return scaffold;
    return withDeclaredDialogs(std::move(scaffold), children);
}

// ---- AppBar

tk::ViewPtr QuorlAppBarBuilder::build(const QuorlParamsRef& params,
                                      const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    std::vector<tk::ViewPtr> actions;
    // The one slot that may hold several children: each child with the id "action" adds a button
    // area in order, and one that builds nothing leaves no gap.
    for (const QuorlElementRef& action : quorlChildrenWithId(children, u"action")) {
        if (tk::ViewPtr view = buildWidgetFromQuorlElement(action))
            actions.push_back(std::move(view));
    }
    tk::AppBar::Props props;
    props.key = p.getWidgetKey();
    props.title = quorlSlotView(children, u"title");
    props.leading = quorlSlotView(children, u"leading");
    props.actions = std::move(actions);
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    props.foregroundColor = p.getColor(Value(u"foregroundColor"_qs));
    props.shadowColor = p.getColor(Value(u"shadowColor"_qs));
    props.surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs));
    // These measures stay empty when they are not given, which differs from passing zero: an
    // elevation of 0 asks for a flat bar, an empty one leaves it to the toolkit.
    props.elevation = p.get<double>(Value(u"elevation"_qs));
    props.scrolledUnderElevation = p.get<double>(Value(u"scrolledUnderElevation"_qs));
    props.toolbarHeight = p.get<double>(Value(u"toolbarHeight"_qs));
    props.leadingWidth = p.get<double>(Value(u"leadingWidth"_qs));
    props.titleSpacing = p.get<double>(Value(u"titleSpacing"_qs));
    props.centerTitle = p.get<bool>(Value(u"centerTitle"_qs));
    props.automaticallyImplyLeading =
        p.getValue<bool>(Value(u"automaticallyImplyLeading"_qs), true);
    props.shape = outlinedShape(p);
    props.toolbarOpacity = p.getValue<double>(Value(u"toolbarOpacity"_qs), 1.0);
    // Left empty without a word, while the bottom bar below falls back to Clip::none.
    props.clipBehavior = optionalEnum(p, u"clipBehavior"_qs, QuorlValueParser::parseClip);
    return tk::make<tk::AppBar>(std::move(props));
}

// ---- BottomAppBar

tk::ViewPtr QuorlBottomAppBarBuilder::build(const QuorlParamsRef& params,
                                            const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    tk::BottomAppBar::Props props;
    props.key = p.getWidgetKey();
    props.color = p.getColor(Value(u"color"_qs));
    props.shadowColor = p.getColor(Value(u"shadowColor"_qs));
    props.surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs));
    props.elevation = p.get<double>(Value(u"elevation"_qs));
    props.height = p.get<double>(Value(u"height"_qs));
    // Whatever is written there asks for the notch; only the circular one exists.
    if (!p.get<Value>(Value(u"notchShape"_qs)).value_or(Value()).isNull())
        props.shape = std::make_shared<tk::CircularNotchedRectangle>();
    // Read whether or not there is a notch; without a shape there is no notch for the margin to
    // act on.
    props.notchMargin = p.getValue<double>(Value(u"notchMargin"_qs), 4.0);
    props.padding = insets(p, u"padding"_qs);
    props.clipBehavior = enumOr(p, u"clipBehavior"_qs, QuorlValueParser::parseClip, tk::Clip::none);
    // Passed on as it came, also when it is null; no empty box is put in its place.
    props.child = child;
    return tk::make<tk::BottomAppBar>(std::move(props));
}

// ---- Drawer

tk::ViewPtr QuorlDrawerBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    tk::Drawer::Props props;
    props.key = p.getWidgetKey();
    props.backgroundColor = p.getColor(Value(u"backgroundColor"_qs));
    props.shadowColor = p.getColor(Value(u"shadowColor"_qs));
    props.surfaceTintColor = p.getColor(Value(u"surfaceTintColor"_qs));
    props.elevation = p.get<double>(Value(u"elevation"_qs));
    props.width = p.get<double>(Value(u"width"_qs));
    props.shape = outlinedShape(p);
    props.clipBehavior = optionalEnum(p, u"clipBehavior"_qs, QuorlValueParser::parseClip);
    props.child = child;
    return tk::make<tk::Drawer>(std::move(props));
}

// The table is built once, on the first call, and shared by later ones. Each hit runs its maker,
// so two elements never get the same builder object from here.
QuorlElementBuilderRef makeFrameBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    static const QHash<QString, Make> builders = {
        {u"AppBar"_qs, [] { return std::make_shared<QuorlAppBarBuilder>(); }},
        {u"BottomAppBar"_qs, [] { return std::make_shared<QuorlBottomAppBarBuilder>(); }},
        {u"Drawer"_qs, [] { return std::make_shared<QuorlDrawerBuilder>(); }},
        {u"Scaffold"_qs, [] { return std::make_shared<QuorlScaffoldBuilder>(); }},
    };
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
