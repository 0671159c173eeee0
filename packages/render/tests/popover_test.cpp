// The popover: the measured placement's table (flips, clamps, alignment, widths, padding), the
// linked placement's anchor width, and the element as its user meets it: shown after the first
// frame, taps on the anchor and elsewhere, and opening while a frame is being made.

#include "overlay_test_support.h"

#include "render/builders/overlays/popover_builder.h"
#include "render/builders/overlays/popover_layout.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layer_link_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"

namespace quorl::testing {
namespace {

// Calls the delegate's position method directly with an overlay and a panel size, so each rule is
// checked without a page, a frame or a real panel around it.
TEST(QuorlPopoverLayoutTest, PlacesThePanelByTheTable)
{
    // overlay and panel are the sizes handed to getPositionForChild; the other inputs go into the
    // placement. Rectangles are left, top, right, bottom, so the anchor {10, 100, 110, 130} is 100
    // wide and 30 high.
    struct Case {
        const char* name;
        tk::Size overlay;
        tk::Rect anchor;
        tk::Size panel;
        bool above;
        // The anchor edge the panel lines up with. For an anchor from 100 to 200 and a panel 50
        // wide, start gives 100, center 100 + (100 - 50) / 2 = 125 and end 200 - 50 = 150. An
        // unknown word falls back to start.
        const char* align;
        // Added as it stands on either side, not mirrored when the panel is above: 300 - 50 - 10 =
        // 240.
        tk::Offset offset;
        // Left, top, right, bottom. It narrows the area for the flip as well as for the clamp:
        // with 40 at the bottom the limit is 560, so a panel from 500 to 580 goes above, to 470 -
        // 80 = 390, though it would fit in the bare 600.
        tk::EdgeInsets padding;
        tk::Offset expected;
    };
    const tk::Size window{400, 600};
    // A side is left only when the panel overflows there and fits on the other. Anchor bottom 530
    // plus 100 is 630, past 600, so the panel goes to 500 - 100 = 400. A panel 400 high fits
    // neither side of an anchor at 250 to 280, so it stays on the side asked for and is clamped:
    // to 600 - 400 = 200 below, to 0 above. When the padding leaves no room, the left and top
    // padding win, giving {20, 20} in the 30 by 30 overlay.
    const Case cases[] = {
        {"below when it fits",
         window,
         {10, 100, 110, 130},
         {200, 100},
         false,
         "start",
         {},
         {},
         {10, 130}},
        {"flips above near the bottom",
         window,
         {10, 500, 110, 530},
         {200, 100},
         false,
         "start",
         {},
         {},
         {10, 400}},
        {"fits neither: clamped below",
         window,
         {10, 250, 110, 280},
         {200, 400},
         false,
         "start",
         {},
         {},
         {10, 200}},
        {"above near the top: below",
         window,
         {10, 20, 110, 50},
         {200, 100},
         true,
         "start",
         {},
         {},
         {10, 50}},
        {"above when it fits",
         window,
         {10, 300, 110, 330},
         {200, 100},
         true,
         "start",
         {},
         {},
         {10, 200}},
        {"above fits neither: clamped above",
         window,
         {10, 250, 110, 280},
         {200, 400},
         true,
         "start",
         {},
         {},
         {10, 0}},
        {"start pushed left",
         window,
         {300, 100, 380, 130},
         {200, 50},
         false,
         "start",
         {},
         {},
         {200, 130}},
        {"centre", window, {100, 100, 200, 130}, {50, 50}, false, "center", {}, {}, {125, 130}},
        {"end", window, {100, 100, 200, 130}, {50, 50}, false, "end", {}, {}, {150, 130}},
        {"an unknown word is the start",
         window,
         {100, 100, 200, 130},
         {50, 50},
         false,
         "middle",
         {},
         {},
         {100, 130}},
        {"offset on both axes",
         window,
         {10, 100, 110, 130},
         {50, 50},
         false,
         "start",
         {5, 10},
         {},
         {15, 140}},
        {"offset added above too",
         window,
         {10, 300, 110, 330},
         {50, 50},
         true,
         "start",
         {0, -10},
         {},
         {10, 240}},
        {"kept inside the padding",
         window,
         {0, 0, 40, 10},
         {50, 50},
         false,
         "start",
         {},
         {20, 30, 20, 40},
         {20, 30}},
        {"padding decides the flip",
         window,
         {10, 470, 110, 500},
         {50, 80},
         false,
         "start",
         {},
         {0, 0, 0, 40},
         {10, 390}},
        {"overlay smaller than its padding",
         {30, 30},
         {0, 0, 10, 10},
         {10, 10},
         false,
         "end",
         {},
         {20, 20, 20, 20},
         {20, 20}},
    };
    for (const Case& row : cases) {
        // The expectations below don't stop the loop, so a failure needs the row's name to be
        // found.
        SCOPED_TRACE(row.name);
        // fitsContentWidth stays the same for the whole table, as the next test covers what it
        // does to the constraints.
        QuorlPopoverLayout layout({.anchor = row.anchor,
                                   .fitsContentWidth = true,
                                   .above = row.above,
                                   .align = QString::fromUtf8(row.align),
                                   .offset = row.offset,
                                   .padding = row.padding});
        const tk::Offset at = layout.getPositionForChild(row.overlay, row.panel);
        EXPECT_DOUBLE_EQ(at.dx, row.expected.dx);
        EXPECT_DOUBLE_EQ(at.dy, row.expected.dy);
    }
}

TEST(QuorlPopoverLayoutTest, ThePanelIsAtLeastTheAnchorsWidthOnlyWhenItFitsItsContent)
{
    // The overlay's constraints are tight, but the panel's must come out loose, or it would be
    // stretched over the whole window.
    const tk::BoxConstraints overlay = tk::BoxConstraints::tight({400, 600});
    const tk::Rect anchor{10, 10, 130, 40};
    const tk::EdgeInsets padding{10, 20, 30, 40};
    QuorlPopoverLayout fits({.anchor = anchor, .fitsContentWidth = true, .padding = padding});
    QuorlPopoverLayout declared({.anchor = anchor, .fitsContentWidth = false, .padding = padding});
    // Padding takes 10 + 30 from the width and 20 + 40 from the height, which leaves 360 by 540.
    // The minimum of 120 is the anchor's width, 130 - 10, and the height gets no minimum.
    EXPECT_EQ(fits.getConstraintsForChild(overlay), (tk::BoxConstraints{120, 360, 0, 540}));
    EXPECT_EQ(declared.getConstraintsForChild(overlay), (tk::BoxConstraints{0, 360, 0, 540}));
    // A wide anchor gives at most the room there is; a padding wider than the overlay none.
    QuorlPopoverLayout wide({.anchor = {0, 0, 900, 10}, .fitsContentWidth = true});
    // The anchor's 900 is cut to 400, which keeps the minimum from passing the maximum.
    EXPECT_EQ(wide.getConstraintsForChild(overlay), (tk::BoxConstraints{400, 400, 0, 600}));
    QuorlPopoverLayout crossed(
        {.anchor = anchor, .fitsContentWidth = true, .padding = {300, 400, 300, 400}});
    // 300 + 300 is more than 400 and 400 + 400 more than 600, so both maximums stop at 0 rather
    // than going negative, and the anchor's 120 drops to 0 with them.
    EXPECT_EQ(crossed.getConstraintsForChild(overlay), (tk::BoxConstraints{0, 0, 0, 0}));
}

TEST(QuorlPopoverLayoutTest, ANewDelegateRelaysOutOnlyWhenAHeldValueDiffers)
{
    // fitsContentWidth is left at its default, which has to be true for the change to false below
    // to count as a difference.
    const QuorlPopoverLayout::Placement base{.anchor = {0, 0, 10, 10}, .align = u"start"_qs};
    QuorlPopoverLayout same(base);
    // Two separate delegates with equal values: a rebuild that changes nothing must not cost a
    // layout.
    EXPECT_FALSE(QuorlPopoverLayout(base).shouldRelayout(same));
    // Each function changes one field, so a field left out of the comparison fails by itself. A
    // field added to Placement needs its own entry here.
    for (auto change : std::vector<std::function<void(QuorlPopoverLayout::Placement&)>>{
             [](auto& p) { p.anchor.left = 1; }, [](auto& p) { p.fitsContentWidth = false; },
             [](auto& p) { p.above = true; }, [](auto& p) { p.align = u"end"_qs; },
             [](auto& p) { p.offset.dx = 1; }, [](auto& p) { p.padding.top = 1; }}) {
        QuorlPopoverLayout::Placement changed = base;
        change(changed);
        EXPECT_TRUE(QuorlPopoverLayout(changed).shouldRelayout(same));
    }
}

TEST_F(OverlayPageTest, MatchWidthGivesThePanelTheLinkedAnchorsWidthOnceTheLinkKnowsIt)
{
    // One link serves all three stacks below. It is the only thing that ties the panel to the
    // anchor's width.
    auto link = std::make_shared<tk::LayerLink>();
    // Builds a new view on each call, with the same link and key. The box asks for 200, so a
    // measured 120 or 90 can only have come from the anchor.
    auto panel = [&link] {
        return tk::make<tk::CompositedTransformFollower>({
            .link = link,
            .child = tk::make<tk::Align>({
                .alignment = tk::Alignment::topLeft(),
                .child = tk::make<QuorlMatchWidth>({
                    .link = link,
                    .child = tk::make<tk::SizedBox>(
                        {.key = tk::valueKey(Value(u"panel"_qs)), .width = 200.0, .height = 20.0}),
                }),
            }),
        });
    };
    auto showStack = [this](tk::ViewPtr stack) {
        tester.pumpView(tk::make<tk::AppRoot>({.child = std::move(stack)}), tk::Size{400, 600});
    };
    // No anchor on the link: the panel keeps its own width.
    showStack(tk::make<tk::Stack>({.children = {panel()}}));
    // An empty link must not be read as a width of 0.
    EXPECT_EQ(rectOf(u"panel"_qs).width(), 200.0);

    showStack(tk::make<tk::Stack>(
        {.children = {
             tk::make<tk::CompositedTransformTarget>({
                 .link = link,
                 .child = tk::make<tk::SizedBox>({.width = 120.0, .height = 40.0}),
             }),
             panel(),
         }}));
    // The panel kept its layout from before the anchor came: it follows a frame later.
    tester.pump();
    EXPECT_EQ(rectOf(u"panel"_qs).width(), 120.0);

    // An anchor that changes its width after the panel was laid out: followed a frame later.
    showStack(tk::make<tk::Stack>(
        {.children = {
             tk::make<tk::CompositedTransformTarget>({
                 .link = link,
                 .child = tk::make<tk::SizedBox>({.width = 90.0, .height = 40.0}),
             }),
             panel(),
         }}));
    tester.pump();
    // The width goes down as well as up to date: the earlier 120 is not kept as a minimum.
    EXPECT_EQ(rectOf(u"panel"_qs).width(), 90.0);
}

// The answer is read from the markup before anything is laid out, and it decides whether the
// anchor's width becomes the panel's minimum.
TEST_F(OverlayPageTest, ContentDeclaresItsWidthByWidthOrAWidthConstraintAsWritten)
{
    struct Case {
        const char* markup;
        bool declares;
    };
    // Writing a width is enough, whatever its value: {w} counts though no w is declared here. In a
    // #constraints block either width bound counts, while a height bound doesn't.
    for (const Case& row :
         {Case{"SizedBox width:10", true}, Case{"SizedBox width:{w}", true},
          Case{"SizedBox height:10", false}, Case{"Container\n  #constraints maxWidth:200", true},
          Case{"Container\n  #constraints minWidth:20", true},
          Case{"Container\n  #constraints maxHeight:20", false}}) {
        SCOPED_TRACE(row.markup);
        parse(QString::fromUtf8(row.markup));
        EXPECT_EQ(QuorlPopoverBuilder::declaresWidth(top()), row.declares);
    }
    // A popover may have no content, so null has to be accepted and declares nothing.
    EXPECT_FALSE(QuorlPopoverBuilder::declaresWidth(nullptr));
}

// Adds the two questions the page tests keep asking: whether the panel is in the tree, and what a
// page variable holds now.
class PopoverPageTest : public OverlayPageTest {
protected:
    // Goes by the key, so a page must give its content key:'panel'. It tells whether the view
    // exists, not where it is or whether it is covered.
    bool panelShown() const
    {
        return !tester.findAll(tk::Finder::byKey(Value(u"panel"_qs))).empty();
    }
    // The variable is used without a null check, so the page must declare the name.
    Value valueOf(const QString& name) const { return variable(name)->value(); }
};

// onDismiss only counts and leaves open alone, which lets a test tell a report from a close. One
// test below replaces the text '@open:true', so that spelling has to stay.
const char* const kPopoverPage = R"(@open:true
@dismissed:0
Column crossAxisAlignment:start
  Popover open:$open onDismiss:() {dismissed = dismissed + 1}
    SizedBox width:120 height:40 id:'anchor' key:'anchor'
    Text 'A panel' id:'content' key:'panel'
  SizedBox width:300 height:300 key:'elsewhere'
)";

TEST_F(PopoverPageTest, CreatedOpenItShowsAfterTheFirstFrameBelowItsAnchor)
{
    showPage(QString::fromUtf8(kPopoverPage));
    // The panel is placed from the anchor's measured rectangle, which the first frame has yet to
    // produce.
    EXPECT_FALSE(panelShown());
    tester.pump();
    ASSERT_TRUE(panelShown());
    const tk::Rect panel = rectOf(u"panel"_qs);
    // The anchor is 40 high in the page's top left corner, so below it means top 40 and left 0.
    EXPECT_EQ(panel.top, 40.0);
    EXPECT_EQ(panel.left, 0.0);
    // Its content fits its own width: at least the anchor's.
    EXPECT_GE(panel.width(), 120.0);
}

TEST_F(PopoverPageTest, ATapOnTheAnchorIsInsideAndATapElsewhereReportsWithoutClosing)
{
    showPage(QString::fromUtf8(kPopoverPage));
    tester.pump();
    tester.tap(tk::Finder::byKey(Value(u"anchor"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"panel"_qs)));
    // Half a second passes before the count is read, so a report that came late would show as
    // well.
    tester.pump(Duration::fromMilliseconds(500));
    EXPECT_EQ(valueOf(u"dismissed"_qs), Value(0));

    // This point is clear of the anchor and of the 300 by 300 box, which ends at x 300 and y 340.
    tester.tapAt({350, 500});
    tester.pump(Duration::fromMilliseconds(500));
    EXPECT_EQ(valueOf(u"dismissed"_qs), Value(1));
    // Only the page's variable closes the panel, and this page's handler doesn't touch it.
    EXPECT_TRUE(panelShown());

    set(u"open"_qs, Value(false));
    tester.pump();
    EXPECT_FALSE(panelShown());
    set(u"open"_qs, Value(u"yes"_qs));
    // A text is not the boolean true, so 'yes' leaves the panel closed.
    tester.pump();
    EXPECT_FALSE(panelShown());
}

// The mail app's sort popover by keyboard alone: Enter on the anchor opens the panel with the
// focus on its first choice, Tab stays among the choices, Escape closes it and gives the focus
// back to the anchor, and a choice picked with Enter closes it too.
TEST_F(PopoverPageTest, TheOpenPanelTakesTheKeyboardAndEscapeGivesItBack)
{
    // The Before and After buttons do nothing. They are there as places the focus could escape to
    // when Tab is pressed in the open panel.
    showPage(uR"(@open:false
@sortBy:'date'
Column crossAxisAlignment:start
  TextButton onPressed:() {}
    Text 'Before'
  Popover open:$open onDismiss:() {open = false}
    TextButton id:'anchor' onPressed:() {open = !open}
      Text {'Sort: ' + sortBy}
    Card id:'content' key:'panel'
      Column mainAxisSize:min
        TextButton onPressed:() {sortBy = 'date'; open = false}
          Text 'By date'
        TextButton onPressed:() {sortBy = 'sender'; open = false}
          Text 'By sender'
  TextButton onPressed:() {}
    Text 'After'
)"_qs);
    // The first pump handles the key's own frame and the second gives 300 ms for what follows it,
    // so the next key starts from a settled focus.
    const auto press = [this](std::uint64_t key) {
        tester.sendKey(key);
        tester.pump();
        tester.pump(Duration::fromMilliseconds(300));
    };
    // The first Tab lands on Before, the second on the anchor.
    press(tk::LogicalKeyboardKey::tab);
    press(tk::LogicalKeyboardKey::tab);
    press(tk::LogicalKeyboardKey::enter);
    ASSERT_TRUE(panelShown()) << "Enter on the anchor opens the panel";
    // By date has the focus; Tab twice comes back round to it inside the panel.
    press(tk::LogicalKeyboardKey::tab);
    press(tk::LogicalKeyboardKey::tab);
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(valueOf(u"sortBy"_qs), Value(u"date"_qs)) << "Tab left the panel";

    press(tk::LogicalKeyboardKey::enter);
    ASSERT_TRUE(panelShown()) << "the focus went back to the anchor";
    press(tk::LogicalKeyboardKey::escape);
    EXPECT_FALSE(panelShown()) << "Escape closes the panel";
    // Enter toggles open, so it can only show the panel here if Escape has set the variable back
    // to false.
    press(tk::LogicalKeyboardKey::enter);
    ASSERT_TRUE(panelShown()) << "and gives the focus back to the anchor";
    // One Tab from the first choice reaches By sender, so the pick changes sortBy and proves where
    // the focus was.
    press(tk::LogicalKeyboardKey::tab);
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(valueOf(u"sortBy"_qs), Value(u"sender"_qs));
}

TEST_F(PopoverPageTest, OpenedWhileAFrameIsMadeItShowsAfterThatFrame)
{
    showPage(QString::fromUtf8(kPopoverPage).replace(u"@open:true"_qs, u"@open:false"_qs));
    tester.pump();
    EXPECT_FALSE(panelShown());
    bool opened = false;
    // The callback runs in every frame, so the flag limits the change to one. Setting the variable
    // from here makes the popover open in the middle of a frame.
    tester.binding().scheduler().addPersistentFrameCallback([this, &opened](Duration) {
        if (opened)
            return;
        opened = true;
        variable(u"open"_qs)->setValue(Value(true));
    });
    // Nothing on the page has changed, so the frame has to be asked for.
    tester.binding().scheduler().scheduleFrame();
    tester.pump();
    EXPECT_TRUE(opened);
    // The frame that set the variable ends without the panel; the next one brings it in.
    EXPECT_FALSE(panelShown());
    tester.pump();
    EXPECT_TRUE(panelShown());
}

TEST_F(PopoverPageTest, ThePanelFlipsAboveAnAnchorNearTheBottomAndWidthsFollowTheContent)
{
    // The spacer puts both anchors at 520 to 560. Going above, a panel 50 high runs from 470 to
    // 520.
    showPage(uR"(Column
  SizedBox height:520
  Row
    Popover open:true
      SizedBox width:120 height:40 id:'anchor'
      SizedBox width:60 height:50 id:'content' key:'panel'
    Popover open:true matchAnchorWidth:true align:'end'
      SizedBox width:150 height:40 id:'anchor'
      SizedBox width:60 height:50 id:'content' key:'matched'
)"_qs);
    tester.pump();
    const tk::Rect panel = rectOf(u"panel"_qs);
    EXPECT_EQ(panel.bottom, 520.0);
    // A declared width gets no minimum from the anchor.
    EXPECT_EQ(panel.width(), 60.0);
    const tk::Rect matched = rectOf(u"matched"_qs);
    // matchAnchorWidth overrides even a declared width: 60 becomes 150.
    EXPECT_EQ(matched.width(), 150.0);
    // The second anchor starts where the first one's 120 ends. With equal widths, align:'end'
    // gives 120 + 150 - 150 = 120, the same as the start would.
    EXPECT_EQ(matched.left, 120.0);
}

TEST_F(PopoverPageTest, WithoutAnAnchorThereIsNothingAndWithoutContentOnlyTheAnchor)
{
    showPage(uR"(Column
  Popover open:true key:'none'
    Text 'lost' id:'content'
  Popover open:true
    SizedBox width:50 height:50 id:'anchor' key:'alone'
)"_qs);
    tester.pump();
    // Content has nothing to be placed against without an anchor, so it is dropped even though
    // open is true.
    EXPECT_FALSE(shows(u"lost"_qs));
    // The anchor keeps its own size when there is no panel to open.
    EXPECT_EQ(rectOf(u"alone"_qs).size(), (tk::Size{50, 50}));
}

} // namespace
} // namespace quorl::testing
