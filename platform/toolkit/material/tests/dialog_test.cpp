// Dialogs: the inset surface with its rounded corners, the alert dialog's sections, its actions
// stacking when they do not fit, the simple dialog's options, and OverflowBar itself.

#include "toolkit/material/dialog.h"
#include "toolkit/material/material.h"
#include "toolkit/material/overflow_bar.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace dialog_test {

using quorl::Value;

// The id doubles as the box's key, and rectOf() finds the box again by building the same key from
// the same string. Ids must therefore be unique within one pumped tree and keep to Latin-1
// characters.
ViewPtr sized(const char* id, double width, double height)
{
    return make<SizedBox>(
        {.key = valueKey(Value(QString::fromLatin1(id))), .width = width, .height = height});
}

Rect rectOf(const ViewTester& t, const char* id)
{
    return t.globalRect(Finder::byKey(Value(QString::fromLatin1(id))));
}

// One bar is laid out twice, with only its width changed, so the switch from row to column comes
// from the lack of room alone.
TEST(OverflowBar, RowWhenItFitsColumnAtTheEndWhenNot)
{
    ViewTester t({.size = {400, 300}});
    // Align lets the SizedBox keep its own width inside the 400-wide window and puts the bar at
    // the origin, so the expected rectangles read as offsets within the bar.
    const auto bar = [](double width) {
        return make<Align>({.alignment = Alignment::topLeft(),
                            .child = make<SizedBox>(
                                {.width = width,
                                 .child = make<OverflowBar>(
                                     {.spacing = 8,
                                      .alignment = MainAxisAlignment::end,
                                      .overflowSpacing = 4,
                                      .overflowAlignment = OverflowBarAlignment::end,
                                      .children = {sized("a", 60, 20), sized("b", 80, 30)}})})});
    };
    t.pumpView(bar(200));
    // The children need 60 + 8 + 80 = 148 of 200, and end alignment puts the spare 52 in front of
    // "a". "b" then starts at 52 + 60 + 8 = 120. "a" is centred in the row height of 30, hence its
    // top of 5.
    EXPECT_EQ(rectOf(t, "a"), Rect::fromLTWH(52, 5, 60, 20));
    EXPECT_EQ(rectOf(t, "b"), Rect::fromLTWH(120, 0, 80, 30));
    EXPECT_FALSE(
        static_cast<RenderOverflowBar*>(t.renderBox(Finder::byType<OverflowBar>()))->overflowed());

    t.pumpView(bar(100));
    // 148 does not fit in 100, so the children stack in order with their right edges at 100. "b"
    // starts at 20 + 4 = 24, which makes the bar 20 + 4 + 30 = 54 high.
    EXPECT_EQ(rectOf(t, "a"), Rect::fromLTWH(40, 0, 60, 20));
    EXPECT_EQ(rectOf(t, "b"), Rect::fromLTWH(20, 24, 80, 30));
    EXPECT_EQ(t.renderBox(Finder::byType<OverflowBar>())->size(), (Size{100, 54}));
}

TEST(Dialog, IsAnInsetRoundedSurfaceAtLeast280Wide)
{
    ViewTester t({.size = {800, 600}});
    t.pumpView(make<Dialog>({.child = sized("body", 100, 50)}));
    const Rect surface = t.globalRect(Finder::byType<Material>());
    // The body is only 100 wide, so the minimum of 280 decides the width, while the height follows
    // the body. Centring gives (800 - 280) / 2 = 260 and (600 - 50) / 2 = 275.
    EXPECT_EQ(surface, Rect::fromLTWH(260, 275, 280, 50));
    // Rounded corners: the corner pixel stays background, the middle is the surface colour.
    const QImage image = t.captureImage(1.0);
    EXPECT_EQ(image.pixel(400, 300), qRgb(0xec, 0xe6, 0xf0));
    EXPECT_NE(image.pixel(261, 276), qRgb(0xec, 0xe6, 0xf0));
}

TEST(AlertDialog, ShowsItsSectionsAndStacksActionsThatDoNotFit)
{
    ViewTester t({.size = {800, 600}});
    const auto dialog = [](double actionWidth) {
        return make<AlertDialog>(
            {.icon = sized("icon", 24, 24),
             .title = make<Text>({.data = u"Delete file?"_qs}),
             .content = sized("content", 200, 40),
             .actions = {sized("cancel", actionWidth, 40), sized("ok", actionWidth, 40)}});
    };
    t.pumpView(dialog(60));
    const Rect icon = rectOf(t, "icon");
    const Rect content = rectOf(t, "content");
    const Rect cancel = rectOf(t, "cancel");
    const Rect ok = rectOf(t, "ok");
    EXPECT_LT(icon.top, content.top);
    EXPECT_EQ(cancel.top, ok.top) << "side by side";
    EXPECT_EQ(ok.left - cancel.right, 8);
    const Rect surface = t.globalRect(Finder::byType<Material>());
    EXPECT_EQ(ok.right, surface.right - 24) << "actions at the end";

    // Two actions wider than the window's room stack, each at the end.
    t.pumpView(dialog(400));
    // Two actions of 400 and the gap of 8 need 808, more than the whole window, whatever the
    // insets are.
    EXPECT_GT(rectOf(t, "ok").top, rectOf(t, "cancel").top);
    EXPECT_EQ(rectOf(t, "ok").right, rectOf(t, "cancel").right);
}

TEST(SimpleDialog, ShowsItsTitleAndOptionsAndReportsTaps)
{
    ViewTester t({.size = {800, 600}});
    // Starting at -1 keeps "no option pressed" apart from option 0.
    int chosen = -1;
    std::vector<ViewPtr> options;
    for (int i = 0; i < 3; ++i) {
        options.push_back(make<SimpleDialogOption>(
            {.key = valueKey(Value(i)),
             .onPressed = [&chosen, i] { chosen = i; },
             .child = make<Text>({.data = u"Option "_qs + QString::number(i)})}));
    }
    t.pumpView(make<SimpleDialog>(
        {.title = make<Text>({.data = u"Pick"_qs}), .children = std::move(options)}));
    EXPECT_EQ(t.findAll(Finder::byType<SimpleDialogOption>()).size(), 3u);
    t.tap(Finder::byKey(Value(2)));
    EXPECT_EQ(chosen, 2);
}

} // namespace dialog_test
} // namespace tk
