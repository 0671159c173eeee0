// The dialog elements built where they stand: slot children picked by id, actions in order,
// options, the sheet's cancel button, the surface parameters, and the Cupertino actions' press
// handlers (a callback only).

#include "overlay_test_support.h"

#include "toolkit/cupertino/cupertino_dialogs.h"
#include "toolkit/material/dialog.h"
#include "toolkit/testing/finder.h"

namespace quorl::testing {
namespace {

using DialogBuildersTest = OverlayPageTest;

TEST_F(DialogBuildersTest, AnAlertDialogTakesItsSlotsAndEveryActionAndIgnoresUnnamedChildren)
{
    // `title` and `content` fill one slot each, while `action` may be repeated. The text without
    // an id fits no slot, and the action under `if:{false}` must leave no empty place in the list.
    show(uR"(AlertDialog actionsAlignment:'center' elevation:3
  Text 'Title' id:'title'
  Text 'Body' id:'content'
  Text 'stray'
  TextButton id:'action' onPressed:'no'
    Text 'No'
  TextButton id:'action' onPressed:'yes' if:{false}
    Text 'Hidden'
  TextButton id:'action' onPressed:'yes'
    Text 'Yes'
)"_qs);
    const auto dialogs = viewsOf<tk::AlertDialog>();
    // The size is asserted before the first entry is used, since indexing an empty list would
    // crash the test instead of failing it.
    ASSERT_EQ(dialogs.size(), 1u);
    const tk::AlertDialog::Props& props = dialogs[0]->props();
    EXPECT_TRUE(props.title);
    EXPECT_TRUE(props.content);
    EXPECT_FALSE(props.icon);
    // Three actions are written and one is switched off, which leaves two.
    EXPECT_EQ(props.actions.size(), 2u);
    EXPECT_EQ(props.actionsAlignment, tk::MainAxisAlignment::center);
    EXPECT_EQ(props.surface.elevation, 3.0);
    // The markup names no clip behaviour, so this is the element's default.
    EXPECT_EQ(props.surface.clipBehavior, tk::Clip::none);
    EXPECT_FALSE(shows(u"stray"_qs));
    EXPECT_TRUE(shows(u"No"_qs));
    EXPECT_TRUE(shows(u"Yes"_qs));
}

TEST_F(DialogBuildersTest, ASimpleDialogMakesEveryChildButTheTitleAnOption)
{
    show(uR"(SimpleDialog
  Text 'Pick one' id:'title'
  Text 'Red'
  Text 'Green' id:'option'
  Text 'Blue'
)"_qs);
    const auto dialogs = viewsOf<tk::SimpleDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    // Green's id does not matter: whatever is not the title becomes an option, so Red, Green and
    // Blue make three.
    EXPECT_EQ(dialogs[0]->props().children.size(), 3u);
    // Padding that the markup leaves out stays unset, so the dialog view can tell it from padding
    // that was written.
    EXPECT_FALSE(dialogs[0]->props().titlePadding);
    EXPECT_TRUE(shows(u"Pick one"_qs));
}

TEST_F(DialogBuildersTest, AnActionSheetWithOnlyACancelButtonShowsOnlyThatButton)
{
    show(uR"(CupertinoActionSheet
  Text 'Share' id:'title'
  CupertinoActionSheetAction id:'cancel'
    Text 'Cancel'
)"_qs);
    const auto sheets = viewsOf<tk::CupertinoActionSheet>();
    ASSERT_EQ(sheets.size(), 1u);
    // The cancel button has a slot of its own and must not also be counted among the actions. An
    // empty action list does not keep the sheet from being built.
    EXPECT_TRUE(sheets[0]->props().actions.empty());
    EXPECT_TRUE(sheets[0]->props().cancelButton);
    EXPECT_FALSE(sheets[0]->props().message);
    EXPECT_TRUE(shows(u"Cancel"_qs));
}

TEST_F(DialogBuildersTest, CupertinoActionsPressOnlyThroughACallback)
{
    show(uR"(@pressed:0
CupertinoAlertDialog
  Text 'Delete?' id:'title'
  CupertinoDialogAction id:'action' onPressed:'delete' isDestructiveAction:true
    Text 'Text action'
  CupertinoDialogAction id:'action' onPressed:() {pressed = pressed + 1} isDefaultAction:true
    Text 'Callback'
  CupertinoDialogAction id:'action'
    Text 'None'
)"_qs);
    const auto dialogs = viewsOf<tk::CupertinoAlertDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    // All three actions are kept; whether an action can be pressed does not decide whether it is
    // shown.
    EXPECT_EQ(dialogs[0]->props().actions.size(), 3u);
    const auto actions = viewsOf<tk::CupertinoDialogAction>();
    ASSERT_EQ(actions.size(), 3u);
    // The text `delete` is not a callback, so the action ends up without a handler, just like the
    // third one that names none. The views are indexed in the order of the markup.
    EXPECT_FALSE(actions[0]->props().onPressed);
    EXPECT_TRUE(actions[0]->props().isDestructiveAction);
    // Asserted, because the handler is called below and calling an empty one would end the test
    // run.
    ASSERT_TRUE(actions[1]->props().onPressed);
    EXPECT_TRUE(actions[1]->props().isDefaultAction);
    EXPECT_FALSE(actions[2]->props().onPressed);
    // The handler is called directly, without a tap, so the test does not depend on where the
    // button lies. It raises `pressed` from 0 to 1.
    actions[1]->props().onPressed();
    // The page's parameters hold the variable object, so it has to be unwrapped before its value
    // can be compared.
    EXPECT_EQ(quorlVariableOf(root->params().value(Value(u"pressed"_qs)))->value(), Value(1));

    // This page replaces the dialog above, so the lookup that follows sees the lone sheet action.
    show(uR"(CupertinoActionSheetAction
  Text 'Sheet action'
)"_qs);
    const auto sheetActions = viewsOf<tk::CupertinoActionSheetAction>();
    ASSERT_EQ(sheetActions.size(), 1u);
    // A sheet action without a handler still takes presses; they do nothing.
    EXPECT_TRUE(sheetActions[0]->props().onPressed);
}

TEST_F(DialogBuildersTest, ADialogWithoutAnIdIsAPlainSurfaceWhereItStands)
{
    show(uR"(Dialog id:'' elevation:2 backgroundColor:'#FF112233' clipBehavior:'antiAlias'
  Text 'Plain'
)"_qs);
    const auto dialogs = viewsOf<tk::Dialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->props().surface.elevation, 2.0);
    // The markup colour is written with its alpha first, so `#FF112233` is opaque.
    EXPECT_EQ(dialogs[0]->props().surface.backgroundColor, tk::Color(0xFF112233));
    EXPECT_EQ(dialogs[0]->props().surface.clipBehavior, tk::Clip::antiAlias);
    EXPECT_TRUE(shows(u"Plain"_qs));
}

} // namespace
} // namespace quorl::testing
