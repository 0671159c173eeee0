// Goldens of the list, table, stepper, dialog, transient-surface, chip and badge families, one
// sheet each, where a dump cannot show the look. Regenerate them by running with
// QUORL_UPDATE_GOLDEN=1 and review the new images by eye.

#include "toolkit/material/badge.h"
#include "toolkit/material/bottom_sheet.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/chip.h"
#include "toolkit/material/circle_avatar.h"
#include "toolkit/material/data_table.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/divider.h"
#include "toolkit/material/expansion_tile.h"
#include "toolkit/material/list_tile.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_banner.h"
#include "toolkit/material/snack_bar.h"
#include "toolkit/material/stepper.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace tiles_golden_test {

using quorl::Value;

// No style is set, so the tile, button or chip around the text decides how it looks, and that is
// what the goldens record.
ViewPtr label(const QString& s)
{
    return make<Text>({.data = s});
}

// The name goes through fromLatin1, so it must be plain Latin-1 text; the names used here are
// ASCII identifiers of Material icons.
ViewPtr materialIcon(const char* name)
{
    return make<Icon>({.icon = IconData::material(QString::fromLatin1(name))});
}

// The sheet's views in a column on a white Material, captured at `size`.
void expectSheet(const QString& name, Size size, std::vector<ViewPtr> rows)
{
    // The window is exactly as large as the sheet, so `size` also fixes the size of the image.
    // With 8 of padding on each side, a 420 wide sheet leaves its rows 404, and the column
    // stretches each row to that width. A sheet that gains rows needs a larger height, and with it
    // a new golden.
    ViewTester t({.size = size});
    t.pumpView(make<Material>(
        {.color = Color(0xFFFFFFFF),
         .child = make<Padding>(
             {.padding = EdgeInsets::all(8),
              .child = make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                     .children = std::move(rows)})})}));
    // Animations started by the first build must end before the capture, or the image would depend
    // on the moment it was taken.
    t.pumpAndSettle();
    // The scale of 1.0 is what the "@1x" in the golden names refers to; capturing at another scale
    // would change the pixel size of the images. TK_GOLDEN_DIR has to be defined as a string
    // literal, because QStringLiteral accepts nothing else.
    const GoldenResult result =
        matchesGolden(t.captureImage(1.0), QStringLiteral(TK_GOLDEN_DIR), name);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

// Covers the tile heights from one to three lines, then the disabled tile and the tiles with a
// control of their own. The callbacks are empty because nothing is tapped: the switch, checkbox
// and radio show the values passed in, and the radio is chosen because its value equals the
// group's. The expansion tile starts open so that its child is in the picture without a tap.
TEST(TilesGolden, ListTiles)
{
    expectSheet(
        u"list_tiles@1x"_qs, {420, 620},
        {make<ListTile>({.leading = materialIcon("person"),
                         .title = label(u"One line"_qs),
                         .trailing = materialIcon("chevron_right"),
                         .onTap = [] {}}),
         make<ListTile>({.leading = make<CircleAvatar>({.child = label(u"AB"_qs)}),
                         .title = label(u"Two lines"_qs),
                         .subtitle = label(u"Supporting text"_qs),
                         .onTap = [] {},
                         .selected = true,
                         .selectedTileColor = Color(0xFFE8DEF8)}),
         make<ListTile>(
             {.leading = materialIcon("mail"),
              .title = label(u"Three lines"_qs),
              .subtitle = label(u"A longer supporting text that wraps onto a second line"_qs),
              .isThreeLine = true}),
         make<ListTile>({.title = label(u"Disabled"_qs), .enabled = false}), make<Divider>({}),
         make<SwitchListTile>({.value = true,
                               .onChanged = [](bool) {},
                               .tile = {.title = label(u"Switch tile"_qs)}}),
         make<CheckboxListTile>({.value = true,
                                 .onChanged = [](std::optional<bool>) {},
                                 .tile = {.title = label(u"Checkbox tile"_qs),
                                          .controlAffinity = ListTileControlAffinity::leading}}),
         make<RadioListTile>({.value = Value(1),
                              .groupValue = Value(1),
                              .onChanged = [](std::optional<Value>) {},
                              .tile = {.title = label(u"Radio tile"_qs)}}),
         make<ExpansionTile>({.title = label(u"Expanded"_qs),
                              .children = {make<ListTile>({.title = label(u"Inside"_qs)})},
                              .initiallyExpanded = true})});
}

TEST(TilesGolden, DataTableAndStepper)
{
    std::vector<DataRow> rows;
    for (int r = 0; r < 3; ++r) {
        // The middle pass, r = 1, gives the one selected row: "Item 2" with the size (1 + 1) * 125
        // = 250. The sizes run 125, 250, 375, so the rows already stand in ascending order of the
        // column marked as sorted.
        rows.push_back({.selected = r == 1,
                        .onSelectChanged = [](bool) {},
                        .cells = {{label(u"Item "_qs + QString::number(r + 1))},
                                  {label(QString::number((r + 1) * 125))}}});
    }
    // Both indices count from zero: sortColumnIndex 1 is the "Size" column, and currentStep 1 is
    // the step "Now", the one step that is given content. The column would stretch the table
    // across the sheet; the Align takes up that width instead and leaves the table its own, at the
    // top left. `rows` is moved into the table, so it must not be read after this call.
    expectSheet(u"data_table_stepper@1x"_qs, {420, 640},
                {make<Align>({.alignment = Alignment::topLeft(),
                              .child = make<DataTable>(
                                  {.columns = {{.label = label(u"Name"_qs)},
                                               {.label = label(u"Size"_qs), .numeric = true}},
                                   .rows = std::move(rows),
                                   .sortColumnIndex = 1})}),
                 make<Stepper>({.steps = {{.title = label(u"Done"_qs),
                                           .state = StepState::complete,
                                           .isActive = true},
                                          {.title = label(u"Now"_qs),
                                           .content = label(u"The current step"_qs),
                                           .state = StepState::editing,
                                           .isActive = true},
                                          {.title = label(u"Broken"_qs), .state = StepState::error},
                                          {.title = label(u"Later"_qs)}},
                                .currentStep = 1,
                                .onStepContinue = [] {},
                                .onStepCancel = [] {}})});
}

// These surfaces normally lie over a page; here they are built directly as rows of one column, so
// no route or animation is needed to show them. The dialogs stand in boxes of fixed height because
// a column sets no height limit for its children. Of the 860, padding takes 16 and the fixed boxes
// between and around the rows 290 + 240 + 8 + 8 = 546, which leaves 298 for the banner, the snack
// bar and the bottom sheet.
TEST(TilesGolden, DialogsAndTransientSurfaces)
{
    expectSheet(
        u"dialogs_surfaces@1x"_qs, {460, 860},
        {make<SizedBox>(
             {.height = 290,
              .child = make<AlertDialog>(
                  {.icon = materialIcon("delete"),
                   .title = label(u"Delete file?"_qs),
                   .content = label(u"It cannot be restored."_qs),
                   .actions = {make<TextButton>({.onPressed = [] {}, .child = label(u"Cancel"_qs)}),
                               make<TextButton>(
                                   {.onPressed = [] {}, .child = label(u"Delete"_qs)})}})}),
         make<SizedBox>(
             {.height = 240,
              .child = make<SimpleDialog>(
                  {.title = label(u"Pick one"_qs),
                   .children = {make<SimpleDialogOption>({.child = label(u"First"_qs)}),
                                make<SimpleDialogOption>({.child = label(u"Second"_qs)})}})}),
         make<MaterialBanner>(
             {.content = label(u"You are offline."_qs),
              .leading = materialIcon("wifi_off"),
              .actions = {make<TextButton>({.onPressed = [] {}, .child = label(u"Retry"_qs)})}}),
         make<SizedBox>({.height = 8}),
         make<SnackBar>({.content = label(u"Saved"_qs),
                         .action = SnackBarAction{.label = u"Undo"_qs},
                         .showCloseIcon = true}),
         make<SizedBox>({.height = 8}),
         make<BottomSheet>(
             {.child = make<SizedBox>(
                  {.height = 60, .child = make<Center>({.child = label(u"Sheet"_qs)})})})});
}

// The gaps are explicit SizedBoxes because a Row puts nothing between its children. Of the 200 in
// height, 16 go to padding and 12 + 16 to the gaps between rows, which leaves 156 for the three
// rows. The last avatar, with a radius of 28, is 56 across and so sets the least height of its
// row. The badges appear in both forms, one with a count and one without a label.
TEST(TilesGolden, ChipsBadgesAvatars)
{
    expectSheet(
        u"chips_badges_avatars@1x"_qs, {420, 200},
        {make<Row>(
             {.children = {make<Chip>({.label = label(u"Chip"_qs)}), make<SizedBox>({.width = 8}),
                           make<FilterChip>({.label = label(u"Filter"_qs),
                                             .selected = true,
                                             .onSelected = [](bool) {}}),
                           make<SizedBox>({.width = 8}),
                           make<InputChip>({.label = label(u"Input"_qs), .onDeleted = [] {}})}}),
         make<SizedBox>({.height = 12}),
         make<Row>({.children = {make<ActionChip>({.avatar = materialIcon("add"),
                                                   .label = label(u"Action"_qs),
                                                   .onPressed = [] {}}),
                                 make<SizedBox>({.width = 8}),
                                 make<ChoiceChip>({.label = label(u"Choice"_qs),
                                                   .selected = true,
                                                   .onSelected = [](bool) {}})}}),
         make<SizedBox>({.height = 16}),
         make<Row>({.children = {Badge::count(7, {.child = materialIcon("mail")}),
                                 make<SizedBox>({.width = 24}),
                                 make<Badge>({.child = materialIcon("notifications")}),
                                 make<SizedBox>({.width = 24}),
                                 make<CircleAvatar>({.child = label(u"AB"_qs)}),
                                 make<SizedBox>({.width = 12}),
                                 make<CircleAvatar>({.child = materialIcon("person"),
                                                     .backgroundColor = Color(0xFF6750A4),
                                                     .foregroundColor = Color(0xFFFFFFFF),
                                                     .radius = 28.0})}})});
}

// A count too wide for its icon shows whole, reaching past the icon's corner towards the end
// side (the left one right to left).
TEST(TilesGolden, BadgeCountOnAnIcon)
{
    // The Directionality sits around each badge alone, so the two directions can be compared side
    // by side in one image. Centring the icon leaves room on both sides for the part of the count
    // that reaches past it.
    auto badged = [](TextDirection direction) {
        return make<Directionality>(
            {.textDirection = direction,
             .child = make<Align>({.alignment = Alignment::center(),
                                   .child = Badge::count(1234, {.child = materialIcon("mail")})})});
    };
    // Padding leaves 144 by 40, and the two Expanded children share the width equally, 72 each. A
    // count that reached beyond its half would run into the other badge's space and show in the
    // image.
    expectSheet(u"badge_count_on_icon@1x"_qs, {160, 56},
                {make<Row>({.children = {make<Expanded>({.child = badged(TextDirection::ltr)}),
                                         make<Expanded>({.child = badged(TextDirection::rtl)})}})});
}

} // namespace tiles_golden_test
} // namespace tk
