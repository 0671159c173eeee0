// Buttons, toggles, sliders and choice elements through the page pipeline: handlers from the
// button's place, hover reports, controlled values and their callbacks, options read from the
// children as written, and the popup menu's entries built when it opens.

#include "text_input_fixture.h"

#include "render/builders/choices/choice_builders.h"
#include "render/builders/choices/popup_menu_builder.h"
#include "render/document_render.h"
#include "render/quorl_actions.h"

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/cupertino/cupertino_metrics.h"
#include "toolkit/cupertino/cupertino_slider.h"
#include "toolkit/cupertino/cupertino_switch.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/dropdown_button.h"
#include "toolkit/material/dropdown_menu.h"
#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/segmented_button.h"
#include "toolkit/material/slider.h"
#include "toolkit/material/toggle_buttons.h"
#include "toolkit/material/toggles.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/services/key_event.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Fixture for pages shown with showInHost. A test acts on views by their key, pumps, and then
// reads the page's variables, the props of the built views, or the actions in heard. Props are
// read through viewsOf again after a change, because a rebuild may have put new views in place of
// the old ones.
class ControlBuildersTest : public TextInputTest {
protected:
    // The page under an actions handler that records what reaches it, on an overlay (where
    // menus open).
    void showInHost(const QString& markup)
    {
        parse(markup);
        tk::ViewPtr page = tk::make<QuorlActions>({.onAction =
                                                       [this](const QString& action) {
                                                           // Every action is answered with true and kept in the
                                                           // order it came, so comparing the whole list also
                                                           // shows that nothing arrived twice.
                                                           heard << action;
                                                           return true;
                                                       },
                                                   .child = quorlDocumentView(root)});
        // The builder captures the view pointer by value, since the overlay may build the entry
        // after page has gone out of scope.
        m_page = std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
            .builder = [page](tk::BuildContext&) -> tk::ViewPtr { return page; }});
        tester.pumpView(
            // A new overlay per page: an overlay takes its first entries only.
            tk::make<tk::AppRoot>(
                {.child = tk::make<tk::Overlay>(
                     {.key = tk::valueKey(Value(++m_pages)), .initialEntries = {m_page}})}),
            tk::Size{500, 400});
    }
    // Taps and lets animations run out, so that a menu opened by one tapKey is in place for the
    // next one.
    void tapKey(const QString& key)
    {
        tester.tap(tk::Finder::byKey(Value(key)));
        tester.pumpAndSettle();
    }
    tk::Offset centerOf(const QString& key) const { return rectOf(key).center(); }

    // Actions heard so far. Showing another page does not empty it, so a test that shows several
    // pages clears it itself.
    QStringList heard;

private:
    // Shares ownership of the overlay's entry, which therefore stays alive after showInHost
    // returns and until the next page replaces it.
    tk::OverlayEntryPtr m_page;
    // Pages shown so far, used as the overlay's key: 1 for the first page, 2 for the second. With
    // equal keys the old overlay would stay and go on showing its first entry.
    int m_pages = 0;
};

// ---- Buttons

TEST_F(ControlBuildersTest, AnActionTextReachesTheNearestHandlerAboveTheButton)
{
    // The same markup has to work for each kind of button. The list is cleared in every round, so
    // an action left by the previous kind cannot satisfy the check.
    for (const char* button : {"ElevatedButton", "FilledButton", "OutlinedButton", "TextButton",
                               "IconButton", "FloatingActionButton", "CupertinoButton"}) {
        SCOPED_TRACE(button);
        heard.clear();
        // The Text child is needed: a FilledButton or TextButton without a child is not built at
        // all, and there would be nothing to tap.
        showInHost(QString::fromUtf8(button) + u" onPressed:'go:home' key:'b'\n  Text 'Go'"_qs);
        tester.tap(tk::Finder::byKey(Value(u"b"_qs)));
        tester.pump();
        EXPECT_EQ(heard, QStringList{u"go:home"_qs});
    }
}

TEST_F(ControlBuildersTest, AnExpressionThatGivesNoActionKeepsTheButtonDisabledUntilItDoes)
{
    showInHost(u"@target:''\nElevatedButton onPressed:{target} key:'b'\n  Text 'Go'"_qs);
    ASSERT_EQ(viewsOf<tk::ElevatedButton>().size(), 1u);
    // The missing handler is what makes the toolkit's button disabled, so the test reads the prop
    // rather than trying a tap.
    EXPECT_FALSE(viewsOf<tk::ElevatedButton>()[0]->props().onPressed);
    set(u"target"_qs, Value(u"go:now"_qs));
    // The page was not shown again: changing the variable alone has to rebuild the button with a
    // handler.
    EXPECT_TRUE(viewsOf<tk::ElevatedButton>()[0]->props().onPressed);
    tester.tap(tk::Finder::byKey(Value(u"b"_qs)));
    tester.pump();
    EXPECT_EQ(heard, QStringList{u"go:now"_qs});
}

TEST_F(ControlBuildersTest, OnExitAloneHearsOnlyTheLeaving)
{
    // Center keeps the button away from the page's corner, where the pointer goes later. There is
    // an onExit but no hover or enter handler, so entering has nothing to report.
    showInHost(u"@exits:0\nCenter\n  TextButton onPressed:'x' onExit:() {exits = exits + 1} "
               "key:'b'\n    Text 'Go'"_qs);
    tester.hover(centerOf(u"b"_qs));
    tester.pump();
    EXPECT_EQ(valueOf(u"exits"_qs), Value(0));
    // A point in the corner, outside the centred button, so this move is the leaving that raises
    // exits from 0 to 1.
    tester.hover({1, 1});
    tester.pump();
    EXPECT_EQ(valueOf(u"exits"_qs), Value(1));
}

TEST_F(ControlBuildersTest, ButtonsWithoutAChildShowNothingExceptTheElevatedOne)
{
    showInHost(u"Column\n  FilledButton onPressed:'x'\n  TextButton onPressed:'x'\n"
               "  ElevatedButton onPressed:'x'"_qs);
    // viewsOf looks for the toolkit's own button, so an empty result means the builder put
    // something else in its place although onPressed was given.
    EXPECT_TRUE(viewsOf<tk::FilledButton>().empty());
    EXPECT_TRUE(viewsOf<tk::TextButton>().empty());
    EXPECT_EQ(viewsOf<tk::ElevatedButton>().size(), 1u);
}

// The background the keyed button shows, or none.
std::optional<tk::Color> cupertinoBackgroundOf(tk::ViewTester& tester, const QString& key)
{
    // Searches below the keyed view for decorated boxes and takes the first one found as the
    // button's background.
    const std::vector<tk::Element*> boxes = tester.findAll(tk::Finder::descendant(
        tk::Finder::byKey(Value(key)), tk::Finder::byType<tk::DecoratedBox>()));
    if (boxes.empty())
        return std::nullopt;
    // The finder matched by type, so the static cast holds. The decoration may be of another kind,
    // hence the dynamic cast, which then gives no colour.
    const auto& box = static_cast<const tk::DecoratedBox&>(boxes.front()->view());
    const auto* decoration = dynamic_cast<const tk::BoxDecoration*>(box.props().decoration.get());
    return decoration ? decoration->props().color : std::nullopt;
}

TEST_F(ControlBuildersTest, ADisabledCupertinoButtonShowsItsVariantsDisabledColour)
{
    const tk::Color red(0xFFFF0000);
    struct Case {
        const char* markup;
        std::optional<tk::Color> background;
    };
    // The filled and tinted variants ignore disabledColor and show the tertiary fill, while 'bold'
    // does show it. With neither a variant nor a disabledColor the quaternary fill is used. The
    // last case has an onPressed, so it is enabled and its disabledColor plays no part.
    const Case cases[] = {
        {"variant:'filled' disabledColor:'#FFFF0000'", tk::ios::kTertiarySystemFill.light},
        {"variant:'tinted' color:'#FF00FF00' disabledColor:'#FFFF0000'",
         tk::ios::kTertiarySystemFill.light},
        {"variant:'bold' color:'#FF00FF00' disabledColor:'#FFFF0000'", red},
        {"color:'#FF00FF00'", tk::ios::kQuaternarySystemFill.light},
        {"variant:'filled' disabledColor:'#FFFF0000' onPressed:'go'", tk::ios::kSystemBlue.light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        showInHost(u"CupertinoButton key:'b' "_qs + QString::fromUtf8(c.markup) +
                   u"\n  Text 'Go'"_qs);
        EXPECT_EQ(cupertinoBackgroundOf(tester, u"b"_qs), c.background);
    }
}

TEST_F(ControlBuildersTest, ACupertinoButtonIsAtLeastItsMinimumSizeSquare)
{
    // The child is 4 by 4 and the padding is zero, so only minimumSize can bring the button to 30
    // by 30. Center lets the button choose its own size instead of stretching it to the page.
    showInHost(u"Center\n  CupertinoButton minimumSize:30 onPressed:'go' key:'b'\n"
               "    #padding all 0\n    SizedBox width:4 height:4"_qs);
    EXPECT_EQ(rectOf(u"b"_qs).size(), (tk::Size{30, 30}));
    showInHost(u"CupertinoButton onPressed:'go'"_qs);
    EXPECT_TRUE(viewsOf<tk::CupertinoButton>().empty()) << "no child: the empty box";
}

// ---- Toggles and sliders

TEST_F(ControlBuildersTest, ASwitchFlipsThroughItsVariableAndSpringsBackWithoutOne)
{
    // Four switches: 'a' writes the variable, 'b' only reads it, 'c' has a callback that leaves
    // its fixed value alone, and 'd' has an action text where a callback is expected.
    showInHost(u"@on:false\n@calls:0\nColumn\n"
               "  Switch value:$on onChanged:(value) {on = value} key:'a'\n"
               "  Switch value:$on key:'b'\n"
               "  Switch value:false onChanged:(v) {calls = calls + 1} key:'c'\n"
               "  Switch value:true onChanged:'toggle' key:'d'"_qs);
    tester.tap(tk::Finder::byKey(Value(u"a"_qs)));
    tester.pump();
    EXPECT_EQ(valueOf(u"on"_qs), Value(true));
    const auto switches = viewsOf<tk::Switch>();
    ASSERT_EQ(switches.size(), 4u);
    // Switch 'b' was not tapped; it turns on because it reads the same variable that 'a' has just
    // written.
    EXPECT_TRUE(switches[1]->props().value);
    EXPECT_FALSE(switches[1]->props().onChanged);
    EXPECT_FALSE(switches[3]->props().onChanged);

    // The callback runs once, but nothing changes the value given to the switch, so after the
    // animation it must still be off. The views are fetched again to see the state after the tap.
    tester.tap(tk::Finder::byKey(Value(u"c"_qs)));
    tester.pumpAndSettle();
    EXPECT_EQ(valueOf(u"calls"_qs), Value(1));
    EXPECT_FALSE(viewsOf<tk::Switch>()[2]->props().value);
}

TEST_F(ControlBuildersTest, ATristateCheckboxCyclesThroughNone)
{
    showInHost(u"@v:false\nCheckbox value:$v tristate:true onChanged:(value) {v = value} "
               "key:'c'"_qs);
    std::vector<Value> seen;
    // With tristate the order is false, true, none, false. Each tap starts from the value the
    // previous callback stored, so three taps come back to the beginning.
    for (int tap = 0; tap < 3; ++tap) {
        tester.tap(tk::Finder::byKey(Value(u"c"_qs)));
        tester.pump();
        seen.push_back(valueOf(u"v"_qs));
    }
    EXPECT_EQ(seen, (std::vector<Value>{Value(true), Value(), Value(false)}));
}

TEST_F(ControlBuildersTest, RadiosShowOneSelectedAndReportTheirOwnValue)
{
    // The three radios share one variable as their group value. Each compares it with its own
    // value, so 'b' is the selected one at first.
    showInHost(u"@g:'b'\nColumn\n"
               "  Radio value:'a' groupValue:$g onChanged:(value) {g = value} key:'a'\n"
               "  Radio value:'b' groupValue:$g onChanged:(value) {g = value} key:'b'\n"
               "  Radio value:'c' groupValue:$g onChanged:(value) {g = value} key:'c'"_qs);
    int selected = 0;
    for (const tk::Radio* radio : viewsOf<tk::Radio>())
        selected += radio->selected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    // The callback receives the radio's own value, here 'c', and storing it in the group variable
    // is what moves the selection.
    tester.tap(tk::Finder::byKey(Value(u"c"_qs)));
    tester.pump();
    EXPECT_EQ(valueOf(u"g"_qs), Value(u"c"_qs));
}

TEST_F(ControlBuildersTest, ASliderWithFourDivisionsReportsQuarterSteps)
{
    showInHost(u"@v:0\nSizedBox width:400\n"
               "  Slider value:$v divisions:4 onChanged:(value) {v = value} key:'s'"_qs);
    const tk::Rect box = rectOf(u"s"_qs);
    // Positions that lie between the steps on purpose, so a slider that did not snap would report
    // values such as 0.3.
    for (double fraction : {0.05, 0.3, 0.45, 0.8, 0.97}) {
        tester.tapAt({box.left + box.width() * fraction, box.center().dy});
        tester.pumpAndSettle();
        const double reported = valueOf(u"v"_qs).toNumber();
        // A quarter step times four is a whole number: 0.25 gives 1, while an unsnapped 0.3 would
        // give 1.2 and differ from its rounded value.
        EXPECT_DOUBLE_EQ(reported * 4, std::round(reported * 4)) << fraction;
    }
}

TEST_F(ControlBuildersTest, CupertinoControlsReportThroughCallbacksOnly)
{
    // The same behaviour for the Cupertino views. The second switch and the second slider get
    // action texts, which must not become handlers.
    showInHost(u"@on:false\n@v:0\nColumn\n"
               "  CupertinoSwitch value:$on onChanged:(value) {on = value} key:'a'\n"
               "  CupertinoSwitch value:true onChanged:'toggle' key:'b'\n"
               "  SizedBox width:400\n"
               "    CupertinoSlider value:$v divisions:4 onChanged:(value) {v = value} key:'s'\n"
               "  CupertinoSlider value:0.5 onChanged:'slide' key:'t'"_qs);
    tester.tap(tk::Finder::byKey(Value(u"a"_qs)));
    tester.pumpAndSettle();
    EXPECT_EQ(valueOf(u"on"_qs), Value(true));
    EXPECT_TRUE(viewsOf<tk::CupertinoSwitch>().at(0)->props().value);
    EXPECT_FALSE(viewsOf<tk::CupertinoSwitch>().at(1)->props().onChanged)
        << "an action text gives no handler";

    // The tap falls at 0.3 of the width. With steps at 0, 0.25, 0.5, 0.75 and 1 the nearest one is
    // 0.25, and that is what the callback must store.
    const tk::Rect track = rectOf(u"s"_qs);
    tester.tapAt({track.left + track.width() * 0.3, track.center().dy});
    tester.pumpAndSettle();
    EXPECT_EQ(valueOf(u"v"_qs).toNumber(), 0.25);
    const auto sliders = viewsOf<tk::CupertinoSlider>();
    ASSERT_EQ(sliders.size(), 2u);
    EXPECT_EQ(sliders[0]->props().thumbColor, tk::Color(0xFFFFFFFF));
    EXPECT_FALSE(sliders[1]->props().onChanged) << "an action text gives no handler";
}

// ---- Choices

TEST_F(ControlBuildersTest, SelectedTextsParseAsTheSegmentsAndToggleFlags)
{
    using S = QuorlSegmentedButtonBuilder;
    // With multiple selection off, the whole trimmed text is a single value. With it on, the text
    // is split at commas, each part is trimmed and empty parts are dropped, so " a,,b " gives a
    // and b.
    EXPECT_EQ(S::parseSelected(u" a "_qs, false), (std::vector<Value>{Value(u"a"_qs)}));
    EXPECT_EQ(S::parseSelected(u" a,,b "_qs, true),
              (std::vector<Value>{Value(u"a"_qs), Value(u"b"_qs)}));
    EXPECT_TRUE(S::parseSelected(QString(), true).empty());
    using T = QuorlToggleButtonsBuilder;
    // The second argument is the number of buttons, and the result has exactly that length.
    // Missing flags are false, so one "true" for three buttons gives true, false, false; of five
    // flags only the first three are kept.
    EXPECT_EQ(T::parseIsSelected(u"true"_qs, 3), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(T::parseIsSelected(u"false, true ,true,true,true"_qs, 3),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ(T::parseIsSelected(QString(), 2), (std::vector<bool>{false, false}));
}

TEST_F(ControlBuildersTest, SegmentsComeFromTheirChildrenAndAMultipleSelectionJoinsWithCommas)
{
    // The child has a value but no segment id, so there are no segments and the segmented button
    // is not built.
    showInHost(u"SegmentedButton\n  Text 'A' value:'a'"_qs);
    EXPECT_TRUE(viewsOf<tk::SegmentedButton>().empty());

    showInHost(u"@sel:'a'\nSegmentedButton selected:$sel multiSelectionEnabled:true "
               "onSelectionChanged:(value) {sel = value}\n"
               "  Text 'A' id:'segment' value:'a'\n  Text 'B' id:'segment' value:'b' key:'b'\n"
               "  Text 'not a segment'"_qs);
    ASSERT_EQ(viewsOf<tk::SegmentedButton>().size(), 1u);
    // Three children are written, but the last has no segment id and is left out.
    EXPECT_EQ(viewsOf<tk::SegmentedButton>()[0]->props().segments.size(), 2u);
    tapKey(u"b"_qs);
    // 'a' was already selected and stays so. The callback gets one comma-joined text, the form
    // that selected can read back when the variable changes.
    EXPECT_EQ(valueOf(u"sel"_qs), Value(u"a,b"_qs));
}

TEST_F(ControlBuildersTest, ToggleButtonsOverARepeatReportThePressedIndex)
{
    // The variable starts at -1, which is no button's index, so the value read at the end must
    // come from the press.
    showInHost(u"@pressed:-1\nToggleButtons isSelected:'true' borderRadius:8 "
               "selectedColor:'#FFFF0000' onPressed:(index) {pressed = index}\n"
               "  Repeat count:4\n"
               "    @Macros id:itemBuilder index:0\n"
               "      Text $'T${index}' key:{index}"_qs);
    ASSERT_EQ(viewsOf<tk::ToggleButtons>().size(), 1u);
    // The repeat counts as four children, not one, and the single flag in isSelected is filled up
    // with false to match them.
    EXPECT_EQ(viewsOf<tk::ToggleButtons>()[0]->props().children.size(), 4u);
    EXPECT_EQ(viewsOf<tk::ToggleButtons>()[0]->props().isSelected,
              (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(viewsOf<tk::ToggleButtons>()[0]->props().borderRadius, 8.0);
    EXPECT_EQ(viewsOf<tk::ToggleButtons>()[0]->props().selectedColor, tk::Color(0xFFFF0000));
    // The keys come from an expression over the index, so they are numbers: the third button is
    // found by the number 2, not by a text.
    tester.tap(tk::Finder::byKey(Value(2)));
    tester.pump();
    EXPECT_EQ(valueOf(u"pressed"_qs), Value(2));
}

TEST_F(ControlBuildersTest, ADropdownShowsItsHintWhenNoItemMatchesAndReportsTheChosenValue)
{
    // The value 'z' is neither 1 nor 2, so no item is selected and the hint takes the button's
    // place.
    showInHost(u"@v:'z'\nDropdownButton value:$v onChanged:(value) {v = value}\n"
               "  Text 'Pick' id:'hint' key:'hint'\n  Text 'Apples' id:'item' value:1\n"
               "  Text 'Pears' id:'item' value:2 key:'pears'"_qs);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Pick"_qs)).empty());
    // The first tap opens the menu through the hint, the second chooses an item. Its value is
    // written without quotes, so the variable receives the number 2.
    tapKey(u"hint"_qs);
    tapKey(u"pears"_qs);
    EXPECT_EQ(valueOf(u"v"_qs), Value(2));
}

TEST_F(ControlBuildersTest, AnExpandedDropdownTakesTheWidthItIsGiven)
{
    // The column starts its children at the left edge and does not stretch them, so the button's
    // width is its own choice: all 300 when expanded, less when not. The placeholder takes the
    // flag, and the rest of the page stays the same.
    const QString page = u"Center\n  SizedBox width:300\n    Column crossAxisAlignment:start\n"
                         "      DropdownButton isExpanded:%1 value:1 iconSize:30 key:'d'\n"
                         "        Text 'A' id:'item' value:1"_qs;
    showInHost(page.arg(u"true"_qs));
    EXPECT_EQ(rectOf(u"d"_qs).width(), 300.0);
    EXPECT_EQ(viewsOf<tk::DropdownButton>().at(0)->props().iconSize, 30.0);
    showInHost(page.arg(u"false"_qs));
    EXPECT_LT(rectOf(u"d"_qs).width(), 300.0);
}

TEST_F(ControlBuildersTest, ADropdownMenuShowsItsEntriesLabelsReportsTheirValuesAndNoneWhenCleared)
{
    showInHost(u"@v:0\nCenter\n"
               "  DropdownMenu initialSelection:$v onSelected:(value) {v = value} "
               "label:'Fruit' width:240 key:'m'\n"
               "    Text 'Apples' id:'entry' value:1\n"
               "    Text id:'entry' label:'Pears' value:'p'\n"
               "    Text 'Not an entry' value:3"_qs);
    const auto menus = viewsOf<tk::DropdownMenu>();
    ASSERT_EQ(menus.size(), 1u);
    QStringList labels;
    for (const tk::DropdownMenuEntry& entry : menus[0]->props().entries)
        labels << entry.label;
    // An entry takes its label from its text or, when it has none, from the label parameter. The
    // third child lacks the entry id and is left out, although it has a value.
    EXPECT_EQ(labels, (QStringList{u"Apples"_qs, u"Pears"_qs}));
    EXPECT_EQ(rectOf(u"m"_qs).width(), 240.0);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Fruit"_qs)).empty());

    // The menu is opened by tapping the text field inside the keyed view.
    tester.tap(tk::Finder::descendant(tk::Finder::byKey(Value(u"m"_qs)),
                                      tk::Finder::byType<tk::EditableText>()));
    tester.pump(Duration::fromMilliseconds(500));
    // The entry in the open menu (the field keeps an unseen copy of each label for its width).
    tester.tap(tk::Finder::descendant(
        tk::Finder::byType<tk::Material>(),
        tk::Finder::byPredicate(u"the Apples entry"_qs, [](const tk::Element& element) {
            // The predicate is asked about elements of other kinds too; for those the cast gives
            // null and they do not match.
            const auto* text = dynamic_cast<const tk::Text*>(&element.view());
            return text && text->shownText() == u"Apples";
        })));
    tester.pump();
    // The variable gets the entry's value, 1, while the text field shows its label.
    EXPECT_EQ(valueOf(u"v"_qs), Value(1));
    EXPECT_EQ(controller().text(), u"Apples"_qs);

    // Selects the whole text, deletes it and confirms with Enter. The empty field matches no
    // entry, so onSelected is called with null.
    press(u'a', tk::kControlModifier);
    press(tk::LogicalKeyboardKey::backspace);
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_TRUE(valueOf(u"v"_qs).isNull()) << "a cleared selection reports none";
}

// ---- Popup menu

class PopupMenuTest : public ControlBuildersTest {
protected:
    // Calls the button's itemBuilder directly, as opening the menu would, and collects the values
    // of the entries. Each call builds the list anew, so a test can change a variable between two
    // calls and compare them.
    std::vector<Value> entryValues()
    {
        const auto buttons = viewsOf<tk::PopupMenuButton>();
        EXPECT_EQ(buttons.size(), 1u);
        std::vector<Value> values;
        // The builder needs a build context, and the element of the button itself serves as one.
        for (const tk::PopupMenuItem& item : buttons.at(0)->props().itemBuilder(
                 *tester.element(tk::Finder::byType<tk::PopupMenuButton>())))
            values.push_back(item.value);
        return values;
    }
};

TEST_F(PopupMenuTest, EntriesComeFromTemplatesAndItemsInTheirPlaces)
{
    showInHost(u"PopupMenuButton itemCount:3 values:['x', 'y']\n"
               "  @Macros id:itemBuilder index:0\n    Text $'gen ${index}'\n"
               "  Text 'one' id:'item' value:'a'\n  Text 'two' id:'item' value:'b'"_qs);
    // The template makes three entries. The first two take x and y from values; the third has none
    // left and falls back to its index, 2. The written items follow.
    EXPECT_EQ(entryValues(), (std::vector<Value>{Value(u"x"_qs), Value(u"y"_qs), Value(2),
                                                 Value(u"a"_qs), Value(u"b"_qs)}));

    // A negative count gives no entries, the same as a button with neither template nor items.
    showInHost(u"PopupMenuButton itemCount:-2\n  @Macros id:itemBuilder index:0\n    Text 'g'"_qs);
    EXPECT_TRUE(entryValues().empty());
    showInHost(u"PopupMenuButton"_qs);
    EXPECT_TRUE(entryValues().empty());
}

TEST_F(PopupMenuTest, VisibilityIsReadWhenTheMenuOpens)
{
    showInHost(u"@shown:false\nPopupMenuButton\n"
               "  Text 'one' id:'item' value:'a' visible:{shown}\n"
               "  Text 'two' id:'item' value:'b'"_qs);
    EXPECT_EQ(entryValues(), (std::vector<Value>{Value(u"b"_qs)}));
    // The variable is changed without a pump, so the first entry can only appear because visible
    // is read again when the builder is called.
    variable(u"shown"_qs)->setValue(Value(true));
    EXPECT_EQ(entryValues(), (std::vector<Value>{Value(u"a"_qs), Value(u"b"_qs)}));
}

TEST_F(PopupMenuTest, TheChildWinsOverTheIconAndAChoiceReachesOnSelected)
{
    // Both a child and an icon are given. Only the child is shown, and tapping it opens the menu;
    // the chosen item's value then goes through onSelected into the variable.
    showInHost(u"@picked:''\nPopupMenuButton onSelected:(value) {picked = value}\n"
               "  Text 'Menu' id:'child' key:'menu'\n  Text 'Icon' id:'icon'\n"
               "  Text 'one' id:'item' value:'a' key:'one'"_qs);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Menu"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"Icon"_qs)).empty());
    tapKey(u"menu"_qs);
    tapKey(u"one"_qs);
    EXPECT_EQ(valueOf(u"picked"_qs), Value(u"a"_qs));
}

} // namespace
} // namespace quorl::testing
