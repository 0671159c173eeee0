// CupertinoAlertDialog and CupertinoActionSheet: how actions are laid out, the action styles,
// presses, and a sheet with only a cancel button.

#include "toolkit/cupertino/cupertino_dialogs.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace cupertino_dialogs_test {

// A text found by its own words.
ViewPtr words(const QString& text)
{
    // The text doubles as its key, which byWords looks up. Labels within one tree therefore have
    // to differ, or the finder cannot tell them apart.
    return make<Text>({.key = valueKey(quorl::Value(text)), .data = text});
}

// Matches the key set by words, not the text on screen, so a Text made without words is not found.
Finder byWords(const QString& text)
{
    return Finder::byKey(quorl::Value(text));
}

// The default handler does nothing but keeps the action enabled. A test that wants a disabled
// action makes a CupertinoDialogAction without onPressed instead of calling this.
ViewPtr actionLabelled(
    const QString& text, std::function<void()> onPressed = [] {}, bool isDefault = false,
    bool destructive = false)
{
    return make<CupertinoDialogAction>({.onPressed = std::move(onPressed),
                                        .isDefaultAction = isDefault,
                                        .isDestructiveAction = destructive,
                                        .child = words(text)});
}

// Two actions share a row when each label fits half of the 270 wide dialog, that is 135 less any
// padding. Longer labels, or a third action, turn the row into a stack.
TEST(CupertinoAlertDialogTest, ActionsSitSideBySideOnlyWhenTwoFitHalfTheWidth)
{
    struct Case {
        const char* name;
        std::vector<QString> labels;
        bool sideBySide;
    };
    // The three short labels would fit side by side by width, so that case shows that the count
    // matters too.
    const Case cases[] = {
        {"two short", {u"Cancel"_qs, u"OK"_qs}, true},
        {"two long", {u"Keep editing the document"_qs, u"Discard every change"_qs}, false},
        {"three short", {u"A"_qs, u"B"_qs, u"C"_qs}, false},
        {"one", {u"OK"_qs}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester tester;
        std::vector<ViewPtr> actions;
        for (const QString& label : c.labels)
            actions.push_back(actionLabelled(label));
        tester.pumpView(make<CupertinoAlertDialog>(
            {.title = words(u"Title"_qs), .content = words(u"Body"_qs), .actions = actions}));
        // The labels' rectangles stand in for the buttons: each label is centred in its button, so
        // comparing centres shows how the buttons are arranged.
        const Rect first = tester.globalRect(byWords(c.labels.front()));
        const Rect last = tester.globalRect(byWords(c.labels.back()));
        // With one action, first and last are the same label and there is no order to compare;
        // just the dialog's width is checked.
        if (c.labels.size() > 1) {
            if (c.sideBySide) {
                EXPECT_EQ(first.center().dy, last.center().dy);
                EXPECT_LT(first.center().dx, last.center().dx);
            } else {
                EXPECT_LT(first.center().dy, last.center().dy);
                // The labels differ in width, so centring may place them a fraction of a pixel
                // apart.
                EXPECT_NEAR(first.center().dx, last.center().dx, 1);
            }
        }
        // The dialog is the fixed width, centred.
        EXPECT_EQ(tester.globalRect(Finder::byType<BackdropFilter>()).width(), 270);
    }
}

// Checks the style that each kind of action hands to its label, then that a tap reaches the
// enabled ones.
TEST(CupertinoAlertDialogTest, ActionStylesAndPresses)
{
    ViewTester tester;
    int pressed = 0;
    tester.pumpView(make<CupertinoTheme>(
        {.child = make<CupertinoAlertDialog>(
             {.actions = {actionLabelled(
                              u"Delete"_qs, [&] { ++pressed; }, false, true),
                          actionLabelled(
                              u"Save"_qs, [&] { ++pressed; }, true, false),
                          make<CupertinoDialogAction>({.child = words(u"Off"_qs)})}})}));
    // Reads the default text style in force at the label's own element. The labels set no style
    // themselves, so what is found there comes from the action around them.
    const auto styleOf = [&](const QString& text) {
        Element* e = tester.element(byWords(text));
        return DefaultTextStyle::of(*e).style;
    };
    EXPECT_EQ(styleOf(u"Delete"_qs).color, ios::kSystemRed.light);
    EXPECT_EQ(styleOf(u"Save"_qs).fontWeight, 600);
    EXPECT_EQ(styleOf(u"Save"_qs).color, ios::kSystemBlue.light);
    EXPECT_EQ(styleOf(u"Off"_qs).color, ios::kTertiaryLabel.light);
    tester.tap(byWords(u"Delete"_qs));
    // Tapped between the two enabled actions: the total of 2 shows that it adds nothing and does
    // not stop the next tap from working.
    tester.tap(byWords(u"Off"_qs));
    tester.tap(byWords(u"Save"_qs));
    EXPECT_EQ(pressed, 2);
}

// A keyboard user reaches each enabled action with Tab and presses it with Enter or Space; one
// without a handler is passed over.
TEST(CupertinoAlertDialogTest, TabReachesTheEnabledActionsAndEnterOrSpacePressesThem)
{
    ViewTester tester;
    // A list instead of a counter, because the order of the presses shows which action had the
    // focus.
    QStringList pressed;
    tester.pumpView(make<CupertinoTheme>(
        {.child = make<CupertinoAlertDialog>(
             {.actions = {actionLabelled(u"Keep"_qs, [&] { pressed << u"Keep"_qs; }),
                          make<CupertinoDialogAction>({.child = words(u"Off"_qs)}),
                          actionLabelled(u"Delete"_qs, [&] { pressed << u"Delete"_qs; })}})}));
    // The first Tab focuses Keep and the second passes over Off to Delete, which Enter presses.
    // The third Tab wraps round to Keep, which Space presses, so the list reads Delete, Keep.
    tester.sendKey(LogicalKeyboardKey::tab);
    tester.sendKey(LogicalKeyboardKey::tab);
    tester.sendKey(LogicalKeyboardKey::enter);
    tester.sendKey(LogicalKeyboardKey::tab);
    tester.sendKey(LogicalKeyboardKey::space);
    tester.pump();
    EXPECT_EQ(pressed, (QStringList{u"Delete"_qs, u"Keep"_qs}));
}

// Without title, message or actions the sheet must leave out its upper panel, blur included, and
// be as tall as one button with a margin above and below.
TEST(CupertinoActionSheetTest, OnlyACancelButtonShowsOnlyIt)
{
    ViewTester tester;
    int cancelled = 0;
    // Aligned to the bottom so that the sheet can take its own height, which is measured below;
    // filling the surface would hide an extra panel.
    tester.pumpView(make<Align>(
        {.alignment = Alignment::bottomCenter(),
         .child = make<CupertinoActionSheet>(
             {.cancelButton = make<CupertinoActionSheetAction>(
                  {.onPressed = [&] { ++cancelled; }, .child = words(u"Cancel"_qs)})})}));
    EXPECT_TRUE(tester.findAll(Finder::byType<BackdropFilter>()).empty())
        << "no empty translucent panel above the cancel button";
    const Rect sheet = tester.globalRect(Finder::byType<CupertinoActionSheet>());
    EXPECT_EQ(sheet.height(), ios::kActionSheetActionHeight + 2 * ios::kActionSheetMargin);
    tester.tap(byWords(u"Cancel"_qs));
    EXPECT_EQ(cancelled, 1);
}

// Two labels as short as these would share a row in an alert dialog; in a sheet they stack, with
// the cancel button below them. Unlike a dialog action, a sheet action without a handler still
// looks enabled.
TEST(CupertinoActionSheetTest, ActionsAlwaysStackAndSheetActionsWithoutHandlerStillPress)
{
    ViewTester tester;
    tester.pumpView(make<Align>(
        {.alignment = Alignment::bottomCenter(),
         .child = make<CupertinoActionSheet>(
             {.title = words(u"Share"_qs),
              .actions = {make<CupertinoActionSheetAction>({.child = words(u"A"_qs)}),
                          make<CupertinoActionSheetAction>({.child = words(u"B"_qs)})},
              .cancelButton = make<CupertinoActionSheetAction>({.child = words(u"Cancel"_qs)})})}));
    EXPECT_LT(tester.globalRect(byWords(u"A"_qs)).center().dy,
              tester.globalRect(byWords(u"B"_qs)).center().dy);
    // Compares edges rather than centres, so the cancel button must lie wholly below the last
    // action.
    EXPECT_LT(tester.globalRect(byWords(u"B"_qs)).bottom,
              tester.globalRect(byWords(u"Cancel"_qs)).top);
    // The look-up takes a non-const element, hence the cast on the next line. Blue, and not the
    // tertiary label colour of a disabled dialog action, shows that the action counts as enabled.
    const Element* a = tester.element(byWords(u"A"_qs));
    EXPECT_EQ(DefaultTextStyle::of(*const_cast<Element*>(a)).style.color, ios::kSystemBlue.light);
    tester.tap(byWords(u"A"_qs)); // a handler that does nothing
}

} // namespace cupertino_dialogs_test
} // namespace tk
