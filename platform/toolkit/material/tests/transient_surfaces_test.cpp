// Snack bar, material banner and bottom sheet built in place: fully shown at once, their
// action layouts, and a sheet that ignores drags without a controller.

#include "toolkit/material/bottom_sheet.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_banner.h"
#include "toolkit/material/snack_bar.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace transient_surfaces_test {

using quorl::Value;

// Places a surface at the lower edge of the window, so its expected bottom is the window height of
// 600.
ViewPtr atBottom(ViewPtr child)
{
    return make<Align>({.alignment = Alignment::bottomCenter(), .child = std::move(child)});
}

// Stands in for real content with a fixed size, so the expected positions do not depend on font
// metrics. rectOf() finds the box again by building the same key from the same id.
ViewPtr sizedKeyed(const char* id, double width, double height)
{
    return make<SizedBox>(
        {.key = valueKey(Value(QString::fromLatin1(id))), .width = width, .height = height});
}

Rect rectOf(const ViewTester& t, const char* id)
{
    return t.globalRect(Finder::byKey(Value(QString::fromLatin1(id))));
}

TEST(SnackBar, IsFullyShownAtOnceWithItsActionAndPersistsOnlyWithOne)
{
    ViewTester t({.size = {800, 600}});
    int actions = 0;
    t.pumpView(atBottom(make<SnackBar>(
        {.content = make<Text>({.data = u"Saved"_qs}),
         .action = SnackBarAction{.label = u"Undo"_qs, .onPressed = [&] { ++actions; }}})));
    // No time has passed: the bar is already at its full size and place.
    const Rect bar = t.globalRect(Finder::byType<SnackBar>());
    EXPECT_EQ(bar.width(), 800);
    EXPECT_EQ(bar.bottom, 600);
    EXPECT_GE(bar.height(), 48);
    EXPECT_FALSE(t.dumpDisplayList().contains(u"saveLayer"_qs)) << "no fade in progress";
    t.tap(Finder::byType<TextButton>());
    EXPECT_EQ(actions, 1);
    // Finding by type makes the static_cast valid: the element's view is a SnackBar.
    EXPECT_TRUE(
        static_cast<const SnackBar&>(t.element(Finder::byType<SnackBar>())->view()).persists());

    // This bar has a close icon but no action, which shows that the icon alone does not make it
    // persist.
    t.pumpView(atBottom(make<SnackBar>({.content = sizedKeyed("message", 100, 20),
                                        .behavior = SnackBarBehavior::floating,
                                        .width = 300.0,
                                        .showCloseIcon = true})));
    EXPECT_TRUE(t.findAll(Finder::byType<TextButton>()).empty());
    EXPECT_FALSE(
        static_cast<const SnackBar&>(t.element(Finder::byType<SnackBar>())->view()).persists());
    // (800 - 300) / 2 = 250 is the bar's left edge, and the content starts 16 inside it.
    EXPECT_EQ(rectOf(t, "message").left, 250 + 16) << "300 wide, centred";
    EXPECT_EQ(t.findAll(Finder::byType<IconButton>()).size(), 1u) << "the close icon";
}

TEST(MaterialBanner, OneActionBesideTheContentSeveralBelow)
{
    ViewTester t({.size = {800, 600}});
    t.pumpView(
        make<Align>({.alignment = Alignment::topCenter(),
                     .child = make<MaterialBanner>({.content = sizedKeyed("content", 100, 20),
                                                    .actions = {sizedKeyed("a", 60, 36)}})}));
    // Only an overlap in height is asked for: the action is 36 high and the content 20, so their
    // tops need not agree.
    EXPECT_LT(rectOf(t, "a").top, rectOf(t, "content").bottom) << "beside the content";
    EXPECT_EQ(rectOf(t, "a").right, 800 - 8);

    t.pumpView(make<Align>({.alignment = Alignment::topCenter(),
                            .child = make<MaterialBanner>(
                                {.content = sizedKeyed("content", 100, 20),
                                 .actions = {sizedKeyed("a", 60, 36), sizedKeyed("b", 60, 36)}})}));
    EXPECT_GE(rectOf(t, "a").top, rectOf(t, "content").bottom) << "below the content";
    // The last action ends at the same inset of 8 from the right edge as a single one does, so the
    // row is aligned to the end.
    EXPECT_EQ(rectOf(t, "b").right, 800 - 8);

    // No actions at all still builds.
    t.pumpView(make<MaterialBanner>({.content = sizedKeyed("content", 100, 20)}));
    EXPECT_EQ(t.findAll(Finder::byType<MaterialBanner>()).size(), 1u);
}

TEST(BottomSheet, SitsAtTheBottomAtMost640WideAndIgnoresDrags)
{
    ViewTester t({.size = {800, 600}});
    int closings = 0;
    t.pumpView(make<BottomSheet>(
        {.onClosing = [&] { ++closings; }, .child = sizedKeyed("content", 800, 120)}));
    // Nothing else in this tree adds a Material, so the one found is the sheet's own surface.
    const Rect sheet = t.globalRect(Finder::byType<Material>());
    // The content asks for 800 but the sheet stops at 640, which centres it at (800 - 640) / 2 =
    // 80; its top is 600 - 120 = 480.
    EXPECT_EQ(sheet, Rect::fromLTWH(80, 480, 640, 120));
    // 200 down is more than the sheet's whole height of 120, so a sheet that followed drags would
    // clearly have moved or closed.
    t.drag(Finder::byKey(Value(u"content"_qs)), {0, 200});
    t.pumpAndSettle();
    EXPECT_EQ(t.globalRect(Finder::byType<Material>()), sheet) << "no controller: drags do nothing";
    EXPECT_EQ(closings, 0);
}

} // namespace transient_surfaces_test
} // namespace tk
