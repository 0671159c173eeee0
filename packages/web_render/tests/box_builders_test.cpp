/*
 * Checks the node trees that sizing, painting and pointer builders make from short markup by
 * comparing a text dump with an expected string. Most tests pass the markup and an optional child
 * to `build`, and `dump` writes one line per node with children indented by two spaces. Child
 * nodes carry flags for the axes they fill, and many cases check whether a wrapper hands these on
 * or replaces them with a size of its own. The last two tests use a register directly: one checks
 * the builder class behind each element name, the other runs builders twice on the same parsed
 * element.
 */
#include "web_render/pointer_builders.h"
#include "web_render/sizing_builders.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using BoxBuildersTest = BuilderTest;

// The grid tail that the ConstrainedBox and IgnorePointer tests append to their expected styles.
// The case tables spell the same text out because their rows hold plain `char16_t` literals, which
// cannot be joined with a QString. The 0 minimum in `minmax(0, 1fr)` lets a track shrink below the
// size of its content.
const QString kGrid = u"display: grid; grid-template-rows: minmax(0, 1fr); "
                      u"grid-template-columns: minmax(0, 1fr)"_qs;

// A size given on one axis takes that axis out of the fill flags: with `width:100` around a child
// that fills both, only `fillsHeight` is left on the box. A length may be a number or a text: ' 30
// ' is trimmed and becomes 30px, '50%' keeps its unit, and 'wide' is dropped without losing the
// valid height beside it.
TEST_F(BoxBuildersTest, SizedBoxFamily)
{
    struct SizedCase {
        const char* name;
        const char16_t* markup;
        // False builds the box with a null child, so the expected dump has only the line of the
        // box itself.
        bool withChild;
        // A node line holds the tag, then the fill flags, then the styles in braces in the order
        // they were set. The comparison is exact, so a change in style order or the final line
        // break fails the case.
        const char16_t* dump;
    };
    // The child fills both axes: the box passes on the fill of each axis it leaves unsized.
    const SizedCase cases[] = {
        {"widthOnly", u"SizedBox width:100", true,
         u"div fillsHeight {width: 100px; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr); place-items: stretch}\n"
         u"  span fillsWidth fillsHeight\n"},
        {"noSize", u"SizedBox", true,
         u"div fillsWidth fillsHeight\n  span fillsWidth fillsHeight\n"},
        {"percentText", u"SizedBox width:'50%' height:'2.5vh'", false,
         u"div {width: 50%; height: 2.5vh}\n"},
        {"textThatIsNoLength", u"SizedBox width:'wide' height:12", false, u"div {height: 12px}\n"},
        {"numberText", u"SizedBox width:' 30 '", false, u"div {width: 30px}\n"},
        {"noChild", u"SizedBox width:10 height:20", false, u"div {width: 10px; height: 20px}\n"},
        {"squarePositional", u"SizedBox.square 24", false, u"div {width: 24px; height: 24px}\n"},
        {"squareNamedText", u"SizedBox.square dimension:'3vmin'", false,
         u"div {width: 3vmin; height: 3vmin}\n"},
        {"expand", u"SizedBox.expand", true,
         u"div {width: 100%; height: 100%; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr); place-items: stretch}\n"
         u"  span fillsWidth fillsHeight\n"},
        {"shrink", u"SizedBox.shrink", false, u"div {width: 0; height: 0}\n"},
    };
    for (const SizedCase& testCase : cases) {
        // The two flags are the fill of the width and of the height, in that order.
        WebNode* inner = testCase.withChild ? child({true, true}) : nullptr;
        // Streaming the name tells which row failed, since EXPECT_EQ lets the loop go on to the
        // others.
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup), inner)),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
    }
}

// A maximum replaces the fill flag of its axis with a real size: 100% if the child fills that
// axis, so that it can grow up to the limit, and `fit-content` for a width the child does not
// fill.
TEST_F(BoxBuildersTest, ConstrainedBox)
{
    EXPECT_EQ(dump(build(u"ConstrainedBox\n  #constraints maxWidth:600"_qs, child({true, false}))),
              u"div {max-width: 600px; width: 100%; "_qs + kGrid + u"}\n  span fillsWidth\n"_qs);
    // Both axes are limited but the child fills only the height, so the width becomes
    // `fit-content` and the height 100%.
    EXPECT_EQ(dump(build(u"ConstrainedBox\n  #constraints maxWidth:600 maxHeight:'50vh'"_qs,
                         child({false, true}))),
              u"div {max-width: 600px; max-height: 50vh; width: fit-content; height: 100%; "_qs +
                  kGrid + u"}\n  span fillsHeight\n"_qs);
    // An unbounded maximum sets nothing, so the child's fill passes through.
    EXPECT_EQ(
        dump(build(u"ConstrainedBox\n  #constraints maxWidth:{double.infinity} minHeight:40"_qs,
                   child({true, false}))),
        u"div fillsWidth {min-height: 40px; "_qs + kGrid + u"}\n  span fillsWidth\n"_qs);
}

// Wrappers that size or align their child, each with its own rule for the fill flags.
// UnconstrainedBox drops both, LimitedBox passes them on, and IntrinsicWidth passes only the
// height because its own width is `max-content`.
TEST_F(BoxBuildersTest, SizingWrappers)
{
    struct WrapperCase {
        const char* name;
        const char16_t* markup;
        // Fill flags of the child handed to the builder; empty braces mean that it fills neither
        // axis.
        Fills fills;
        const char16_t* dump;
    };
    // An aspect ratio of 0 falls back to 1. A factor becomes a percentage on the child, so 0.25
    // gives 25%, and a missing height factor gives 100%. The horizontal part of an alignment goes
    // to `justify-content` and the vertical part to `align-items`: `topRight` gives `flex-end` and
    // `flex-start`.
    const WrapperCase cases[] = {
        {"aspectRatioDefault",
         u"AspectRatio",
         {},
         u"div {aspect-ratio: 1; height: 100%; width: auto; max-width: 100%}\n  span\n"},
        {"aspectRatio",
         u"AspectRatio aspectRatio:1.5",
         {true, true},
         u"div {aspect-ratio: 1.5; height: 100%; width: auto; max-width: 100%}\n"
         u"  span fillsWidth fillsHeight\n"},
        {"aspectRatioOfZero",
         u"AspectRatio aspectRatio:0",
         {},
         u"div {aspect-ratio: 1; height: 100%; width: auto; max-width: 100%}\n  span\n"},
        {"fractionalWidth",
         u"FractionallySizedBox widthFactor:0.5",
         {},
         u"div fillsWidth fillsHeight {display: flex; width: 100%; height: 100%; "
         u"justify-content: center; align-items: center}\n  span {width: 50%; height: 100%}\n"},
        {"fractionalAligned",
         u"FractionallySizedBox alignment:topRight widthFactor:0.25 heightFactor:0.3",
         {},
         u"div fillsWidth fillsHeight {display: flex; width: 100%; height: 100%; "
         u"justify-content: flex-end; align-items: flex-start}\n"
         u"  span {width: 25%; height: 30%}\n"},
        {"limitedBoxPassesFills",
         u"LimitedBox maxWidth:100",
         {true, false},
         u"div fillsWidth {display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth\n"},
        {"unconstrained",
         u"UnconstrainedBox alignment:centerLeft",
         {true, true},
         u"div {display: flex; justify-content: flex-start; align-items: center}\n"
         u"  span fillsWidth fillsHeight\n"},
        {"overflow",
         u"OverflowBox maxWidth:500 alignment:bottomCenter",
         {},
         u"div {display: flex; overflow: visible; justify-content: center; align-items: "
         u"flex-end}\n  span {width: 500px; flex-shrink: 0}\n"},
        {"intrinsicWidth",
         u"IntrinsicWidth",
         {true, true},
         u"div fillsHeight {width: max-content; display: grid; grid-template-rows: minmax(0, "
         u"1fr); grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth fillsHeight\n"},
        {"intrinsicHeight",
         u"IntrinsicHeight",
         {},
         u"div {height: max-content; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n  span {align-items: stretch}\n"},
    };
    // The child is made anew for each row because some builders write into it:
    // FractionallySizedBox sets its width and height, and IntrinsicHeight adds `align-items`.
    for (const WrapperCase& testCase : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup), child(testCase.fills))),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
    // Without a child the box is still built, and without an alignment it centres on both axes.
    EXPECT_EQ(dump(build(u"OverflowBox"_qs)),
              u"div {display: flex; overflow: visible; justify-content: center; align-items: "
              u"center}\n"_qs);
}

// No scale appears in the output, only the `data-fit` and `data-fit-origin` attributes that
// describe it. The alignment is written twice, as the origin and as flex alignment, and the two
// must agree.
TEST_F(BoxBuildersTest, FittedBoxIsScaledInTheBrowser)
{
    EXPECT_EQ(dump(build(u"FittedBox"_qs, child())),
              u"div [class=fbox; data-fit=contain; data-fit-origin=center center] {display: "
              u"flex; overflow: hidden; justify-content: center; align-items: center; width: "
              u"100%; height: 100%}\n  span\n"_qs);
    // The origin names the horizontal side first, so `bottomLeft` becomes "left bottom", matched
    // by `flex-start` across and `flex-end` down.
    EXPECT_EQ(dump(build(u"FittedBox fit:cover alignment:bottomLeft"_qs)),
              u"div [class=fbox; data-fit=cover; data-fit-origin=left bottom] {display: flex; "
              u"overflow: hidden; justify-content: flex-start; align-items: flex-end; width: "
              u"100%; height: 100%}\n"_qs);
}

// Colours, corners and shadows of the painted wrappers. `0xFF2196F3` is written as `#2196f3`,
// while `white` and `#eeeeee` stay as given. Material at elevation 3 gets the shadow `0 3px 6px`,
// and at 0 none at all. Drawer and BottomSheet without a colour use a CSS variable with `#ffffff`
// as its fallback.
TEST_F(BoxBuildersTest, PaintedBoxes)
{
    struct PaintCase {
        const char* name;
        const char16_t* markup;
        const char16_t* dump;
    };
    // Each around a child that fills its width.
    const PaintCase cases[] = {
        {"clip", u"ClipRRect\n  #borderRadius circular 12",
         u"div fillsWidth {overflow: hidden; border-radius: 12px; display: grid; "
         u"grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)}\n"
         u"  span fillsWidth\n"},
        {"colored", u"ColoredBox color:0xFF2196F3",
         u"div fillsWidth {background: #2196f3; display: grid; grid-template-rows: minmax(0, "
         u"1fr); grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth\n"},
        {"decorated", u"DecoratedBox\n  #decoration color:#eeeeee\n    #borderRadius circular 4",
         u"div fillsWidth {background: #eeeeee; border-radius: 4px; display: grid; "
         u"grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)}\n"
         u"  span fillsWidth\n"},
        {"materialFlat", u"Material elevation:0 color:white",
         u"div fillsWidth {background: white; display: grid; grid-template-rows: minmax(0, "
         u"1fr); grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth\n"},
        {"materialRaised", u"Material elevation:3\n  #borderRadius circular 8",
         u"div fillsWidth {box-shadow: 0 3px 6px rgba(0,0,0,0.2); border-radius: 8px; display: "
         u"grid; grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)}\n"
         u"  span fillsWidth\n"},
        {"drawer", u"Drawer",
         u"div fillsWidth {background: var(--backgroundSurface, #ffffff); height: 100%; "
         u"box-shadow: 2px 0 8px rgba(0,0,0,0.2); display: grid; grid-template-rows: minmax(0, "
         u"1fr); grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth\n"},
        {"bottomAppBar", u"BottomAppBar color:#123456",
         u"div {display: flex; align-items: center; min-height: 56px; padding: 0 8px; "
         u"background: #123456; box-shadow: 0 -1px 4px rgba(0,0,0,0.15)}\n  span fillsWidth\n"},
        {"bottomSheet", u"BottomSheet elevation:4",
         u"div {display: flex; flex-direction: column; justify-content: flex-end; align-items: "
         u"center; height: 100%}\n  div {background: var(--backgroundSurface, #ffffff); "
         u"border-radius: 16px 16px 0 0; max-width: 100%; box-shadow: 0 -2px 6px "
         u"rgba(0,0,0,0.2)}\n    span fillsWidth\n"},
        {"flatBottomSheet", u"BottomSheet backgroundColor:#fafafa",
         u"div {display: flex; flex-direction: column; justify-content: flex-end; align-items: "
         u"center; height: 100%}\n  div {background: #fafafa; border-radius: 16px 16px 0 0; "
         u"max-width: 100%}\n    span fillsWidth\n"},
    };
    // The child fills its width in each row, yet BottomAppBar and BottomSheet show no `fillsWidth`
    // of their own, unlike the grid wrappers.
    for (const PaintCase& testCase : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup), child({true, false}))),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
}

// The box is twice the radius on each side: 12 gives 24px, and no radius gives 40px. The grey
// background stays in place under an image. The asset path gains a leading slash and its space
// becomes %20.
TEST_F(BoxBuildersTest, CircleAvatar)
{
    EXPECT_EQ(dump(build(u"CircleAvatar"_qs)),
              u"div {width: 40px; height: 40px; border-radius: 50%; display: grid; place-items: "
              u"center; overflow: hidden; flex-shrink: 0; background: #bdbdbd}\n"_qs);
    // The image address is quoted, so a project path with brackets stays whole.
    EXPECT_EQ(dump(build(u"CircleAvatar radius:12 foregroundColor:#fff "
                         u"backgroundImage:'data/people/ann (1).png'"_qs,
                         child())),
              u"div {width: 24px; height: 24px; border-radius: 50%; display: grid; place-items: "
              u"center; overflow: hidden; flex-shrink: 0; background: #bdbdbd; color: #fff; "
              u"background-image: url(\"/data/people/ann%20(1).png\"); background-size: cover; "
              u"background-position: center}\n  span\n"_qs);
    // An address that is no asset reference adds no image.
    EXPECT_FALSE(dump(build(u"CircleAvatar backgroundImage:'../secret.png'"_qs))
                     .contains(u"background-image"));
}

// With `offstage:false` the builder returns the very child it was given, so the test compares
// pointers and then checks that no style was added to it.
TEST_F(BoxBuildersTest, Offstage)
{
    WebNode* shown = child();
    EXPECT_EQ(build(u"Offstage offstage:false"_qs, shown), shown);
    EXPECT_EQ(dump(shown), u"span\n"_qs);
    // A missing flag counts as true, so a plain Offstage hides its child. The hidden child is not
    // in the dump either, only the empty `display: none` box.
    EXPECT_EQ(dump(build(u"Offstage"_qs, child())), u"div {display: none}\n"_qs);
    EXPECT_EQ(dump(build(u"SliverOffstage offstage:true"_qs, child())),
              u"div {display: none}\n"_qs);
    // With no child to hand back, the result is a hidden box and not null, even though the flag is
    // false.
    EXPECT_EQ(dump(build(u"Offstage offstage:false"_qs)), u"div {display: none}\n"_qs);
}

// The cursor is set on the child itself, with no wrapper around it. Names are translated where CSS
// differs, such as `click` to `pointer`; `text` is the same in both. An empty name leaves the
// child as it was.
TEST_F(BoxBuildersTest, MouseRegionCursors)
{
    struct CursorCase {
        const char16_t* markup;
        const char16_t* dump;
    };
    const CursorCase cases[] = {
        {u"MouseRegion cursor:click", u"span {cursor: pointer}\n"},
        {u"MouseRegion cursor:resizeUpLeftDownRight", u"span {cursor: nwse-resize}\n"},
        {u"MouseRegion cursor:text", u"span {cursor: text}\n"},
        {u"MouseRegion", u"span\n"},
        {u"MouseRegion cursor:''", u"span\n"},
        // A name that CSS text must not carry is left out.
        {u"MouseRegion cursor:'x; } body { display: none'", u"span\n"},
    };
    for (const CursorCase& testCase : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup), child())),
                  QString::fromUtf16(testCase.dump))
            << QString::fromUtf16(testCase.markup).toStdString();
    // With no child to carry the style, a `div` is made for it; with neither child nor cursor the
    // result is null.
    EXPECT_EQ(dump(build(u"MouseRegion cursor:grab"_qs)), u"div {cursor: grab}\n"_qs);
    EXPECT_EQ(build(u"MouseRegion"_qs), nullptr);
}

TEST_F(BoxBuildersTest, IgnorePointer)
{
    // `arg` fills the %1 with the expected `pointer-events` value. This works because the rest of
    // the text, `kGrid` included, holds no other percent sign.
    const QString wrapper = u"div {pointer-events: %1; "_qs + kGrid + u"}\n  span\n"_qs;
    EXPECT_EQ(dump(build(u"IgnorePointer"_qs, child())), wrapper.arg(u"none"));
    // A flag written as a plain false needs no wrapper: the same child comes back, or null when
    // there is none.
    WebNode* passed = child();
    EXPECT_EQ(build(u"IgnorePointer ignoring:false"_qs, passed), passed);
    EXPECT_EQ(build(u"IgnorePointer ignoring:false"_qs), nullptr);
    // A reactive flag keeps the wrapper while it is false, so that it can be bound.
    EXPECT_EQ(dump(build(u"@on:false\nIgnorePointer ignoring:$on"_qs, child())),
              wrapper.arg(u"auto"));
    // The flag is an expression here: `on` is true, so `!$on` is false and the wrapper stays with
    // `auto`.
    EXPECT_EQ(dump(build(u"@on:true\nIgnorePointer ignoring:{!$on}"_qs, child())),
              wrapper.arg(u"auto"));
    // This expression is false too but reads no state, so nothing can change it later and the
    // child comes back without a wrapper.
    EXPECT_EQ(dump(build(u"IgnorePointer ignoring:{1 > 2}"_qs, child())), u"span\n"_qs);
}

// Ties element names to builder classes in the default register. Named variants such as
// `SizedBox.expand` are keys of their own, while Offstage and SliverOffstage share one class.
TEST(LayoutRegisterTest, EveryLayoutAndBoxElementHasItsBuilder)
{
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"Row", u"RowWebBuilder"},
        {u"Column", u"ColumnWebBuilder"},
        {u"Flex", u"FlexWebBuilder"},
        {u"Wrap", u"WrapWebBuilder"},
        {u"Stack", u"StackWebBuilder"},
        {u"Positioned", u"PositionedWebBuilder"},
        {u"Align", u"AlignWebBuilder"},
        {u"Center", u"CenterWebBuilder"},
        {u"Expanded", u"ExpandedWebBuilder"},
        {u"Flexible", u"FlexibleWebBuilder"},
        {u"Spacer", u"SpacerWebBuilder"},
        {u"Padding", u"PaddingWebBuilder"},
        {u"SafeArea", u"SafeAreaWebBuilder"},
        {u"SliverSafeArea", u"SliverSafeAreaWebBuilder"},
        {u"SizedBox", u"SizedBoxWebBuilder"},
        {u"SizedBox.expand", u"SizedBoxExpandWebBuilder"},
        {u"SizedBox.shrink", u"SizedBoxShrinkWebBuilder"},
        {u"SizedBox.square", u"SizedBoxSquareWebBuilder"},
        {u"ConstrainedBox", u"ConstrainedBoxWebBuilder"},
        {u"AspectRatio", u"AspectRatioWebBuilder"},
        {u"FractionallySizedBox", u"FractionallySizedBoxWebBuilder"},
        {u"LimitedBox", u"LimitedBoxWebBuilder"},
        {u"UnconstrainedBox", u"UnconstrainedBoxWebBuilder"},
        {u"OverflowBox", u"OverflowBoxWebBuilder"},
        {u"IntrinsicWidth", u"IntrinsicWidthWebBuilder"},
        {u"IntrinsicHeight", u"IntrinsicHeightWebBuilder"},
        {u"FittedBox", u"FittedBoxWebBuilder"},
        {u"ClipRRect", u"ClipRRectWebBuilder"},
        {u"DecoratedBox", u"DecoratedBoxWebBuilder"},
        {u"ColoredBox", u"ColoredBoxWebBuilder"},
        {u"CircleAvatar", u"CircleAvatarWebBuilder"},
        {u"Material", u"MaterialWebBuilder"},
        {u"BottomSheet", u"BottomSheetWebBuilder"},
        {u"Drawer", u"DrawerWebBuilder"},
        {u"BottomAppBar", u"BottomAppBarWebBuilder"},
        {u"Offstage", u"OffstageWebBuilder"},
        {u"SliverOffstage", u"OffstageWebBuilder"},
        {u"MouseRegion", u"MouseRegionWebBuilder"},
        {u"IgnorePointer", u"IgnorePointerWebBuilder"},
    };
    const WebRegister table = WebRegister::defaults();
    for (const auto& [name, className] : rows) {
        const WebBuilder* builder = table.find(QString::fromUtf16(name));
        // ASSERT ends the test at the first missing name, as the lines below dereference the
        // pointer.
        ASSERT_NE(builder, nullptr) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(builder->className(), QString::fromUtf16(className));
        EXPECT_FALSE(builder->isPending()) << QString::fromUtf16(name).toStdString();
    }
}

// The MouseRegion row needs its cursor: without one and without a child the builder returns null,
// which the last check refuses.
TEST_F(BoxBuildersTest, StyleProbesBuildWithoutChildrenTheSameEachTime)
{
    // The compiler's style probes call a builder again without children; the answer must not
    // depend on an earlier call.
    const char16_t* const markups[] = {
        u"Row spacing:4",
        u"Column crossAxisAlignment:stretch",
        u"Flex",
        u"Wrap",
        u"Stack",
        u"Positioned top:1",
        u"Align",
        u"Center",
        u"Expanded",
        u"Flexible",
        u"Spacer",
        u"Padding",
        u"SafeArea",
        u"SizedBox width:3",
        u"SizedBox.square 2",
        u"ConstrainedBox",
        u"AspectRatio",
        u"FractionallySizedBox",
        u"LimitedBox",
        u"UnconstrainedBox",
        u"OverflowBox maxWidth:9",
        u"IntrinsicWidth",
        u"IntrinsicHeight",
        u"FittedBox",
        u"ClipRRect",
        u"DecoratedBox",
        u"ColoredBox color:red",
        u"CircleAvatar",
        u"Material",
        u"BottomSheet",
        u"Drawer",
        u"BottomAppBar",
        u"Offstage",
        u"MouseRegion cursor:click",
        u"IgnorePointer",
    };
    for (const char16_t* markup : markups) {
        const QString text = QString::fromUtf16(markup);
        parse(text);
        const WebBuilder* builder = m_register.find(top(0)->name());
        ASSERT_NE(builder, nullptr) << text.toStdString();
        // Both calls use the same `m_nodes` and the same parsed element, so anything the first
        // call leaves behind in them can show up in the second dump.
        const auto buildOnce = [&] {
            // The casts are unchecked, so `kind` must match the real class. Multi-child builders
            // get an empty list, the others a null child.
            if (builder->kind() == WebBuilder::Kind::multi)
                return dump(
                    static_cast<const WebMultiBuilder*>(builder)->build(m_nodes, *top(0), {}));
            return dump(
                static_cast<const WebWidgetBuilder*>(builder)->build(m_nodes, *top(0), nullptr));
        };
        const QString first = buildOnce();
        EXPECT_EQ(buildOnce(), first) << text.toStdString();
        // Two missing nodes would also compare equal, so the test asks for a real node as well.
        EXPECT_NE(first, u"(no node)\n"_qs) << text.toStdString();
    }
}

} // namespace
} // namespace quorl::testing
