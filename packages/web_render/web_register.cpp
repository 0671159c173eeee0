/*
 * Fills the default table that maps an element name to its web builder, and provides the table's
 * lookup and insert. Three static row lists supply the names: rows whose builder class is derived
 * from the name, rows that state a class shared with another element, and rows that only pass
 * through. The first two lists go through a factory table keyed by class name, with a pending
 * builder as fallback, except for toggle inputs, which take a configured control builder instead.
 * Every row ends in the same insert, which keeps the names in the order they were first added, so
 * row order carries into the table.
 */
#include "web_render/web_register.h"

#include "web_render/align_builders.h"
#include "web_render/animated_builders.h"
#include "web_render/box_builders.h"
#include "web_render/button_builders.h"
#include "web_render/effects_builders.h"
#include "web_render/embed_builder.h"
#include "web_render/feedback_builders.h"
#include "web_render/flex_builders.h"
#include "web_render/form_builders.h"
#include "web_render/list_builders.h"
#include "web_render/markdown_builder.h"
#include "web_render/media_builders.h"
#include "web_render/pointer_builders.h"
#include "web_render/sizing_builders.h"
#include "web_render/stack_builders.h"
#include "web_render/surface_builders.h"
#include "web_render/text_builders.h"
#include "web_render/toggle_builders.h"
#include "web_render/web_builder.h"

#include <functional>

namespace quorl {

namespace {

// The class of the builder of element `name` by the naming rule: every "." removed and the letter
// after it in upper case, followed by "WebBuilder".
QString builderClassFor(const QString& name)
{
    QString className;
    // Carries "the last character was a dot" over to the next character. A trailing dot therefore
    // just disappears, and two dots in a row act like one.
    bool upper = false;
    for (const QChar c : name) {
        if (c == u'.') {
            upper = true;
            continue;
        }
        // Without a preceding dot a letter is copied unchanged, so the first letter of the name
        // keeps its case. For example "SizedBox.expand" becomes "SizedBoxExpandWebBuilder", while
        // "Row" becomes "RowWebBuilder".
        className += upper ? c.toUpper() : c;
        // Cleared after each copied character, so that only the one letter after a dot is raised
        // and not the rest of the word.
        upper = false;
    }
    return className + QStringLiteral("WebBuilder");
}

// Classes whose pending builder is given the kind `multi`. The entries are class names, not
// element names, and must match the full spelling with the "WebBuilder" ending, because
// `builderOf` compares them exactly. It consults this list only when the class has no factory.
const QStringList& multiChildClasses()
{
    // Built on the first call and shared by later ones, so building the register does not recreate
    // the strings for each row.
    static const QStringList classes = {
        QStringLiteral("ColumnWebBuilder"),   QStringLiteral("RowWebBuilder"),
        QStringLiteral("FlexWebBuilder"),     QStringLiteral("StackWebBuilder"),
        QStringLiteral("WrapWebBuilder"),     QStringLiteral("ListViewWebBuilder"),
        QStringLiteral("GridViewWebBuilder"), QStringLiteral("SliverMainAxisGroupWebBuilder"),
        QStringLiteral("RichTextWebBuilder"), QStringLiteral("FormWebBuilder"),
    };
    return classes;
}

using BuilderFactory = std::function<std::shared_ptr<const WebBuilder>(const QString& name)>;

// Gives each builder class a callable of one common type, so that unrelated classes can sit in the
// same hash. `Builder` must be constructible from the element name alone; a builder that needs
// more, such as the toggle inputs with their config, cannot be made this way.
template <class Builder> BuilderFactory factory()
{
    // Each call makes a new builder with the name it is given. Two elements that share a class,
    // such as "AnimatedCrossFade" and "AnimatedSwitcher", therefore get separate instances, each
    // constructed with its own name.
    return [](const QString& name) { return std::make_shared<const Builder>(name); };
}

// The builder classes written so far; the other rows hold a pending builder of their class.
const QHash<QString, BuilderFactory>& writtenBuilders()
{
    // The key must equal the class name that `builderClassFor` derives or that a shared row
    // states. A misspelt key does not fail to compile: the lookup misses and the element silently
    // gets a pending builder.
    static const QHash<QString, BuilderFactory> builders = {
        {QStringLiteral("AnimatedContainerWebBuilder"), factory<AnimatedContainerWebBuilder>()},
        {QStringLiteral("AnimatedOpacityWebBuilder"), factory<AnimatedOpacityWebBuilder>()},
        {QStringLiteral("AnimatedDecoratedBoxWebBuilder"),
         factory<AnimatedDecoratedBoxWebBuilder>()},
        {QStringLiteral("AnimatedPositionedWebBuilder"), factory<AnimatedPositionedWebBuilder>()},
        {QStringLiteral("AnimatedEntranceWebBuilder"), factory<AnimatedEntranceWebBuilder>()},
        {QStringLiteral("RotationTransitionWebBuilder"), factory<RotationTransitionWebBuilder>()},
        {QStringLiteral("ScaleTransitionWebBuilder"), factory<ScaleTransitionWebBuilder>()},
        {QStringLiteral("SlideTransitionWebBuilder"), factory<SlideTransitionWebBuilder>()},
        {QStringLiteral("AnimationWebBuilder"), factory<AnimationWebBuilder>()},
        {QStringLiteral("PassthroughWebBuilder"), factory<PassthroughWebBuilder>()},
        {QStringLiteral("ListViewWebBuilder"), factory<ListViewWebBuilder>()},
        {QStringLiteral("GridViewWebBuilder"), factory<GridViewWebBuilder>()},
        {QStringLiteral("SliverMainAxisGroupWebBuilder"), factory<SliverMainAxisGroupWebBuilder>()},
        {QStringLiteral("SingleChildScrollViewWebBuilder"),
         factory<SingleChildScrollViewWebBuilder>()},
        {QStringLiteral("SliverPaddingWebBuilder"), factory<SliverPaddingWebBuilder>()},
        {QStringLiteral("SliverConstrainedBoxWebBuilder"),
         factory<SliverConstrainedBoxWebBuilder>()},
        {QStringLiteral("SliverFillRemainingWebBuilder"), factory<SliverFillRemainingWebBuilder>()},
        {QStringLiteral("RowWebBuilder"), factory<RowWebBuilder>()},
        {QStringLiteral("ColumnWebBuilder"), factory<ColumnWebBuilder>()},
        {QStringLiteral("FlexWebBuilder"), factory<FlexWebBuilder>()},
        {QStringLiteral("WrapWebBuilder"), factory<WrapWebBuilder>()},
        {QStringLiteral("ExpandedWebBuilder"), factory<ExpandedWebBuilder>()},
        {QStringLiteral("FlexibleWebBuilder"), factory<FlexibleWebBuilder>()},
        {QStringLiteral("SpacerWebBuilder"), factory<SpacerWebBuilder>()},
        {QStringLiteral("StackWebBuilder"), factory<StackWebBuilder>()},
        {QStringLiteral("PositionedWebBuilder"), factory<PositionedWebBuilder>()},
        {QStringLiteral("AlignWebBuilder"), factory<AlignWebBuilder>()},
        {QStringLiteral("CenterWebBuilder"), factory<CenterWebBuilder>()},
        {QStringLiteral("PaddingWebBuilder"), factory<PaddingWebBuilder>()},
        {QStringLiteral("SafeAreaWebBuilder"), factory<SafeAreaWebBuilder>()},
        {QStringLiteral("SliverSafeAreaWebBuilder"), factory<SliverSafeAreaWebBuilder>()},
        {QStringLiteral("SizedBoxWebBuilder"), factory<SizedBoxWebBuilder>()},
        {QStringLiteral("SizedBoxExpandWebBuilder"), factory<SizedBoxExpandWebBuilder>()},
        {QStringLiteral("SizedBoxShrinkWebBuilder"), factory<SizedBoxShrinkWebBuilder>()},
        {QStringLiteral("SizedBoxSquareWebBuilder"), factory<SizedBoxSquareWebBuilder>()},
        {QStringLiteral("ConstrainedBoxWebBuilder"), factory<ConstrainedBoxWebBuilder>()},
        {QStringLiteral("AspectRatioWebBuilder"), factory<AspectRatioWebBuilder>()},
        {QStringLiteral("FractionallySizedBoxWebBuilder"),
         factory<FractionallySizedBoxWebBuilder>()},
        {QStringLiteral("LimitedBoxWebBuilder"), factory<LimitedBoxWebBuilder>()},
        {QStringLiteral("UnconstrainedBoxWebBuilder"), factory<UnconstrainedBoxWebBuilder>()},
        {QStringLiteral("OverflowBoxWebBuilder"), factory<OverflowBoxWebBuilder>()},
        {QStringLiteral("IntrinsicWidthWebBuilder"), factory<IntrinsicWidthWebBuilder>()},
        {QStringLiteral("IntrinsicHeightWebBuilder"), factory<IntrinsicHeightWebBuilder>()},
        {QStringLiteral("FittedBoxWebBuilder"), factory<FittedBoxWebBuilder>()},
        {QStringLiteral("ClipRRectWebBuilder"), factory<ClipRRectWebBuilder>()},
        {QStringLiteral("DecoratedBoxWebBuilder"), factory<DecoratedBoxWebBuilder>()},
        {QStringLiteral("ColoredBoxWebBuilder"), factory<ColoredBoxWebBuilder>()},
        {QStringLiteral("CircleAvatarWebBuilder"), factory<CircleAvatarWebBuilder>()},
        {QStringLiteral("MaterialWebBuilder"), factory<MaterialWebBuilder>()},
        {QStringLiteral("BottomSheetWebBuilder"), factory<BottomSheetWebBuilder>()},
        {QStringLiteral("DrawerWebBuilder"), factory<DrawerWebBuilder>()},
        {QStringLiteral("BottomAppBarWebBuilder"), factory<BottomAppBarWebBuilder>()},
        {QStringLiteral("OffstageWebBuilder"), factory<OffstageWebBuilder>()},
        {QStringLiteral("MouseRegionWebBuilder"), factory<MouseRegionWebBuilder>()},
        {QStringLiteral("IgnorePointerWebBuilder"), factory<IgnorePointerWebBuilder>()},
        {QStringLiteral("MarkdownWebBuilder"), factory<MarkdownWebBuilder>()},
        {QStringLiteral("TextWebBuilder"), factory<TextWebBuilder>()},
        {QStringLiteral("RichTextWebBuilder"), factory<RichTextWebBuilder>()},
        {QStringLiteral("ImageWebBuilder"), factory<ImageWebBuilder>()},
        {QStringLiteral("IconWebBuilder"), factory<IconWebBuilder>()},
        {QStringLiteral("ContainerWebBuilder"), factory<ContainerWebBuilder>()},
        {QStringLiteral("CardWebBuilder"), factory<CardWebBuilder>()},
        {QStringLiteral("DividerWebBuilder"), factory<DividerWebBuilder>()},
        {QStringLiteral("DialogWebBuilder"), factory<DialogWebBuilder>()},
        {QStringLiteral("PlaceholderWebBuilder"), factory<PlaceholderWebBuilder>()},
        {QStringLiteral("InkWellWebBuilder"), factory<InkWellWebBuilder>()},
        {QStringLiteral("OpacityWebBuilder"), factory<OpacityWebBuilder>()},
        {QStringLiteral("FadeTransitionWebBuilder"), factory<FadeTransitionWebBuilder>()},
        {QStringLiteral("VisibilityWebBuilder"), factory<VisibilityWebBuilder>()},
        {QStringLiteral("ThemeWebBuilder"), factory<ThemeWebBuilder>()},
        {QStringLiteral("LinearProgressIndicatorWebBuilder"),
         factory<LinearProgressIndicatorWebBuilder>()},
        {QStringLiteral("CircularProgressIndicatorWebBuilder"),
         factory<CircularProgressIndicatorWebBuilder>()},
        {QStringLiteral("SearchBarWebBuilder"), factory<SearchBarWebBuilder>()},
        {QStringLiteral("BannerWebBuilder"), factory<BannerWebBuilder>()},
        {QStringLiteral("HtmlEmbedWebBuilder"), factory<HtmlEmbedWebBuilder>()},
        {QStringLiteral("ElevatedButtonWebBuilder"), factory<ElevatedButtonWebBuilder>()},
        {QStringLiteral("FilledButtonWebBuilder"), factory<FilledButtonWebBuilder>()},
        {QStringLiteral("TextButtonWebBuilder"), factory<TextButtonWebBuilder>()},
        {QStringLiteral("OutlinedButtonWebBuilder"), factory<OutlinedButtonWebBuilder>()},
        {QStringLiteral("IconButtonWebBuilder"), factory<IconButtonWebBuilder>()},
        {QStringLiteral("FloatingActionButtonWebBuilder"),
         factory<FloatingActionButtonWebBuilder>()},
        {QStringLiteral("ButtonWebBuilder"), factory<ButtonWebBuilder>()},
        {QStringLiteral("CupertinoButtonWebBuilder"), factory<CupertinoButtonWebBuilder>()},
        {QStringLiteral("CupertinoActionWebBuilder"), factory<CupertinoActionWebBuilder>()},
        {QStringLiteral("CupertinoSliderWebBuilder"), factory<CupertinoSliderWebBuilder>()},
        {QStringLiteral("ColorFilteredWebBuilder"), factory<ColorFilteredWebBuilder>()},
        {QStringLiteral("TextFieldWebBuilder"), factory<TextFieldWebBuilder>()},
        {QStringLiteral("TextFormFieldWebBuilder"), factory<TextFormFieldWebBuilder>()},
        {QStringLiteral("CupertinoTextFieldWebBuilder"), factory<CupertinoTextFieldWebBuilder>()},
        {QStringLiteral("FormWebBuilder"), factory<FormWebBuilder>()},
        {QStringLiteral("BackdropFilterWebBuilder"), factory<BackdropFilterWebBuilder>()},
        {QStringLiteral("ImageFilteredWebBuilder"), factory<ImageFilteredWebBuilder>()},
        {QStringLiteral("ShaderMaskWebBuilder"), factory<ShaderMaskWebBuilder>()},
        {QStringLiteral("TransformWebBuilder"), factory<TransformWebBuilder>()},
        {QStringLiteral("CupertinoActivityIndicatorWebBuilder"),
         factory<CupertinoActivityIndicatorWebBuilder>()},
    };
    // Returned by reference, so the separate calls in `builderOf` that fetch the iterator and the
    // end marker refer to the same hash.
    return builders;
}

// Makes the builder for one row. `className` chooses the type, while `name` is what the builder is
// constructed with, so the two may differ: "InkResponse" with "InkWellWebBuilder" yields an
// InkWell builder that was given the name "InkResponse". The result is never null, as a class
// without a factory gets a pending builder.
std::shared_ptr<const WebBuilder> builderOf(const QString& name, const QString& className)
{
    // The lookup is by class and not by element name, which lets several elements reach one
    // factory.
    if (const auto written = writtenBuilders().constFind(className);
        written != writtenBuilders().constEnd())
        return (*written)(name);
    // A pending builder has no class of its own to tell how it takes children, so the kind is
    // worked out here from the class name. A class that is not listed counts as a single `widget`.
    const WebBuilder::Kind kind = multiChildClasses().contains(className)
                                      ? WebBuilder::Kind::multi
                                      : WebBuilder::Kind::widget;
    // Keeps both the element name and the intended class, so the element still has an entry in the
    // table before its builder class exists.
    return std::make_shared<const PendingWebBuilder>(name, className, kind);
}

// What a toggle input needs beyond its element name, which is the key of its row. These inputs
// share one builder type and differ only in this data.
struct ToggleRow {
    // Points to a string literal, which lives as long as the program, so the row does not own or
    // free it.
    const char16_t* className;
    // Filled by position in `toggleRows`, so the order of the strings there must follow the order
    // of the fields in `WebControlConfig`.
    WebControlConfig config;
};

// The toggle inputs among the rows that follow the naming rule.
const QHash<QString, ToggleRow>& toggleRows()
{
    // Each key must also stand in `kNamingRuleRows`, since `defaults` looks here only while
    // walking that list; a row added here alone would register nothing. Radio departs from the
    // other rows in two places: its second entry is "groupValue" instead of "value", and its
    // fourth is left unset.
    static const QHash<QString, ToggleRow> rows = {
        {QStringLiteral("Slider"),
         {u"SliderWebBuilder",
          {QStringLiteral("range"), QStringLiteral("value"), QStringLiteral("value"),
           QStringLiteral("number"), QStringLiteral("input")}}},
        {QStringLiteral("Checkbox"),
         {u"CheckboxWebBuilder",
          {QStringLiteral("checkbox"), QStringLiteral("value"), QStringLiteral("checked"),
           QStringLiteral("bool"), QStringLiteral("change")}}},
        {QStringLiteral("Radio"),
         {u"RadioWebBuilder",
          {QStringLiteral("radio"), QStringLiteral("groupValue"), QStringLiteral("checked"),
           std::nullopt, QStringLiteral("change")}}},
        {QStringLiteral("Switch"),
         {u"SwitchWebBuilder",
          {QStringLiteral("checkbox"), QStringLiteral("value"), QStringLiteral("checked"),
           QStringLiteral("bool"), QStringLiteral("change")}}},
        {QStringLiteral("CupertinoSwitch"),
         {u"CupertinoSwitchWebBuilder",
          {QStringLiteral("checkbox"), QStringLiteral("value"), QStringLiteral("checked"),
           QStringLiteral("bool"), QStringLiteral("change")}}},
    };
    return rows;
}

// Element names whose class follows from the name. To add an element, put its name here and its
// derived class in `writtenBuilders`, or its settings in `toggleRows` if it is a toggle input. The
// entries are plain pointers to literals, so nothing has to be constructed at program start;
// `defaults` turns them into strings.
const char16_t* const kNamingRuleRows[] = {
    u"Column",
    u"Row",
    u"Flex",
    u"Center",
    u"Padding",
    u"SizedBox",
    u"SizedBox.expand",
    u"SizedBox.shrink",
    u"SizedBox.square",
    u"Image",
    u"Container",
    u"Stack",
    u"Wrap",
    u"Positioned",
    u"Align",
    u"Expanded",
    u"Flexible",
    u"Spacer",
    u"SingleChildScrollView",
    u"ConstrainedBox",
    u"AspectRatio",
    u"ClipRRect",
    u"DecoratedBox",
    u"ColoredBox",
    u"CircleAvatar",
    u"Card",
    u"Divider",
    u"FittedBox",
    u"Icon",
    u"Dialog",
    u"Text",
    u"Markdown",
    u"Placeholder",
    u"HtmlEmbed",
    u"Button",
    u"ElevatedButton",
    u"FilledButton",
    u"TextButton",
    u"OutlinedButton",
    u"IconButton",
    u"FloatingActionButton",
    u"TextField",
    u"Slider",
    u"Checkbox",
    u"Radio",
    u"Switch",
    u"Theme",
    u"ListView",
    u"GridView",
    u"AnimatedContainer",
    u"AnimatedOpacity",
    u"AnimatedDecoratedBox",
    u"InkWell",
    u"MouseRegion",
    u"IgnorePointer",
    u"SafeArea",
    u"SliverPadding",
    u"SliverConstrainedBox",
    u"SliverMainAxisGroup",
    u"SliverFillRemaining",
    u"SliverSafeArea",
    u"Opacity",
    u"Visibility",
    u"Offstage",
    u"ColorFiltered",
    u"BackdropFilter",
    u"ImageFiltered",
    u"ShaderMask",
    u"FractionallySizedBox",
    u"LimitedBox",
    u"UnconstrainedBox",
    u"OverflowBox",
    u"Drawer",
    u"BottomAppBar",
    u"Transform",
    u"FadeTransition",
    u"RotationTransition",
    u"ScaleTransition",
    u"SlideTransition",
    u"LinearProgressIndicator",
    u"CircularProgressIndicator",
    u"SearchBar",
    u"Banner",
    u"RichText",
    u"TextFormField",
    u"Form",
    u"IntrinsicHeight",
    u"IntrinsicWidth",
    u"CupertinoButton",
    u"CupertinoSwitch",
    u"CupertinoSlider",
    u"CupertinoTextField",
    u"CupertinoActivityIndicator",
    u"Material",
    u"BottomSheet",
    u"AnimatedPositioned",
    u"Animation",
};

// Elements that reuse the builder of another one, as pairs of element name and class name. The
// class is written out because the naming rule would give a different one: "SelectableText" would
// lead to "SelectableTextWebBuilder", which has no factory, and so to a pending builder.
const std::pair<const char16_t*, const char16_t*> kSharedClassRows[] = {
    {u"SelectableText", u"TextWebBuilder"},
    {u"InkResponse", u"InkWellWebBuilder"},
    {u"SliverVisibility", u"VisibilityWebBuilder"},
    {u"SliverOffstage", u"OffstageWebBuilder"},
    {u"SliverOpacity", u"OpacityWebBuilder"},
    {u"AnimatedCrossFade", u"AnimatedEntranceWebBuilder"},
    {u"AnimatedSwitcher", u"AnimatedEntranceWebBuilder"},
    {u"CupertinoDialogAction", u"CupertinoActionWebBuilder"},
    {u"CupertinoActionSheetAction", u"CupertinoActionWebBuilder"},
};

// Elements that all get a `PassthroughWebBuilder`, each its own instance constructed with the
// element's name. They skip the class lookup, so neither the naming rule nor the factory table
// affects them.
const char16_t* const kPassthroughRows[] = {
    u"State",
    u"Storage",
    u"HttpHeaders",
    u"Macros",
    u"Chain",
    u"JsonData",
    u"HttpData",
    u"FilterData",
    u"MapValue",
    u"TimeData",
    u"GeoData",
    u"AppMainBuilder",
    u"AppRoute",
    u"GestureDetector",
    u"Listener",
    u"AbsorbPointer",
    u"Tooltip",
    u"Semantics",
    u"Hero",
    u"FocusScope",
    u"AutofillGroup",
    u"FocusTraversalGroup",
    u"FocusTraversalOrder",
    u"FocusableActionDetector",
    u"PopScope",
    u"SliverToBoxAdapter",
    u"Scrollbar",
    u"RefreshIndicator",
    u"InteractiveViewer",
    u"MediaQuery",
    u"OrientationBuilder",
    u"ViewportData",
    u"DefaultTabController",
    u"Baseline",
    u"PopupMenuButton",
};

} // namespace

// Builds a fresh table on every call, so a caller can add to or replace entries in its copy
// without changing what the next call returns. The three lists are added one after another; if a
// name stood in two of them, the later builder would win but keep the earlier position.
WebRegister WebRegister::defaults()
{
    WebRegister table;
    for (const char16_t* row : kNamingRuleRows) {
        const QString name = QString::fromUtf16(row);
        // Toggle inputs have to be caught before the general path. "Slider" has no entry in
        // `writtenBuilders`, so `builderOf` would turn it into a pending builder without its
        // config.
        if (const auto toggle = toggleRows().constFind(name); toggle != toggleRows().constEnd()) {
            table.add(std::make_shared<const WebControlBuilder>(
                name, QString::fromUtf16(toggle->className), toggle->config));
            // Skips the general path, whose `add` would otherwise replace the control builder just
            // stored under the same name.
            continue;
        }
        table.add(builderOf(name, builderClassFor(name)));
    }
    // Both halves of the pair are passed on as they stand, without `builderClassFor`, as the class
    // does not follow from the name here.
    for (const auto& [row, className] : kSharedClassRows)
        table.add(builderOf(QString::fromUtf16(row), QString::fromUtf16(className)));
    for (const char16_t* row : kPassthroughRows)
        table.add(std::make_shared<const PassthroughWebBuilder>(QString::fromUtf16(row)));
    return table;
}

// Looks up the builder for exactly this element name; upper and lower case matter, and dots are
// part of the name, so "SizedBox" and "SizedBox.expand" are separate entries. Returns null for an
// unknown name, which the caller has to check.
const WebBuilder* WebRegister::find(const QString& name) const
{
    const auto found = m_builders.constFind(name);
    // The pointer does not own the builder. It can dangle once the table is destroyed or `add`
    // replaces the entry, unless something else still shares the builder.
    return found == m_builders.constEnd() ? nullptr : found->get();
}

// Stores a builder under the name it reports itself, so callers cannot file it under a different
// one. Adding a second builder with the same name replaces the first.
void WebRegister::add(std::shared_ptr<const WebBuilder> builder)
{
    // A null builder is ignored, which also keeps the `name()` call below from dereferencing null
    // and means a stored entry always points to a builder.
    if (!builder)
        return;
    // Read before the pointer is moved into the hash below, after which `builder` is empty.
    const QString name = builder->name();
    // Has to run before the insert, which would make the name look known every time and leave the
    // order list empty. A replaced name is not appended again, so it appears once and keeps its
    // first place.
    if (!m_builders.contains(name))
        m_order.append(name);
    m_builders.insert(name, std::move(builder));
}

} // namespace quorl
