// The transient surfaces built in place: the snack bar's action button (shown only with a label,
// persisting exactly then, dispatching from its own place), the banner's stand-in action, the
// bottom sheet's defaults and the tooltip's message and durations.

#include "overlay_test_support.h"

#include "toolkit/material/bottom_sheet.h"
#include "toolkit/material/material_banner.h"
#include "toolkit/material/snack_bar.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/testing/finder.h"

namespace quorl::testing {
namespace {

class TransientBuildersTest : public OverlayPageTest {
protected:
    // Taps the deepest view that shows the text (a Text and its rich text both do).
    void tapText(const QString& text)
    {
        // The text finder matches both views of one text, so the tap goes through a second finder
        // that compares element addresses and matches just the last one found.
        const auto shown = tester.findAll(tk::Finder::byText(text));
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_FALSE(shown.empty());
        tk::Element* deepest = shown.back();
        tester.tap(
            tk::Finder(u"text"_qs, [deepest](const tk::Element& e) { return &e == deepest; }));
    }
};

TEST_F(TransientBuildersTest, ASnackBarHasAnActionButtonExactlyWhenItHasALabel)
{
    // The bars cover a handler without a label, both together, and a label without a handler, so
    // the label alone is seen to decide about the button.
    showPage(uR"(Column
  SnackBar onAction:'undo' key:'plain'
    Text 'Saved' id:'content'
  SnackBar actionLabel:'Undo' onAction:'undo' behavior:'floating' duration:1500 key:'acting'
    Text 'Deleted' id:'content'
  SnackBar actionLabel:'Dismiss' dismissDirection:'sideways'
    Text 'Offline' id:'content'
)"_qs);
    const auto bars = viewsOf<tk::SnackBar>();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_FALSE(bars[0]->props().action);
    EXPECT_FALSE(bars[0]->persists());
    // This bar gives neither duration nor behavior, so 4000 ms and fixed are the defaults.
    EXPECT_EQ(bars[0]->props().duration, Duration::fromMilliseconds(4000));
    EXPECT_EQ(bars[0]->props().behavior, tk::SnackBarBehavior::fixed);
    // The key goes on the bar itself.
    EXPECT_EQ(tester.findAll(tk::Finder::byKey(Value(u"plain"_qs))).size(), 1u);
    // Comparing addresses shows that the keyed element's view is the SnackBar, not some wrapper
    // around it.
    EXPECT_EQ(&tester.element(tk::Finder::byKey(Value(u"plain"_qs)))->view(), bars[0]);

    ASSERT_TRUE(bars[1]->props().action);
    EXPECT_TRUE(bars[1]->persists());
    EXPECT_EQ(bars[1]->props().behavior, tk::SnackBarBehavior::floating);
    EXPECT_EQ(bars[1]->props().duration, Duration::fromMilliseconds(1500));
    tapText(u"Undo"_qs);
    tester.pump(Duration::fromMilliseconds(500));
    EXPECT_EQ(pageActions, QStringList{u"undo"_qs});

    // A label without a handler: a button that does nothing, and the bar persists.
    ASSERT_TRUE(bars[2]->props().action);
    EXPECT_TRUE(bars[2]->persists());
    tapText(u"Dismiss"_qs);
    tester.pump(Duration::fromMilliseconds(500));
    // The list still holds just the entry of the earlier Undo tap: this tap added nothing.
    EXPECT_EQ(pageActions, QStringList{u"undo"_qs});
}

TEST_F(TransientBuildersTest, ABannerWithoutActionsGetsOneEmptyAction)
{
    // The first banner names no action at all; the second repeats the slot id 'action', and both
    // buttons must arrive.
    show(uR"(Column
  MaterialBanner forceActionsBelow:true
    Text 'Update ready' id:'content'
  MaterialBanner
    Text 'Two' id:'content'
    Text 'i' id:'leading'
    TextButton id:'action' onPressed:'a'
      Text 'A'
    TextButton id:'action' onPressed:'b'
      Text 'B'
)"_qs);
    const auto banners = viewsOf<tk::MaterialBanner>();
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0]->props().actions.size(), 1u);
    EXPECT_TRUE(banners[0]->props().forceActionsBelow);
    EXPECT_FALSE(banners[0]->props().leading);
    EXPECT_EQ(banners[1]->props().actions.size(), 2u);
    EXPECT_TRUE(banners[1]->props().leading);
    EXPECT_TRUE(shows(u"Update ready"_qs));
}

TEST_F(TransientBuildersTest, ABottomSheetShowsItsChildInPlaceWithItsDefaults)
{
    // The second sheet has no child line and sets what the first leaves out, so the pair shows
    // defaults against given values.
    show(uR"(Column
  BottomSheet
    Text 'Sheet'
  BottomSheet enableDrag:false clipBehavior:'hardEdge'
)"_qs);
    const auto sheets = viewsOf<tk::BottomSheet>();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_TRUE(sheets[0]->props().enableDrag);
    // An unset clip stays empty instead of becoming some Clip value, while onClosing is filled in
    // although the markup gives no handler.
    EXPECT_FALSE(sheets[0]->props().clipBehavior);
    EXPECT_TRUE(sheets[0]->props().onClosing);
    EXPECT_FALSE(sheets[1]->props().enableDrag);
    EXPECT_EQ(sheets[1]->props().clipBehavior, tk::Clip::hardEdge);
    // The child is set even for a sheet written without one.
    EXPECT_TRUE(sheets[1]->props().child);
    EXPECT_TRUE(shows(u"Sheet"_qs));
}

TEST_F(TransientBuildersTest, ATooltipReadsItsMessageAndDurations)
{
    show(uR"(Column
  Tooltip 'Positional' waitDuration:250.4 showDuration:'x' height:30 triggerMode:'tap'
    Text 'one'
  Tooltip message:'Named' triggerMode:'hover'
    Text 'two'
  Tooltip message:'' key:'lost'
    Text 'three' key:'three'
)"_qs);
    const auto tips = viewsOf<tk::Tooltip>();
    // Three Tooltip lines give two views, because the one with the empty message builds no
    // tooltip.
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0]->props().message, u"Positional"_qs);
    // 250.4 comes out as whole milliseconds, 250.
    EXPECT_EQ(tips[0]->props().waitDuration, Duration::fromMilliseconds(250));
    // 'x' is no number, so the duration stays unset and the parameter's name is reported below.
    EXPECT_FALSE(tips[0]->props().showDuration);
    EXPECT_EQ(tips[0]->props().height, 30.0);
    EXPECT_EQ(tips[0]->props().triggerMode, tk::TooltipTriggerMode::tap);
    EXPECT_EQ(takeReportedParams(), QStringList{u"showDuration"_qs});
    EXPECT_EQ(tips[1]->props().message, u"Named"_qs);
    // 'hover' ends up as longPress and, unlike 'x', is absent from the reports checked above.
    EXPECT_EQ(tips[1]->props().triggerMode, tk::TooltipTriggerMode::longPress);
    // An empty message: the child alone, without the key.
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"lost"_qs))).empty());
    EXPECT_TRUE(shows(u"three"_qs));
}

} // namespace
} // namespace quorl::testing
