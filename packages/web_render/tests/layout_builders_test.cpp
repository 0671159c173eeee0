/*
 * Checks the nodes that the layout builders give for rows, columns, flexible children, wraps,
 * stacks, positioned boxes, alignment and padding. A typical test writes an element as markup,
 * hands it to build or buildMulti with ready-made child nodes, and compares the dump with an exact
 * string, so fill flags, the printed order of styles and the order of children count. Containers
 * also write styles onto the children they receive, so several tests feed the result of one build
 * into another and read the effect in the parent's dump. Detection of three-dimensional transforms
 * is tested directly on strings, without nodes.
 */
#include "web_render/align_builders.h"
#include "web_render/flex_builders.h"
#include "web_render/stack_builders.h"
#include "web_render/transform_3d.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using LayoutBuildersTest = BuilderTest;

TEST_F(LayoutBuildersTest, FlexContainers)
{
    // The name is printed when a comparison fails, so a broken row is found without counting
    // through the table.
    struct FlexCase {
        const char* name;
        const char16_t* markup;
        const char16_t* dump;
    };
    // The main axis sets the fill flag: fillsHeight for a column, fillsWidth for a row, and
    // neither with a minimum size. When size and mainAxisSize disagree, size wins. Values that
    // cannot be used leave no trace: spacing of 0 or '10%' writes no gap, and unknown alignment
    // names give the same output as a bare Column, with align-items: center and no
    // justify-content.
    const FlexCase cases[] = {
        {"columnDefaults", u"Column",
         u"div fillsHeight {display: flex; flex-direction: column; align-items: center}\n"},
        {"rowFillsItsWidth", u"Row",
         u"div fillsWidth {display: flex; flex-direction: row; align-items: center}\n"},
        {"rowOfMinimumSize", u"Row mainAxisSize:min",
         u"div {display: flex; flex-direction: row; align-items: center}\n"},
        {"sizeBeforeMainAxisSize", u"Column size:max mainAxisSize:min",
         u"div fillsHeight {display: flex; flex-direction: column; align-items: center}\n"},
        {"zeroSpacing", u"Column spacing:0",
         u"div fillsHeight {display: flex; flex-direction: column; align-items: center}\n"},
        {"spacing", u"Row spacing:8",
         u"div fillsWidth {display: flex; flex-direction: row; align-items: center; gap: 8px}\n"},
        {"percentSpacing", u"Row spacing:'10%'",
         u"div fillsWidth {display: flex; flex-direction: row; align-items: center}\n"},
        {"alignments", u"Row mainAxisAlignment:spaceBetween crossAxisAlignment:end",
         u"div fillsWidth {display: flex; flex-direction: row; justify-content: space-between; "
         u"align-items: flex-end}\n"},
        {"shortAlignmentNames", u"Column alignment:end crossAlignment:start",
         u"div fillsHeight {display: flex; flex-direction: column; justify-content: flex-end; "
         u"align-items: flex-start}\n"},
        {"unknownAlignments", u"Column mainAxisAlignment:middle crossAxisAlignment:sideways",
         u"div fillsHeight {display: flex; flex-direction: column; align-items: center}\n"},
        {"horizontalFlex", u"Flex direction:horizontal",
         u"div fillsWidth {display: flex; flex-direction: row; align-items: center}\n"},
        {"flexWithoutDirection", u"Flex",
         u"div fillsHeight {display: flex; flex-direction: column; align-items: center}\n"},
    };
    // The containers are built without children, so the flags and styles here come from the
    // element's own properties.
    for (const FlexCase& testCase : cases)
        EXPECT_EQ(dump(buildMulti(QString::fromUtf16(testCase.markup), {})),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
}

TEST_F(LayoutBuildersTest, FlexChildrenFollowTheContainer)
{
    // A stretched row sizes every child across and fills its parent's height.
    EXPECT_EQ(dump(buildMulti(u"Row crossAxisAlignment:stretch"_qs, {child(), child()})),
              u"div fillsWidth fillsHeight {display: flex; flex-direction: row; align-items: "
              u"stretch}\n  span {height: 100%}\n  span {height: 100%}\n"_qs);
    // Without stretch, only a child that fills the cross axis stretches itself, and an
    // align-self of its own wins; such a child makes the column fill across too, as the column
    // is as wide as its widest child.
    WebNode* own = child({true, false});
    // Has to be set before buildMulti, which looks at the child's styles while it builds the
    // column.
    own->styles.set(u"align-self"_qs, u"flex-end"_qs);
    // The first child fills the width, a column's cross axis, and gets align-self: stretch. The
    // second fills the height, which is the main axis, and is left alone. The third fills the
    // width but keeps its flex-end.
    EXPECT_EQ(dump(buildMulti(u"Column"_qs, {child({true, false}), child({false, true}), own})),
              u"div fillsWidth fillsHeight {display: flex; flex-direction: column; align-items: "
              u"center}\n"
              u"  span fillsWidth {align-self: stretch}\n  span fillsHeight\n"
              u"  span fillsWidth {align-self: flex-end}\n"_qs);
}

TEST_F(LayoutBuildersTest, AColumnKeepsFixedWidthChildrenInsideItself)
{
    // Natively a box of a fixed width gets no more than its column's width; on the web such a
    // box would make the page scroll sideways on a phone.
    const auto sized = [this](const QString& width) {
        WebNode* node = child();
        node->styles.set(u"width"_qs, width);
        return node;
    };
    // A display: contents node has no box of its own, so its child is laid out by the column
    // directly. The limit must therefore land on the 480px child one level down, not on this node.
    WebNode* contents = m_nodes.make(u"div"_qs);
    contents->styles.set(u"display"_qs, u"contents"_qs);
    contents->children = {sized(u"480px"_qs)};
    // The 600px child is capped with max-width: 100%. The 50% child needs no cap, as its width is
    // already a share of the column.
    EXPECT_EQ(dump(buildMulti(u"Column"_qs, {sized(u"600px"_qs), sized(u"50%"_qs), contents})),
              u"div fillsHeight {display: flex; flex-direction: column; align-items: center}\n"
              u"  span {width: 600px; max-width: 100%}\n  span {width: 50%}\n"
              u"  div {display: contents}\n    span {width: 480px; max-width: 100%}\n"_qs);
    // A row's children keep their widths: natively a row gives them all the room they ask.
    EXPECT_EQ(dump(buildMulti(u"Row"_qs, {sized(u"600px"_qs)})),
              u"div fillsWidth {display: flex; flex-direction: row; align-items: center}\n"
              u"  span {width: 600px}\n"_qs);
}

TEST_F(LayoutBuildersTest, ExpandedChildrenShrinkAlongTheMainAxis)
{
    // With a child, Expanded gives back the child itself marked as a flexItem, not a wrapper
    // around it. The factor is 1 unless flex says otherwise.
    WebNode* expanded = build(u"Expanded"_qs, child());
    WebNode* keeps = build(u"Expanded flex:2"_qs, child());
    // A minimum the child already has must survive: the column adds min-height: 0 where none is
    // set, so this one stays at 40px.
    keeps->styles.set(u"min-height"_qs, u"40px"_qs);
    // The zero minimum comes from the column, since it depends on the direction of the main axis.
    // Without it a flex item refuses to shrink below its content, and a long child would push past
    // the column's end.
    EXPECT_EQ(dump(buildMulti(u"Column"_qs, {expanded, keeps})),
              u"div fillsHeight {display: flex; flex-direction: column; align-items: center}\n"
              u"  span flexItem {flex: 1 1 0%; min-height: 0}\n"
              u"  span flexItem {flex: 2 1 0%; min-height: 40px}\n"_qs);

    // Without a child there is nothing to mark, so Expanded makes a div of its own and zeroes the
    // minimum on both axes.
    EXPECT_EQ(dump(build(u"Expanded"_qs)), u"div {flex: 1 1 0%; min-width: 0; min-height: 0}\n"_qs);
    // A Spacer has no content that could hold it open, so it carries its flex factor and no
    // minimums.
    EXPECT_EQ(dump(build(u"Spacer flex:3"_qs)), u"div {flex: 3 1 0%}\n"_qs);
    EXPECT_EQ(dump(build(u"Spacer"_qs)), u"div {flex: 1 1 0%}\n"_qs);
}

TEST_F(LayoutBuildersTest, ExpandedReachesThroughContentsNodes)
{
    // Two levels of display: contents, with one child beside the inner node and one inside it.
    // Flex set on a node without a box would have no effect, so the factor has to reach the spans
    // at both depths.
    WebNode* contents = m_nodes.make(u"div"_qs);
    contents->styles.set(u"display"_qs, u"contents"_qs);
    WebNode* inner = m_nodes.make(u"div"_qs);
    inner->styles.set(u"display"_qs, u"contents"_qs);
    inner->children = {child()};
    contents->children = {child(), inner};
    // The factor is copied, not shared out: both spans get flex: 2, and the two contents nodes get
    // no flex at all.
    EXPECT_EQ(dump(build(u"Expanded flex:2"_qs, contents)),
              u"div {display: contents}\n  span flexItem {flex: 2 1 0%}\n"
              u"  div {display: contents}\n    span flexItem {flex: 2 1 0%}\n"_qs);
}

TEST_F(LayoutBuildersTest, FlexibleIsLooseUnlessTight)
{
    // A tight fit gives what Expanded gives for the same factor: a basis of 0%, so the child's
    // size comes from its share of the room and not from its content.
    EXPECT_EQ(dump(build(u"Flexible fit:tight flex:2"_qs, child())),
              u"span flexItem {flex: 2 1 0%}\n"_qs);
    // The childless form matches a childless Expanded too, with both minimums at zero.
    EXPECT_EQ(dump(build(u"Flexible fit:tight flex:2"_qs)),
              u"div {flex: 2 1 0%; min-width: 0; min-height: 0}\n"_qs);

    // A loose child grows by its factor only where its content fills the main axis.
    WebNode* filling = build(u"Flexible flex:2"_qs, child({true, false}));
    // Dumped before the row is built, because the row changes this same node. Until a container is
    // known the factor of 2 is held back and the item stays at flex: 0 1 auto.
    EXPECT_EQ(dump(filling), u"span fillsWidth flexItem {flex: 0 1 auto}\n"_qs);
    // Same factor as the node above but no fill flag, so the two differ in one thing when the row
    // decides which of them may grow.
    WebNode* content = build(u"Flexible flex:2"_qs, child());
    // The row's main axis is the width. The child that fills the width now grows with flex: 2 1
    // auto, while the other keeps a growth of 0 and its content size. Both get min-width: 0 so
    // that they can shrink.
    EXPECT_EQ(dump(buildMulti(u"Row"_qs, {filling, content})),
              u"div fillsWidth {display: flex; flex-direction: row; align-items: center}\n"
              u"  span fillsWidth flexItem {flex: 2 1 auto; min-width: 0}\n"
              u"  span flexItem {flex: 0 1 auto; min-width: 0}\n"_qs);
}

TEST_F(LayoutBuildersTest, Wrap)
{
    // Unlike a Row, a Wrap claims no fill. It writes align-content: flex-start even when no
    // runAlignment is given, because the CSS default would stretch the lines over spare height.
    EXPECT_EQ(dump(buildMulti(u"Wrap"_qs, {child()})),
              u"div {display: flex; flex-wrap: wrap; flex-direction: row; align-content: "
              u"flex-start}\n  span\n"_qs);
    // The gaps keep their axes in a vertical wrap.
    EXPECT_EQ(dump(buildMulti(u"Wrap direction:vertical spacing:8 runSpacing:4 alignment:center "
                              u"runAlignment:spaceAround crossAxisAlignment:end"_qs,
                              {})),
              u"div {display: flex; flex-wrap: wrap; flex-direction: column; justify-content: "
              u"center; align-content: space-around; align-items: flex-end; column-gap: 8px; "
              u"row-gap: 4px}\n"_qs);
    // Zero gaps are left out, so the result is the same as for a Wrap without any spacing.
    EXPECT_EQ(dump(buildMulti(u"Wrap spacing:0 runSpacing:0"_qs, {})),
              u"div {display: flex; flex-wrap: wrap; flex-direction: row; align-content: "
              u"flex-start}\n"_qs);
}

TEST_F(LayoutBuildersTest, StackSizing)
{
    // Shared by the two stacks below that have no ordinary child. Absolutely positioned children
    // add nothing to the size of their parent, so the width and height of 100% keep such a stack
    // from collapsing to nothing.
    const QString fillingStack =
        u"div fillsWidth fillsHeight {display: grid; position: relative; place-items: "
        u"flex-start flex-start; overflow: hidden; isolation: isolate; width: 100%; height: "
        u"100%}\n"_qs;
    // Only positioned children: the stack has no size of its own and takes its parent's.
    WebNode* positioned = build(u"Positioned top:10 left:0"_qs, child());
    // The positioned box gets its position, sides and inner grid from its own builder. The stack
    // then appends grid-area and z-index, which is why those two come last.
    EXPECT_EQ(dump(buildMulti(u"Stack"_qs, {positioned})),
              fillingStack +
                  u"  div {position: absolute; top: 10px; left: 0px; display: grid; "
                  u"grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr); "
                  u"grid-area: 1 / 1; z-index: 0}\n    span\n"_qs);
    // An empty stack is treated like one that holds positioned children alone.
    EXPECT_EQ(dump(buildMulti(u"Stack"_qs, {})), fillingStack);

    // An ordinary child keeps the stack at its size; fills are stretched in the shared cell.
    EXPECT_EQ(dump(buildMulti(u"Stack alignment:bottomRight"_qs,
                              {child({true, true}), build(u"Positioned"_qs, child())})),
              u"div {display: grid; position: relative; place-items: flex-end flex-end; overflow: "
              u"hidden; isolation: isolate}\n"
              u"  span fillsWidth fillsHeight {grid-area: 1 / 1; z-index: 0; justify-self: "
              u"stretch; align-self: stretch}\n"
              u"  div {position: absolute; display: grid; grid-template-rows: minmax(0, 1fr); "
              u"grid-template-columns: minmax(0, 1fr); grid-area: 1 / 1; z-index: 1}\n"
              u"    span\n"_qs);

    // With fit:expand the stack fills its parent although it has an ordinary child, and
    // place-items: stretch makes that child fill the shared cell. The span needs no justify-self
    // or align-self for this.
    EXPECT_EQ(dump(buildMulti(u"Stack fit:expand clipBehavior:none"_qs, {child()})),
              u"div fillsWidth fillsHeight {display: grid; position: relative; place-items: "
              u"stretch stretch; overflow: visible; isolation: isolate; width: 100%; height: "
              u"100%}\n  span {grid-area: 1 / 1; z-index: 0}\n"_qs);
    // A clipBehavior other than none still clips. The check looks for the overflow alone because
    // the other styles are covered above.
    EXPECT_TRUE(dump(buildMulti(u"Stack clipBehavior:antiAlias"_qs, {child()}))
                    .contains(u"overflow: hidden"));
}

TEST_F(LayoutBuildersTest, StackWithAThreeDimensionalChild)
{
    WebNode* turned = child();
    // One such child changes the whole stack: transform-style: preserve-3d is added, while
    // isolation and the z-index are left out, for the flat sibling as well as for the turned one.
    turned->styles.set(u"transform"_qs, u"rotateX(30deg)"_qs);
    EXPECT_EQ(dump(buildMulti(u"Stack"_qs, {child(), turned})),
              u"div {display: grid; position: relative; place-items: flex-start flex-start; "
              u"overflow: hidden; transform-style: preserve-3d}\n  span {grid-area: 1 / 1}\n"
              u"  span {transform: rotateX(30deg); grid-area: 1 / 1}\n"_qs);
}

TEST(Transform3dTest, ThreeDimensionalTransforms)
{
    // The value is optional because a node may have no transform at all, which counts as flat.
    struct TransformCase {
        std::optional<QString> css;
        bool threeD;
    };
    // The answer depends on the functions used, not on the visible result: rotateY(1turn) ends
    // where it began and still counts. The exception is translate3d, which counts only when its
    // third argument is not zero, so 0px and a bare 0 with spaces around it are flat. A match may
    // stand anywhere in the list, as in scale(2) followed by translate3d.
    const TransformCase cases[] = {
        {std::nullopt, false},
        {u"rotate(30deg)"_qs, false},
        {u"rotateY(1turn)"_qs, true},
        {u"perspective(400px) rotate(3deg)"_qs, true},
        {u"translate3d(1px, 2px, 0px)"_qs, false},
        {u"translate3d(1px,2px, 0 )"_qs, false},
        {u"translate3d(1px, 2px, 5px)"_qs, true},
        {u"scale(2) translate3d(0, 0, -1em)"_qs, true},
    };
    // The missing value is printed as (none), since an empty optional has no text to show.
    for (const TransformCase& testCase : cases)
        EXPECT_EQ(isThreeDTransform(testCase.css), testCase.threeD)
            << testCase.css.value_or(u"(none)"_qs).toStdString();
}

TEST_F(LayoutBuildersTest, Positioned)
{
    // The number 10 becomes 10px, '2vw' and '50%' are kept as written, and 'tall' is no length and
    // is dropped. The sides are written before the sizes, whatever the order in the markup.
    // Without a child no inner grid is added.
    EXPECT_EQ(dump(build(u"Positioned top:10 width:'50%' height:'tall' right:'2vw'"_qs)),
              u"div {position: absolute; top: 10px; right: 2vw; width: 50%}\n"_qs);
    // A child that lets pointers through is not covered by its positioned box, and a child's
    // fills pass through the sides the box leaves open.
    WebNode* through = child({true, true});
    // Set on the child before the build, as the builder copies it from there to the box.
    through->styles.set(u"pointer-events"_qs, u"none"_qs);
    // Bottom and height settle the vertical axis, so the child's fillsHeight stops here. Neither
    // left, right nor width is given, so its fillsWidth is passed up to the box. A side of 0 is
    // still written as 0px, because leaving it out would unpin the box.
    EXPECT_EQ(dump(build(u"Positioned bottom:0 height:40"_qs, through)),
              u"div fillsWidth {position: absolute; bottom: 0px; height: 40px; pointer-events: "
              u"none; display: grid; grid-template-rows: minmax(0, 1fr); grid-template-columns: "
              u"minmax(0, 1fr)}\n  span fillsWidth fillsHeight {pointer-events: none}\n"_qs);
}

TEST_F(LayoutBuildersTest, AlignAndCenter)
{
    // The alignment is split by axis: left becomes justify-content: flex-start and bottom becomes
    // align-items: flex-end.
    EXPECT_EQ(dump(build(u"Align alignment:bottomLeft"_qs, child())),
              u"div fillsWidth fillsHeight {display: flex; justify-content: flex-start; "
              u"align-items: flex-end}\n  span\n"_qs);
    // A width factor takes away the horizontal fill and leaves the vertical one. Without an
    // alignment, Align centres.
    EXPECT_EQ(
        dump(build(u"Align widthFactor:1"_qs)),
        u"div fillsHeight {display: flex; justify-content: center; align-items: center}\n"_qs);

    struct CenterCase {
        const char* name;
        Fills fills;
        bool capped;
        const char16_t* dump;
    };
    // The child's fills choose the layout. A child sized by its content is centred with flex. One
    // that fills an axis needs a grid that stretches it there and centres it on the other, and
    // place-items names the vertical axis first, so fillsWidth gives center stretch. A child with
    // a maximum width goes back to flex with width: 100%: it grows to 600px at most and stays
    // centred in a wider parent.
    const CenterCase cases[] = {
        {"content",
         {},
         false,
         u"div fillsWidth fillsHeight {display: flex; align-items: center; justify-content: "
         u"center}\n  span\n"},
        {"fillsWidth",
         {true, false},
         false,
         u"div fillsWidth fillsHeight {display: grid; place-items: center stretch}\n"
         u"  span fillsWidth\n"},
        {"fillsHeight",
         {false, true},
         false,
         u"div fillsWidth fillsHeight {display: grid; place-items: stretch center}\n"
         u"  span fillsHeight\n"},
        {"cappedWidth",
         {true, false},
         true,
         u"div fillsWidth fillsHeight {display: flex; align-items: center; justify-content: "
         u"center}\n  span fillsWidth {max-width: 600px; width: 100%}\n"},
    };
    for (const CenterCase& testCase : cases) {
        WebNode* inner = child(testCase.fills);
        // Must be there before Center is built, as the cap decides between grid and flex.
        if (testCase.capped)
            inner->styles.set(u"max-width"_qs, u"600px"_qs);
        EXPECT_EQ(dump(build(u"Center"_qs, inner)), QString::fromUtf16(testCase.dump))
            << testCase.name;
    }

    // A layout builder's measuring box centres what it lays out.
    WebNode* measuring = child();
    // This attribute is what marks the node as a measuring box. Center then writes the centring
    // styles onto the child as well as onto its own div.
    measuring->attributes.set(u"data-quorl-size"_qs, u"0"_qs);
    EXPECT_EQ(dump(build(u"Center"_qs, measuring)),
              u"div fillsWidth fillsHeight {display: flex; align-items: center; justify-content: "
              u"center}\n  span [data-quorl-size=0] {display: grid; place-items: center}\n"_qs);
    // Without a child the result equals the one for a child sized by its content.
    EXPECT_EQ(dump(build(u"Center"_qs)),
              u"div fillsWidth fillsHeight {display: flex; align-items: center; justify-content: "
              u"center}\n"_qs);
}

TEST_F(LayoutBuildersTest, PaddingAndSafeAreas)
{
    // The shorthand lists the vertical padding first, so 8 and 16 become 8px 16px. The child's
    // fillsWidth is passed up to the padding box, and the single minmax(0, 1fr) cell lets the
    // child fill it and shrink with it.
    EXPECT_EQ(dump(build(u"Padding\n  #padding symmetric vertical:8 horizontal:16"_qs,
                         child({true, false}))),
              u"div fillsWidth {padding: 8px 16px; display: grid; grid-template-rows: minmax(0, "
              u"1fr); grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth\n"_qs);
    // No padding and no child leave a bare div: neither the padding nor the grid styles are
    // written.
    EXPECT_EQ(dump(build(u"Padding"_qs)), u"div\n"_qs);

    struct SafeAreaCase {
        const char* name;
        const char16_t* markup;
        const char16_t* padding;
    };
    // The sides run top, right, bottom, left. A side that is on uses its inset, or the larger of
    // inset and minimum when a minimum is given. A side switched off drops the inset but keeps its
    // minimum: with left:false and a minimum of left:8 the left side is 8px, while the right side
    // has no minimum and is 0px.
    const SafeAreaCase cases[] = {
        {"insets", u"SafeArea",
         u"env(safe-area-inset-top, 0px) env(safe-area-inset-right, 0px) "
         u"env(safe-area-inset-bottom, 0px) env(safe-area-inset-left, 0px)"},
        {"topOff", u"SafeArea top:false bottom:true",
         u"0px env(safe-area-inset-right, 0px) env(safe-area-inset-bottom, 0px) "
         u"env(safe-area-inset-left, 0px)"},
        {"minimum", u"SliverSafeArea\n  #minimum all 16",
         u"max(16px, env(safe-area-inset-top, 0px)) max(16px, env(safe-area-inset-right, 0px)) "
         u"max(16px, env(safe-area-inset-bottom, 0px)) max(16px, env(safe-area-inset-left, 0px))"},
        {"minimumOfASideSwitchedOff", u"SafeArea left:false right:false\n  #minimum only left:8",
         u"env(safe-area-inset-top, 0px) 0px env(safe-area-inset-bottom, 0px) 8px"},
    };
    for (const SafeAreaCase& testCase : cases) {
        // Parsed again for each row, so top(0) must be read after this call to get the row's own
        // element.
        parse(QString::fromUtf16(testCase.markup));
        EXPECT_EQ(safeAreaPadding(*top(0)), QString::fromUtf16(testCase.padding)) << testCase.name;
    }
    // With all four sides off the wrapper is still made and its padding written out as zeros.
    EXPECT_EQ(dump(build(u"SafeArea top:false right:false bottom:false left:false"_qs, child())),
              u"div {padding: 0px 0px 0px 0px; display: grid; grid-template-rows: minmax(0, "
              u"1fr); grid-template-columns: minmax(0, 1fr)}\n  span\n"_qs);
}

} // namespace
} // namespace quorl::testing
