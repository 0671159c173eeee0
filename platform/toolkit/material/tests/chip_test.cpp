// Chips: the filter chip's checkmark follows `selected`, taps report the toggled state, the delete
// icon exists only with onDeleted and carries the "Delete" tooltip, and a press raises the chip.

#include "toolkit/material/chip.h"
#include "toolkit/material/material.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace chip_test {

using quorl::Duration;
using quorl::Value;

// The Align lets the chip keep its own size at the top left of the surface, which the height check
// of 32 relies on.
ViewPtr onMaterial(ViewPtr child)
{
    return make<Material>(
        {.child = make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)})});
}

// The key sits on the text, so a test can find or tap a chip through its label whatever the chip's
// type is.
ViewPtr chipLabel()
{
    return make<Text>({.key = valueKey(Value(u"label"_qs)), .data = u"Tea"_qs});
}

// Walks the icons now in the tree and compares glyph names. An Icon may hold no icon data, so that
// is tested before the glyph is read.
bool showsIcon(const ViewTester& t, const QString& glyph)
{
    for (Element* e : t.findAll(Finder::byType<Icon>())) {
        const auto& icon = static_cast<const Icon&>(e->view());
        if (icon.props().icon && icon.props().icon->glyph == glyph)
            return true;
    }
    return false;
}

TEST(FilterChip, CheckmarkFollowsSelectedAndTapsReportTheToggle)
{
    ViewTester t;
    bool selected = false;
    std::vector<bool> reported;
    // Reads `selected` at each call, so a change reaches the chip only when page() is pumped
    // again. The callback records the report without storing it, which keeps the owner's value and
    // the reported one apart.
    const auto page = [&] {
        return onMaterial(make<FilterChip>({.label = chipLabel(),
                                            .selected = selected,
                                            .onSelected = [&](bool v) { reported.push_back(v); }}));
    };
    t.pumpView(page());
    EXPECT_FALSE(showsIcon(t, u"check"_qs));
    EXPECT_EQ(t.renderBox(Finder::byType<FilterChip>())->size().height, 32);
    t.tap(Finder::byKey(Value(u"label"_qs)));
    t.pumpAndSettle();
    // The chip reports the opposite of the value it was built with: false gives true.
    EXPECT_EQ(reported, (std::vector<bool>{true}));
    EXPECT_FALSE(showsIcon(t, u"check"_qs)) << "not until the owner selects it";
    selected = true;
    t.pumpView(page());
    EXPECT_TRUE(showsIcon(t, u"check"_qs));

    // A choice chip shows no checkmark; neither reacts without onSelected.
    t.pumpView(onMaterial(make<ChoiceChip>({.label = chipLabel(), .selected = true})));
    EXPECT_FALSE(showsIcon(t, u"check"_qs));
    t.tap(Finder::byKey(Value(u"label"_qs)));
    // Still the one report from the filter chip's tap; the choice chip has no handler to add
    // another.
    EXPECT_EQ(reported.size(), 1u);
}

TEST(Chip, DeleteIconOnlyWithOnDeletedAndItSaysDelete)
{
    ViewTester t;
    // The delete icon is given without a handler. Its key lets the test show that the view is left
    // out of the tree, not merely inactive.
    t.pumpView(onMaterial(make<Chip>(
        {.label = chipLabel(),
         .deleteIcon =
             make<SizedBox>({.key = valueKey(Value(u"x"_qs)), .width = 18, .height = 18})})));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"x"_qs))).empty());
    EXPECT_TRUE(t.findAll(Finder::byType<Tooltip>()).empty());

    int deleted = 0;
    // No deleteIcon is passed here, so the close glyph found below is the chip's default.
    t.pumpView(
        onMaterial(make<InputChip>({.label = chipLabel(), .onDeleted = [&] { ++deleted; }})));
    // Must stop the test on failure, since the next line dereferences the element found.
    ASSERT_EQ(t.findAll(Finder::byType<Tooltip>()).size(), 1u);
    const auto& tooltip = static_cast<const Tooltip&>(t.element(Finder::byType<Tooltip>())->view());
    EXPECT_EQ(tooltip.props().message, u"Delete"_qs);
    EXPECT_TRUE(showsIcon(t, u"close"_qs));
    t.tap(Finder::byType<Tooltip>());
    t.pumpAndSettle();
    EXPECT_EQ(deleted, 1);
}

TEST(ActionChip, PressRaisesItToItsPressElevation)
{
    ViewTester t;
    int pressed = 0;
    // The press elevation is set explicitly, so the shadow expected below does not depend on a
    // theme's default.
    t.pumpView(onMaterial(make<ActionChip>(
        {.label = chipLabel(),
         .onPressed = [&] { ++pressed; },
         .style = {.backgroundColor = Color(0xFFFFFFFF), .pressElevation = 4.0}})));
    EXPECT_FALSE(t.dumpDisplayList().contains(u"maskBlur"_qs)) << "flat at rest";
    const Offset at = t.globalRect(Finder::byKey(Value(u"label"_qs))).center();
    // Down and up are sent by hand, because the press has to be held while frames are pumped
    // between them.
    PointerEvent down;
    down.kind = PointerEventKind::down;
    down.pointer = 7;
    down.position = at;
    down.buttons = kPrimaryButton;
    t.sendPointer(down);
    // The surface follows its new elevation over 200 ms.
    t.pump(Duration::fromMilliseconds(150));
    // Three steps make 450 ms. Even if the first frame only starts the animation's clock, the
    // other two leave 300 ms for the 200 ms change.
    t.pump(Duration::fromMilliseconds(150));
    t.pump(Duration::fromMilliseconds(150));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"maskBlur"_qs)) << "a shadow while pressed";
    // Copying the down event keeps pointer 7 and its position, so the release ends the same press,
    // on the chip.
    PointerEvent up = down;
    up.kind = PointerEventKind::up;
    up.buttons = 0;
    t.sendPointer(up);
    t.pumpAndSettle();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(t.dumpDisplayList().contains(u"maskBlur"_qs)) << "flat again";
}

} // namespace chip_test
} // namespace tk
