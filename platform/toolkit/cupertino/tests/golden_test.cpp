// Goldens of the Cupertino components, where a dump cannot show the look. Regenerate them by
// running with QUORL_UPDATE_GOLDEN=1 and review the new images by eye.

#include "golden_support.h"

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/cupertino/cupertino_date_picker.h"
#include "toolkit/cupertino/cupertino_dialogs.h"
#include "toolkit/cupertino/cupertino_icons.h"
#include "toolkit/cupertino/cupertino_list.h"
#include "toolkit/cupertino/cupertino_page_scaffold.h"
#include "toolkit/cupertino/cupertino_picker.h"
#include "toolkit/cupertino/cupertino_slider.h"
#include "toolkit/cupertino/cupertino_switch.h"
#include "toolkit/cupertino/cupertino_tab_bar.h"
#include "toolkit/cupertino/cupertino_timer_picker.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {
namespace cupertino_golden {

// Draws a grid of four rows and three columns. The rows are light enabled, light disabled, dark
// enabled and dark disabled; the columns are plain, filled and tinted. Cells of 150 by 64 make an
// image of 450 by 256, and the loop order fixes the place of each cell, so changing it changes the
// golden.
TEST(CupertinoGolden, ButtonsInThreeStylesEnabledAndDisabledInBothBrightnesses)
{
    std::vector<std::vector<QImage>> rows;
    const Size size{150, 64};
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        for (bool enabled : {true, false}) {
            std::vector<QImage> row;
            for (CupertinoButtonStyle style :
                 {CupertinoButtonStyle::plain, CupertinoButtonStyle::filled,
                  CupertinoButtonStyle::tinted}) {
                // Stays empty for the disabled rows. An empty function is what disables the
                // button; there is no separate flag for it.
                std::function<void()> press;
                if (enabled)
                    press = [] {};
                // An icon and a text together show that the button's foreground colour reaches
                // both. The row shrinks to its content, so the button wraps the label instead of
                // stretching to the width of the cell.
                ViewPtr label = make<Row>(
                    {.mainAxisSize = MainAxisSize::min,
                     .children = {
                         make<Icon>({.icon = CupertinoIcons::named(u"heart_fill"_qs), .size = 20}),
                         make<SizedBox>({.width = 6}), make<Text>({.data = u"Like"_qs})}});
                // Each cell gets a tester of its own inside renderCell, so no focus, press or
                // animation passes from one button to the next.
                row.push_back(
                    renderCell(themedCell(make<CupertinoButton>(
                                              {.onPressed = press, .style = style, .child = label}),
                                          brightness),
                               size));
            }
            rows.push_back(std::move(row));
        }
    }
    // The twelve cells are compared as a single picture, so a difference in one button fails the
    // whole golden, and the position in the grid tells which one it was.
    expectGolden(joinCells(rows), u"buttons@1x"_qs);
}

// One row for each brightness, with four cells: switch on, switch off, switch on but disabled, and
// a slider at 0.3. Cells of 160 by 56 make an image of 640 by 112.
TEST(CupertinoGolden, SwitchesAndSliders)
{
    std::vector<std::vector<QImage>> rows;
    const Size size{160, 56};
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        std::vector<QImage> row;
        // Does nothing, but has to be passed: a switch without a handler is drawn dimmed, and the
        // first two cells are meant to show the enabled look.
        const auto changed = [](bool) {};
        row.push_back(renderCell(
            themedCell(make<CupertinoSwitch>({.value = true, .onChanged = changed}), brightness),
            size));
        row.push_back(renderCell(
            themedCell(make<CupertinoSwitch>({.value = false, .onChanged = changed}), brightness),
            size));
        // The same value as the first cell but without a handler, so the two differ just by the
        // dimming.
        row.push_back(
            renderCell(themedCell(make<CupertinoSwitch>({.value = true}), brightness), size));
        // The slider gets a fixed width of 140, which leaves 10 free on each side of the 160 wide
        // cell.
        row.push_back(
            renderCell(themedCell(make<SizedBox>({.width = 140,
                                                  .child = make<CupertinoSlider>(
                                                      {.value = 0.3, .onChanged = [](double) {}})}),
                                  brightness),
                       size));
        rows.push_back(std::move(row));
    }
    expectGolden(joinCells(rows), u"switches_and_sliders@1x"_qs);
}

// Coloured stripes with text, for what shows through blurred panels.
ViewPtr busyBackdrop()
{
    // Ten stripes in Expanded share the height equally, so in a cell 420 high each is 42. Strong
    // colours and white text make it easy to see whether a panel over them blurs and tints what
    // lies below.
    std::vector<ViewPtr> stripes;
    const Color colours[] = {Color(0xFFE53935), Color(0xFFFDD835), Color(0xFF43A047),
                             Color(0xFF1E88E5), Color(0xFF8E24AA)};
    // Five colours serve ten stripes, each used twice: stripe 7 takes index 7 % 5 = 2, the green
    // one. The number in the text tells the two apart.
    for (int i = 0; i < 10; ++i) {
        stripes.push_back(make<Expanded>(
            {.child = make<ColoredBox>(
                 {.color = colours[i % 5],
                  .child = make<Center>(
                      {.child = make<Text>({.data = u"Background row "_qs + QString::number(i),
                                            .style = TextStyle{.color = Color(0xFFFFFFFF)}})})})}));
    }
    return make<Column>({.children = std::move(stripes)});
}

// Puts a dialog or sheet over the stripes. The backdrop comes first in the stack, so it is painted
// first and the surface has something to blur; in the other order the stripes would cover the
// surface. The theme encloses both, and the alignment is the centre for dialogs and the bottom for
// sheets.
ViewPtr overBackdrop(ViewPtr surface, Brightness brightness, Alignment alignment)
{
    return make<CupertinoTheme>(
        {.data = {.brightness = brightness},
         .child = make<Stack>(
             {.fit = StackFit::expand,
              .children = {busyBackdrop(),
                           make<Align>({.alignment = alignment, .child = std::move(surface)})}})});
}

// Two rows of three cells: dialogs above, action sheets below. Cells of 320 by 420 make an image
// of 960 by 840. In each row the first two cells show the same content in light and dark, and the
// third shows a special layout in light.
TEST(CupertinoGolden, AlertDialogsAndActionSheets)
{
    const Size size{320, 420};
    // Wraps plain literals for the many labels below. They get no style, so their look comes from
    // the dialog or sheet around them.
    const auto text = [](const char* s) { return make<Text>({.data = QString::fromUtf8(s)}); };
    std::vector<QImage> row;
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        // Two short labels that share one row, one the default action and the other destructive,
        // so both styles can be compared side by side.
        row.push_back(renderCell(
            overBackdrop(make<CupertinoAlertDialog>(
                             {.title = text("Delete the page?"),
                              .content = text("The page and its images go to the bin."),
                              .actions = {make<CupertinoDialogAction>({.onPressed = [] {},
                                                                       .isDefaultAction = true,
                                                                       .child = text("Cancel")}),
                                          make<CupertinoDialogAction>({.onPressed = [] {},
                                                                       .isDestructiveAction = true,
                                                                       .child = text("Delete")})}}),
                         brightness, Alignment::center()),
            size));
    }
    // Three actions, two of them long, force the stacked layout. The last one has no handler and
    // so shows the disabled colour next to enabled actions.
    row.push_back(renderCell(
        overBackdrop(
            make<CupertinoAlertDialog>(
                {.title = text("Stacked actions"),
                 .actions = {make<CupertinoDialogAction>(
                                 {.onPressed = [] {}, .child = text("Keep editing the document")}),
                             make<CupertinoDialogAction>({.onPressed = [] {},
                                                          .isDestructiveAction = true,
                                                          .child = text("Discard every change")}),
                             make<CupertinoDialogAction>({.child = text("Disabled")})}}),
            Brightness::light, Alignment::center()),
        size));
    std::vector<QImage> sheets;
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The sheet has a title, a message, a plain and a destructive action, and a separate
        // cancel button marked as the default, so its parts appear together in each brightness.
        sheets.push_back(renderCell(
            overBackdrop(
                make<CupertinoActionSheet>(
                    {.title = text("Share the page"),
                     .message = text("Choose where it goes."),
                     .actions = {make<CupertinoActionSheetAction>(
                                     {.onPressed = [] {}, .child = text("Copy link")}),
                                 make<CupertinoActionSheetAction>({.onPressed = [] {},
                                                                   .isDestructiveAction = true,
                                                                   .child = text("Unpublish")})},
                     .cancelButton = make<CupertinoActionSheetAction>(
                         {.onPressed = [] {}, .isDefaultAction = true, .child = text("Cancel")})}),
                brightness, Alignment::bottomCenter()),
            size));
    }
    // Just a cancel button: no translucent panel may appear above it. It has no handler either,
    // yet a sheet action is still drawn as enabled.
    sheets.push_back(renderCell(
        overBackdrop(make<CupertinoActionSheet>({.cancelButton = make<CupertinoActionSheetAction>(
                                                     {.child = text("Cancel")})}),
                     Brightness::light, Alignment::bottomCenter()),
        size));
    // Both rows hold three cells of equal size, so the joined image has no white gaps.
    expectGolden(joinCells({row, sheets}), u"dialogs_and_sheets@1x"_qs);
}

// A settings page: a translucent navigation bar over coloured content and grouped lists, with a
// tab bar at the bottom.
ViewPtr settingsPage(Brightness brightness)
{
    // These small helpers keep the tree below readable. This one leaves the style unset, so
    // headers, titles and bar texts take the look that their surroundings give them.
    const auto text = [](const QString& s) { return make<Text>({.data = s}); };
    const auto icon = [](const char* name, Color colour) {
        return make<Icon>({.icon = CupertinoIcons::named(QString::fromLatin1(name)),
                           .size = 22,
                           .color = colour});
    };
    // Makes a new icon for each tile. The colour is fixed, so the chevron is the same grey in both
    // brightnesses.
    const auto chevron = [&] {
        return make<Icon>({.icon = CupertinoIcons::named(CupertinoIcons::forward()),
                           .size = 18,
                           .color = Color(0xFFC4C4C7)});
    };
    // Three blocks of plain colour, each 130 wide on the 390 wide page. Stretching gives the empty
    // boxes the full height of 110. They come first in the content, so they are what the
    // translucent bar is seen against.
    ViewPtr banner = make<SizedBox>(
        {.height = 110,
         .child = make<Row>(
             {.crossAxisAlignment = CrossAxisAlignment::stretch,
              .children = {
                  make<Expanded>({.child = make<ColoredBox>({.color = Color(0xFFFF9500)})}),
                  make<Expanded>({.child = make<ColoredBox>({.color = Color(0xFF34C759)})}),
                  make<Expanded>({.child = make<ColoredBox>({.color = Color(0xFF5856D6)})})}})});
    // The two sections differ on purpose in what they set: the first has a footer and its own
    // margin, the second neither. The tiles vary too, with extra information, a subtitle, a
    // chevron or just an icon, and one has a tap handler.
    ViewPtr lists = make<Column>(
        {.crossAxisAlignment = CrossAxisAlignment::stretch,
         .children = {
             banner,
             make<CupertinoListSection>(
                 {.header = text(u"CONNECTIONS"_qs),
                  .footer = text(u"Devices nearby can find this one."_qs),
                  .children = {make<CupertinoListTile>({.title = text(u"Wi-Fi"_qs),
                                                        .additionalInfo = text(u"Home"_qs),
                                                        .leading = icon("wifi", Color(0xFF007AFF)),
                                                        .trailing = chevron(),
                                                        .onTap = [] {}}),
                               make<CupertinoListTile>(
                                   {.title = text(u"Bluetooth"_qs),
                                    .subtitle = text(u"Two devices"_qs),
                                    .leading =
                                        icon("antenna_radiowaves_left_right", Color(0xFF007AFF)),
                                    .trailing = chevron()})},
                  .margin = EdgeInsets::symmetric(16, 0)}),
             make<CupertinoListSection>(
                 {.header = text(u"ACCOUNT"_qs),
                  .children = {make<CupertinoListTile>(
                      {.title = text(u"Favourites"_qs),
                       .leading = icon("heart_fill", Color(0xFFFF3B30))})}})}});
    // Unlike icon above, sets neither size nor colour, so the tab bar can draw the selected tab
    // differently from the others.
    const auto tabIcon = [](const char* name) {
        return make<Icon>({.icon = CupertinoIcons::named(QString::fromLatin1(name))});
    };
    // The order matters: currentIndex below is 2 and counts from 0, so Settings is the selected
    // tab and matches the title of the page.
    std::vector<CupertinoTabBarItem> tabs{{.icon = tabIcon("house_fill"), .label = u"Home"_qs},
                                          {.icon = tabIcon("search"), .label = u"Search"_qs},
                                          {.icon = tabIcon("gear"), .label = u"Settings"_qs}};
    // The navigation bar is made with make_shared and explicit Props, so it is passed as its own
    // type. In the body, Expanded gives the lists the height that the tab bar leaves, which keeps
    // the tab bar at the bottom edge.
    return make<CupertinoTheme>(
        {.data = {.brightness = brightness},
         .child = make<CupertinoPageScaffold>(
             {.navigationBar =
                  std::make_shared<const CupertinoNavigationBar>(CupertinoNavigationBar::Props{
                      .leading =
                          make<Icon>({.icon = CupertinoIcons::named(CupertinoIcons::back())}),
                      .middle = text(u"Settings"_qs),
                      .trailing = text(u"Edit"_qs)}),
              .child = make<Column>(
                  {.children = {make<Expanded>({.child = lists}),
                                make<CupertinoTabBar>({.items = tabs, .currentIndex = 2})}})})});
}

// A single row with the light page on the left and the dark one on the right, 780 by 560 in all.
// The bars, lists and tabs are drawn together because the look of a translucent bar depends on
// what lies under it.
TEST(CupertinoGolden, NavigationBarOverContentWithListsAndTabs)
{
    const Size size{390, 560};
    expectGolden(joinCells({{renderCell(settingsPage(Brightness::light), size),
                             renderCell(settingsPage(Brightness::dark), size)}}),
                 u"settings_page@1x"_qs);
}

// Three rows of three cells: the wheel picker, the date picker and the timer picker in light, the
// same three in dark, then three variants of the date picker in light.
TEST(CupertinoGolden, ThreePickers)
{
    const Size size{320, 216};
    // Fixes the picker at 320 by 216, the size of the cell, so it fills the cell to its edges. The
    // result already includes the theme, so the cell with another locale wraps its Localizations
    // around the outside.
    const auto framed = [](ViewPtr picker, Brightness brightness) {
        return themedCell(make<SizedBox>({.width = 320, .height = 216, .child = picker}),
                          brightness);
    };
    // Nine entries, enough to fill the rows above and below the selected one. The controller below
    // starts at item 3 counted from 0, so Orange is in the middle.
    std::vector<ViewPtr> fruit;
    for (const char* name : {"Apple", "Mango", "Banana", "Orange", "Pineapple", "Strawberry",
                             "Cherry", "Kiwi", "Peach"})
        fruit.push_back(make<Text>({.data = QString::fromLatin1(name)}));
    // A fixed moment keeps the image the same on any day it is run. 29 February exists because
    // 2024 is a leap year, and it is the last day of its month. An afternoon time separates the
    // two clock formats: 4:45 PM, or 16:45 in the last cell, which asks for 24 hours.
    const QDateTime when(QDate(2024, 2, 29), QTime(16, 45));
    std::vector<std::vector<QImage>> rows;
    // The timer cell starts at 5025 seconds: 1 * 3600 + 23 * 60 + 45, so its wheels show 1 hour,
    // 23 minutes and 45 seconds. Three different numbers would reveal two wheels that had been
    // swapped.
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        rows.push_back(
            {renderCell(framed(make<CupertinoPicker>(
                                   {.itemExtent = 32,
                                    .controller = std::make_shared<FixedExtentScrollController>(3),
                                    .children = fruit}),
                               brightness),
                        size),
             renderCell(framed(make<CupertinoDatePicker>({.initialDateTime = when}), brightness),
                        size),
             renderCell(framed(make<CupertinoTimerPicker>(
                                   {.initialTimerDuration = quorl::Duration::fromSeconds(5025)}),
                               brightness),
                        size)});
    }
    // The Russian date wheels, and the date-and-time mode with AM/PM.
    rows.push_back(
        {renderCell(make<Localizations>(
                        {.locale = Locale{u"ru"_qs, {}},
                         .child = framed(make<CupertinoDatePicker>({.initialDateTime = when}),
                                         Brightness::light)}),
                    size),
         renderCell(framed(make<CupertinoDatePicker>({.mode = CupertinoDatePickerMode::dateAndTime,
                                                      .initialDateTime = when}),
                           Brightness::light),
                    size),
         renderCell(framed(make<CupertinoDatePicker>({.mode = CupertinoDatePickerMode::time,
                                                      .initialDateTime = when,
                                                      .use24hFormat = true}),
                           Brightness::light),
                    size)});
    // Nine cells of 320 by 216 make an image of 960 by 648. The text comes from the locale and the
    // fonts, so a change in either shows up here as well as a change in the wheels.
    expectGolden(joinCells(rows), u"pickers@1x"_qs);
}

} // namespace cupertino_golden
} // namespace tk
