// TextField and TextFormField: the input decorator's floating label (mid-animation too), hint,
// counter counted in graphemes, borders per state, the autovalidate modes of form fields, and
// goldens of the decorator's looks. Regenerate the goldens with QUORL_UPDATE_GOLDEN=1 and review
// them by eye.

#include "toolkit/cupertino/cupertino_text_field.h"
#include "toolkit/material/color_scheme.h"
#include "toolkit/material/dropdown_button.h"
#include "toolkit/material/dropdown_menu.h"
#include "toolkit/material/input_decorator.h"
#include "toolkit/material/material.h"
#include "toolkit/material/menu_overlay.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/search_bar.h"
#include "toolkit/material/segmented_button.h"
#include "toolkit/material/text_field.h"
#include "toolkit/material/text_form_field.h"
#include "toolkit/material/toggle_buttons.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/form.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tk {
namespace text_field_test {

// Drives text fields, form fields, segmented and toggle buttons and menus through a ViewTester: a
// test pumps a view tree, sends focus, key, pointer or text input, and compares rectangles, view
// props or the values that callbacks recorded. labelFinder() is shared with the later namespaces,
// which look up their labels by it. Controllers given to a field by address belong to the test and
// have to outlive the views. Menus open in an overlay, so their tests host the page through an
// overlay entry, and menuItem() tells a menu row from the same text in the page.
const QString kFamilyEmoji = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

// Matches a Text view whose whole text is equal to the given one. The cast leaves out the
// paragraph that the Text builds, so a label shown once is found once.
Finder labelFinder(const QString& text)
{
    return Finder::byPredicate(u"label " + text, [text](const Element& e) {
        return dynamic_cast<const Text*>(&e.view()) && e.view().shownText() == text;
    });
}

// Keeps one controller and one focus node for the whole test, so calling show() again changes the
// field's look but not the text or the focus handle the test works with.
class TextFieldTest : public ::testing::Test {
protected:
    void show(TextField::Props props)
    {
        // Written over whatever the caller's props held, so a test acts on the field through these
        // two members. The field gets only the controller's address; the fixture owns it.
        props.editable.controller = &controller;
        props.editable.focusNode = node;
        // Top left alignment with nothing but a width leaves the height to the field, which the
        // padding test below depends on when it compares heights.
        tester.pumpView(make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<Padding>(
                 {.padding = EdgeInsets::all(20),
                  .child = make<SizedBox>({.width = 240, .child = make<TextField>(props)})})}));
    }
    // Declared before the tester, so the views let go of them before they go.
    TextEditingController controller;
    FocusNodePtr node = std::make_shared<FocusNode>();
    ViewTester tester;
};

TEST_F(TextFieldTest, TheLabelFloatsOverItsTransitionAndTheHintFadesIn)
{
    show({.decoration = InputDecoration{.labelText = u"Name"_qs, .hintText = u"Jane"_qs}});
    const Rect resting = tester.globalRect(labelFinder(u"Name"_qs));
    const double restingHeight = resting.height();
    node->requestFocus();
    // Lets the focus change take effect before the clock moves. The next two pumps add 16 + 60 =
    // 76 ms, which lands inside the float animation, and the later 300 ms runs it to its end.
    tester.pump();
    tester.pump(quorl::Duration::fromMilliseconds(16));
    tester.pump(quorl::Duration::fromMilliseconds(60));
    const Rect midway = tester.globalRect(labelFinder(u"Name"_qs));
    tester.pump(quorl::Duration::fromMilliseconds(300));
    const Rect floated = tester.globalRect(labelFinder(u"Name"_qs));
    // Tops grow downwards, so a label that has risen further has the smaller top.
    EXPECT_LT(floated.top, midway.top);
    EXPECT_LT(midway.top, resting.top) << "moving up";
    EXPECT_GT(midway.height(), floated.height());
    EXPECT_LT(midway.height(), restingHeight) << "shrinking";
    // The floated label is three quarters of its resting size. The tolerance accepts a ratio
    // between 0.67 and 0.83, as line heights needn't scale exactly.
    EXPECT_NEAR(floated.height() / restingHeight, 0.75, 0.08);

    // Text keeps the label floated after focus leaves.
    controller.setText(u"Ann"_qs);
    // The controller holds "Ann" when the focus goes, so the label must stay up. Only after
    // clear() are both reasons for floating gone, and it returns to its resting top.
    node->unfocus();
    tester.pump(quorl::Duration::fromMilliseconds(300));
    EXPECT_EQ(tester.globalRect(labelFinder(u"Name"_qs)).top, floated.top);
    controller.clear();
    // Twenty frames of 16 ms make 320 ms, enough for the label to come back down.
    for (int i = 0; i < 20; ++i)
        tester.pump(quorl::Duration::fromMilliseconds(16));
    EXPECT_EQ(tester.globalRect(labelFinder(u"Name"_qs)).top, resting.top);
}

// "isCollapsed" in the full form: no padding of the decoration's own, so the field is as tall as
// its line (a padding it names still applies).
TEST_F(TextFieldTest, ACollapsedFullDecorationTakesNoPaddingOfItsOwn)
{
    // Sets the border to none on its own copy of the decoration, so that no border can add to the
    // heights being compared.
    const auto heightWith = [this](InputDecoration decoration) {
        decoration.border = InputBorder::none();
        show({.decoration = decoration});
        return tester.globalRect(Finder::byType<TextField>()).height();
    };
    // The collapsed form gives the bare line height that the other three are measured against.
    const double line = heightWith(InputDecoration{.collapsed = true, .hintText = u"Find"_qs});
    EXPECT_EQ(heightWith(InputDecoration{.hintText = u"Find"_qs, .isCollapsed = true}), line);
    EXPECT_GT(heightWith(InputDecoration{.hintText = u"Find"_qs}), line + 20);
    // A padding of 4 on every side adds 4 above and 4 below, hence the 8 over the line height.
    EXPECT_EQ(heightWith(InputDecoration{.hintText = u"Find"_qs,
                                         .isCollapsed = true,
                                         .contentPadding = EdgeInsets::all(4)}),
              line + 8);
}

TEST_F(TextFieldTest, TheCounterCountsGraphemes)
{
    show({.editable = {.maxLength = 5}, .decoration = InputDecoration{}});
    // Two family emoji and a letter are three graphemes. Each emoji is three surrogate pairs and
    // two joiners, 8 UTF-16 units, so counting units would give 8 + 8 + 1 = 17 instead of 3.
    controller.setText(kFamilyEmoji + kFamilyEmoji + u"a"_qs);
    tester.pump();
    EXPECT_FALSE(tester.findAll(labelFinder(u"3/5"_qs)).empty());
}

TEST(InputBorderTest, EachStateHasItsBorder)
{
    const ColorScheme scheme = ColorScheme::light();
    struct Case {
        const char* name;
        InputDecoratorState state;
        Color color;
        double width;
    };
    // Focus decides the width and error decides the colour, so the focused error has the error
    // colour at the focused width of 2. A disabled field has the surface colour at 38 percent
    // opacity.
    const std::vector<Case> cases = {
        {"enabled", {}, scheme.onSurfaceVariant, 1},
        {"focused", {.focused = true}, scheme.primary, 2},
        {"error", {.error = true}, scheme.error, 1},
        {"focused error", {.focused = true, .error = true}, scheme.error, 2},
        {"disabled", {.enabled = false}, scheme.onSurface.withOpacity(0.38), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty first argument names no border for any state, so the result comes from the
        // state and the scheme alone.
        const InputBorder border = resolvedInputBorder({}, c.state, scheme);
        EXPECT_EQ(border.kind, InputBorder::Kind::underline);
        EXPECT_EQ(border.borderSide.color, c.color);
        EXPECT_EQ(border.borderSide.width, c.width);
    }
    // A border given for a state is used as it is.
    const InputBorder given = InputBorder::outline(BorderSide{.color = Color(0xFF00FF00)});
    EXPECT_EQ(resolvedInputBorder({.focusedBorder = given}, {.focused = true}, scheme), given);
}

TEST(TextFormFieldTest, AutovalidateModes)
{
    // The three flags are what the error text should be at three moments of one run: after the
    // first pump, after typing one letter, and after the focus has moved away.
    struct Case {
        const char* name;
        AutovalidateMode mode;
        bool errorAtStart;
        bool errorAfterTyping;
        bool errorAfterUnfocus;
    };
    // The text is invalid all the way through, first empty and then "a", both under three
    // characters. So a false in the table means the mode held the error back, not that the text
    // was accepted.
    const std::vector<Case> cases = {
        {"disabled", AutovalidateMode::disabled, false, false, false},
        {"always", AutovalidateMode::always, true, true, true},
        {"on user interaction", AutovalidateMode::onUserInteraction, false, true, true},
        {"on unfocus", AutovalidateMode::onUnfocus, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the tester so that it is destroyed after it; the field refers to it by
        // address.
        TextEditingController controller;
        ViewTester tester;
        const auto node = std::make_shared<FocusNode>();
        const auto other = std::make_shared<FocusNode>();
        // The return type is spelled out because the two returns, a QString and nullopt, would
        // otherwise have no common type to deduce.
        auto tooShort = [](const QString& text) -> std::optional<QString> {
            if (text.size() < 3)
                return u"Too short"_qs;
            return std::nullopt;
        };
        tester.pumpView(make<Form>(
            {.child = make<Column>(
                 {.children = {
                      make<TextFormField>(
                          {.field = {.editable = {.controller = &controller, .focusNode = node}},
                           .validator = tooShort,
                           .autovalidateMode = c.mode}),
                      make<Focus>({.child = make<SizedBox>({.width = 10, .height = 10}),
                                   .focusNode = other})}})}));
        // Searches the tree again on each call, so it must follow a pump to reflect the latest
        // input.
        auto errorShown = [&] { return !tester.findAll(labelFinder(u"Too short"_qs)).empty(); };
        EXPECT_EQ(errorShown(), c.errorAtStart);
        node->requestFocus();
        tester.pump();
        // Goes in as typed text through the binding, which hands it to the focused field. That is
        // why the focus request and a pump come first.
        tester.binding().handleTextInput({.commit = u"a"_qs});
        tester.pump();
        EXPECT_EQ(errorShown(), c.errorAfterTyping) << "after typing";
        // Moves the focus to the box beside the field, as a user leaving it would, so the field
        // loses it without being told to unfocus.
        other->requestFocus();
        tester.pump();
        EXPECT_EQ(errorShown(), c.errorAfterUnfocus) << "after the focus left";
    }
}

TEST(TextFormFieldTest, ForcedErrorTextWinsAndSaveHandsOverTheText)
{
    ViewTester tester;
    // The key gives access to the form's state after the pump, for calling validate() and save()
    // directly.
    const auto formKey = std::make_shared<GlobalKey>();
    QString saved;
    tester.pumpView(make<Form>(
        {.key = formKey,
         .child = make<TextFormField>({.initialValue = u"hello"_qs,
                                       .onSaved = [&](const QString& text) { saved = text; },
                                       .forceErrorText = u"Taken"_qs})}));
    // Shown after the first pump, before anything has called validate().
    EXPECT_FALSE(tester.findAll(labelFinder(u"Taken"_qs)).empty());
    FormState* form = currentStateOf<FormState>(formKey);
    ASSERT_TRUE(form);
    // The field has no validator, so the forced text alone makes validation fail.
    EXPECT_FALSE(form->validate());
    // Called although validation has just failed: save() hands over the text all the same, here
    // the initial "hello".
    form->save();
    EXPECT_EQ(saved, u"hello");
}

TEST(TextFormFieldTest, AFormResetPutsTheStartingTextBackInTheField)
{
    ViewTester tester;
    const auto formKey = std::make_shared<GlobalKey>();
    // The second field starts from its controller's text instead of an initialValue, so reset() is
    // checked for both sources of a starting text.
    TextEditingController given(u"given"_qs);
    tester.pumpView(make<Form>(
        {.key = formKey,
         .child = make<Column>(
             {.children = {
                  make<TextFormField>({.initialValue = u"hello"_qs,
                                       .validator =
                                           [](const QString& text) {
                                               return text.isEmpty() ? std::optional(u"Required"_qs)
                                                                     : std::nullopt;
                                           }}),
                  make<TextFormField>({.field = {.editable = {.controller = &given}}})}})}));
    FormState* form = currentStateOf<FormState>(formKey);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->fields().size(), 2u);
    // Found in tree order, so the first one belongs to the field with the initialValue.
    const auto editables = tester.findAll(Finder::byType<EditableText>());
    ASSERT_EQ(editables.size(), 2u);
    // This controller was made by the field, not the test. The pointer is borrowed and good only
    // while that field stays in the tree, which it does until the end of the test.
    TextEditingController* own =
        static_cast<const EditableText&>(editables[0]->view()).props().controller;
    ASSERT_TRUE(own);
    ASSERT_EQ(own->text(), u"hello");
    // The first field is emptied and shows its error; the second is written over.
    own->setText(QString());
    given.setText(u"changed"_qs);
    tester.pump();
    // Fails because of the emptied first field; the second has no validator. The pump after it is
    // what brings the error text into the tree.
    EXPECT_FALSE(form->validate());
    tester.pump();
    EXPECT_FALSE(tester.findAll(labelFinder(u"Required"_qs)).empty());

    form->reset();
    tester.pump();
    // Each field is looked at twice, through the form's value and through the controller's text,
    // because the two have to agree again after a reset.
    EXPECT_EQ(form->fields()[0]->value(), quorl::Value(u"hello"_qs));
    EXPECT_EQ(form->fields()[1]->value(), quorl::Value(u"given"_qs));
    EXPECT_EQ(own->text(), u"hello") << "the field shows its starting text again";
    EXPECT_EQ(given.text(), u"given");
    // The reset takes the error away as well as restoring the text.
    EXPECT_TRUE(tester.findAll(labelFinder(u"Required"_qs)).empty());
}

// Types `text` one key at a time as the window does: each key goes through the key handlers, and
// its character, when none took it, to the focused field.
void typeByKeys(ViewTester& tester, const QString& text)
{
    for (const QChar c : text) {
        // The logical key is the lower-case character code while the character keeps its case. For
        // "A" the key is the code of "a" and the character is "A".
        const KeyEvent down{.kind = KeyEventKind::down,
                            .logical = std::uint64_t(c.toLower().unicode()),
                            .character = QString(c)};
        // The result says whether a handler took the key. The character is committed only if none
        // did, so a shortcut can't also end up as text.
        if (!tester.sendKeyEvent(down))
            tester.binding().handleTextInput({.commit = QString(c)});
        // Sent for each character whether or not the press was taken, so no key is left held down
        // for the next one.
        tester.sendKeyEvent({.kind = KeyEventKind::up, .logical = down.logical});
        tester.pump();
    }
}

// The text of the only editable text shown.
QString editedText(ViewTester& tester)
{
    // Gives an empty string when there is no editable text, so a missing field and an empty one
    // look alike to the caller.
    auto* field = tester.element(Finder::byType<EditableText>());
    return field ? static_cast<const EditableText&>(field->view()).props().controller->text()
                 : QString();
}

TEST(TextFieldFocusTest, AClickOnTheLabelOrTheDecoratorsPaddingFocusesTheField)
{
    struct Case {
        const char* name;
        FloatingLabelBehavior behavior;
        // Where to click, from the field's box (the label's centre when unset).
        std::optional<Offset> fromTopLeft;
    };
    // The first two cases click wherever the label is, above the text when it floats and over it
    // when it rests. The third clicks 4 in from the field's left edge and 28 down, beside the
    // text.
    const Case cases[] = {
        {"the floating label", FloatingLabelBehavior::always, std::nullopt},
        {"the resting label", FloatingLabelBehavior::auto_, std::nullopt},
        {"the padding before the text", FloatingLabelBehavior::auto_, Offset{4, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester tester;
        tester.pumpView(make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<Padding>(
                 {.padding = EdgeInsets::all(20),
                  .child = make<SizedBox>(
                      {.width = 240,
                       .child = make<TextField>({.decoration = InputDecoration{
                                                     .labelText = u"Name"_qs,
                                                     .floatingLabelBehavior = c.behavior}})})})}));
        const Rect field = tester.globalRect(Finder::byType<TextField>());
        const Rect editable = tester.globalRect(Finder::byType<EditableText>());
        // Measured after the pump, so the click follows the label to its floating or resting
        // place.
        const Offset at = c.fromTopLeft ? field.topLeft() + *c.fromTopLeft
                                        : tester.globalRect(labelFinder(u"Name"_qs)).center();
        if (c.fromTopLeft) {
            // Keeps the case meaningful: were the point inside the editable text, the text itself
            // would take the click and the padding would go unchecked.
            ASSERT_FALSE(editable.contains(at)) << "the click misses the text itself";
        }
        tester.tapAt(at);
        tester.pump();
        const FocusNode* focused = tester.binding().focusManager().primaryFocus();
        // The node needs a context as well, since the walk below starts from that element.
        ASSERT_TRUE(focused && focused->context());
        bool insideTheField = false;
        // Walks from the focused element up to the root, looking for a TextField among its
        // ancestors. Focus held by some node outside the field would leave the flag false.
        for (const Element* e = focused->context(); e; e = e->parent())
            insideTheField = insideTheField || dynamic_cast<const TextField*>(&e->view());
        EXPECT_TRUE(insideTheField) << "the field's own editor has the focus";
        // Typing shows that the focus is of use: the letters must arrive in the field's own
        // controller, as the test gave it none.
        typeByKeys(tester, u"Ann"_qs);
        EXPECT_EQ(editedText(tester), u"Ann"_qs);
    }
}

TEST(CupertinoTextFieldTest, TypingPastThePlaceholderKeepsTheEditorAndItsFocus)
{
    ViewTester tester;
    tester.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>(
             {.width = 200,
              .child = make<Column>(
                  {.children = {make<CupertinoTextField>({.placeholder = u"Email"_qs}),
                                make<CupertinoTextField>({.placeholder = u"Password"_qs})}})})}));
    // Taps the placeholder itself, which has to let the tap through to the editor behind it or
    // pass the focus on.
    tester.tap(labelFinder(u"Email"_qs));
    tester.pump();
    // Remembered to compare identity after typing. The first character removes the placeholder,
    // and if that replaced the editor, the focus would be lost or sit on another node.
    const FocusNode* focused = tester.binding().focusManager().primaryFocus();
    typeByKeys(tester, u"ann@example.org"_qs);
    EXPECT_EQ(tester.binding().focusManager().primaryFocus(), focused);
    const std::vector<Element*> fields = tester.findAll(Finder::byType<EditableText>());
    ASSERT_EQ(fields.size(), 2u);
    auto textOf = [](Element* e) {
        return static_cast<const EditableText&>(e->view()).props().controller->text();
    };
    EXPECT_EQ(textOf(fields[0]), u"ann@example.org"_qs);
    // The two fields are built alike and stand side by side, so this catches input that went to
    // the wrong one.
    EXPECT_EQ(textOf(fields[1]), QString()) << "no character went to the other field";
    EXPECT_TRUE(tester.findAll(labelFinder(u"Email"_qs)).empty());
    EXPECT_FALSE(tester.findAll(labelFinder(u"Password"_qs)).empty());
}

// The placeholder is checked before and after one typed letter, and the editable's position shows
// how border and padding add up.
TEST(CupertinoTextFieldTest, ThePlaceholderShowsWhileEmptyAndTheTextSitsInsideThePadding)
{
    TextEditingController controller;
    const auto node = std::make_shared<FocusNode>();
    ViewTester tester;
    tester.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>({.width = 200,
                                  .child = make<CupertinoTextField>(
                                      {.editable = {.controller = &controller, .focusNode = node},
                                       .placeholder = u"Search"_qs,
                                       .padding = EdgeInsets::all(10)})})}));
    EXPECT_FALSE(tester.findAll(labelFinder(u"Search"_qs)).empty());
    const Rect field = tester.globalRect(Finder::byType<EditableText>());
    // Inside the half-point border and the padding.
    EXPECT_EQ(field.left, 10.5);
    // The field starts at the window's corner, so both edges are 0.5 of border plus 10 of padding.
    EXPECT_EQ(field.top, 10.5);
    node->requestFocus();
    tester.pump();
    tester.binding().handleTextInput({.commit = u"q"_qs});
    tester.pump();
    EXPECT_TRUE(tester.findAll(labelFinder(u"Search"_qs)).empty());
}

TEST(SearchBarTest, StylesResolvePerState)
{
    ViewTester tester;
    const auto node = std::make_shared<FocusNode>();
    // Three different colours, so the one read back tells which state was resolved.
    const Color hovered(0xFFFF0000), focused(0xFF00FF00), idle(0xFF0000FF);
    // Hovered comes before focused in the colour list, which matters once both hold. The elevation
    // names only the focused state and has 6 for the rest.
    tester.pumpView(make<Center>(
        {.child = make<SearchBar>(
             {.focusNode = node,
              .hintText = u"Find"_qs,
              .backgroundColor = WidgetStateProperty<Color>::byState(
                  {{WidgetState::hovered, hovered}, {WidgetState::focused, focused}}, idle),
              .elevation =
                  WidgetStateProperty<double>::byState({{WidgetState::focused, 1.0}}, 6.0)})}));
    // Looks up the material on every call and returns a copy of its props, so each reading belongs
    // to the latest pump.
    auto material = [&] {
        return static_cast<const Material&>(tester.element(Finder::byType<Material>())->view())
            .props();
    };
    EXPECT_EQ(material().color, idle);
    EXPECT_EQ(material().elevation, 6);
    node->requestFocus();
    tester.pump();
    EXPECT_EQ(material().color, focused);
    EXPECT_EQ(material().elevation, 1);
    // The focus is still held here, so hovered and focused apply together and the order between
    // them is put to the test.
    tester.hover(tester.globalRect(Finder::byType<SearchBar>()).center());
    tester.pump();
    EXPECT_EQ(material().color, hovered) << "hovered outranks focused";
}

// Goldens

QImage decoratorCell(const InputDecoration& decoration, const QString& text, bool focused,
                     std::optional<int> maxLength = {})
{
    // Local to the cell and declared before the tester, whose views refer to it by address.
    TextEditingController controller(text);
    // The same 220 x 110 as a place in the sheet that DecoratorStates draws; change both together
    // or the cells overlap or leave gaps.
    ViewTester tester({.size = {220, 110}});
    const auto node = std::make_shared<FocusNode>();
    // The white ground matches the sheet's fill, and the cursor is turned off so that its blinking
    // can't alter the pixels from one run to the next.
    tester.pumpView(make<ColoredBox>(
        {.color = Color(0xFFFFFFFF),
         .child = make<Padding>({.padding = EdgeInsets::all(12),
                                 .child = make<Align>({.alignment = Alignment::topLeft(),
                                                       .child = make<TextField>(
                                                           {.editable = {.controller = &controller,
                                                                         .focusNode = node,
                                                                         .showCursor = false,
                                                                         .maxLength = maxLength},
                                                            .decoration = decoration})})})}));
    if (focused) {
        node->requestFocus();
        tester.pump();
    }
    // The label's float animation runs to its end.
    for (int i = 0; i < 20; ++i)
        tester.pump(quorl::Duration::fromMilliseconds(16));
    return tester.captureImage();
}

TEST(TextFieldGolden, DecoratorStates)
{
    // The base of the error, filled and outlined looks. Each is a copy with its own additions, so
    // the shared label and hint are set in one place.
    const InputDecoration labelled{.labelText = u"Email"_qs, .hintText = u"name@example.org"_qs};
    InputDecoration error = labelled;
    error.errorText = u"Not an address"_qs;
    InputDecoration filled = labelled;
    filled.filled = true;
    filled.helperText = u"Work address"_qs;
    InputDecoration outlined = labelled;
    outlined.border = InputBorder::outline();
    InputDecoration collapsed{.collapsed = true, .hintText = u"Search"_qs};
    InputDecoration counter{.labelText = u"Bio"_qs};
    // The order fixes where each look stands in the golden: number i goes to column i % 4 and row
    // i / 4. The counter cell, number 6, is drawn at 440, 110. Reordering or inserting a cell
    // changes the golden image.
    const std::vector<QImage> cells = {
        decoratorCell(labelled, {}, false),
        decoratorCell(labelled, {}, true),
        decoratorCell(error, u"nope"_qs, false),
        decoratorCell(filled, u"ann@work.org"_qs, false),
        decoratorCell(outlined, u"ann@home.org"_qs, true),
        decoratorCell(collapsed, {}, false),
        decoratorCell(counter, u"Hi"_qs, false, 20),
    };
    const int columns = 4;
    QImage out(220 * columns, 110 * 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Seven cells fill eight places, so the last one shows this
    // white.
    out.fill(Qt::white);
    QPainter painter(&out);
    for (std::size_t i = 0; i < cells.size(); ++i)
        painter.drawImage(int(i % columns) * 220, int(i / columns) * 110, cells[i]);
    // Finishes painting before the image is read for the comparison.
    painter.end();
    const GoldenResult result =
        matchesGolden(out, QStringLiteral(TK_GOLDEN_DIR), u"input_decorator@1x"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace text_field_test
} // namespace tk

namespace tk {
namespace segmented_button_test {

TEST(SegmentedButtonTest, MultiSelectTogglesSegmentsAndKeepsTheLastUnlessEmptyIsAllowed)
{
    using quorl::Value;
    // Holds the selection before the tap, the segment tapped, and the whole selection that should
    // be reported after it.
    struct Case {
        const char* name;
        bool multi;
        bool emptyAllowed;
        std::vector<Value> selected;
        const char* tapped;
        std::vector<Value> expected;
    };
    // Without emptyAllowed, tapping the only selected segment leaves it selected, in single mode
    // as in multi mode. With it, the same tap reports an empty list. Single mode swaps the old
    // choice for the new one.
    const std::vector<Case> cases = {
        {"multi adds", true, false, {Value(u"a"_qs)}, "b", {Value(u"a"_qs), Value(u"b"_qs)}},
        {"multi removes", true, false, {Value(u"a"_qs), Value(u"b"_qs)}, "a", {Value(u"b"_qs)}},
        {"multi keeps the last", true, false, {Value(u"a"_qs)}, "a", {Value(u"a"_qs)}},
        {"multi may empty", true, true, {Value(u"a"_qs)}, "a", {}},
        {"single replaces", false, false, {Value(u"a"_qs)}, "c", {Value(u"c"_qs)}},
        {"single keeps its one", false, false, {Value(u"a"_qs)}, "a", {Value(u"a"_qs)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester tester;
        std::vector<std::vector<Value>> reported;
        std::vector<ButtonSegment> segments;
        for (const char* name : {"a", "b", "c"})
            segments.push_back({.value = Value(QString::fromLatin1(name)),
                                .label = QString::fromLatin1(name).toUpper()});
        tester.pumpView(make<Center>(
            {.child = make<SegmentedButton>(
                 {.segments = segments,
                  .selected = c.selected,
                  .onSelectionChanged =
                      [&](const std::vector<Value>& next) { reported.push_back(next); },
                  .multiSelectionEnabled = c.multi,
                  .emptySelectionAllowed = c.emptyAllowed})}));
        // Labels are the upper-case form of the values, so the segment valued "b" is found as "B".
        tester.tap(text_field_test::labelFinder(QString::fromLatin1(c.tapped).toUpper()));
        tester.pump();
        // One report per tap, even in the cases where the selection comes out the same as before.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported.front(), c.expected);
    }
}

// Each enabled segment is a Tab stop that Enter or Space presses; a disabled one is passed over.
// The focused segment shows its overlay over the selected segment's fill.
TEST(SegmentedButtonTest, TabReachesTheEnabledSegmentsAndEnterOrSpacePressesThem)
{
    using quorl::Value;
    ViewTester tester;
    std::vector<std::vector<Value>> reported;
    tester.pumpView(
        make<Center>({.child = make<SegmentedButton>(
                          {.segments = {{.value = Value(1), .label = u"One"_qs},
                                        {.value = Value(2), .label = u"Two"_qs, .enabled = false},
                                        {.value = Value(3), .label = u"Three"_qs}},
                           .selected = {Value(1)},
                           .onSelectionChanged = [&](const std::vector<Value>& next) {
                               reported.push_back(next);
                           }})}));
    // Taken before any key, as the reference for the focus overlay. Only the label of the first
    // segment is captured, so changes elsewhere don't count.
    const QImage resting = tester.captureImage(text_field_test::labelFinder(u"One"_qs));
    tester.sendKey(LogicalKeyboardKey::tab);
    // The overlay fades in over the frames after the focus moved.
    tester.pump();
    tester.pump(quorl::Duration::fromMilliseconds(300));
    EXPECT_NE(tester.captureImage(text_field_test::labelFinder(u"One"_qs)), resting)
        << "the focus shows on the selected segment";
    // The focus is on the first segment, the selected one, so this reports it again. The next Tab
    // passes over the disabled second segment and Enter presses the third.
    tester.sendKey(LogicalKeyboardKey::space);
    tester.sendKey(LogicalKeyboardKey::tab);
    tester.sendKey(LogicalKeyboardKey::enter);
    tester.pump();
    // The widget isn't rebuilt with the reported selection, so both presses start from {1}: the
    // first keeps it and the second replaces it with {3}.
    EXPECT_EQ(reported, (std::vector<std::vector<Value>>{{Value(1)}, {Value(3)}}));
}

} // namespace segmented_button_test
} // namespace tk

namespace tk {
namespace toggle_buttons_test {

TEST(ToggleButtonsTest, APressReportsItsIndexAndADisabledGroupNothing)
{
    ViewTester tester;
    std::vector<int> pressed;
    // Pumps the same three buttons with or without a handler. Leaving onPressed unset is what
    // disables the whole group.
    auto show = [&](bool enabled) {
        ToggleButtons::Props props{.children = {make<Text>({.data = u"B"_qs}),
                                                make<Text>({.data = u"I"_qs}),
                                                make<Text>({.data = u"U"_qs})},
                                   .isSelected = {true, false, true}};
        if (enabled)
            props.onPressed = [&](int index) { pressed.push_back(index); };
        tester.pumpView(make<Center>({.child = make<ToggleButtons>(std::move(props))}));
    };
    show(true);
    const Rect bold = tester.globalRect(text_field_test::labelFinder(u"B"_qs));
    const Rect underline = tester.globalRect(text_field_test::labelFinder(u"U"_qs));
    EXPECT_GE(underline.left - bold.left, 48) << "each button at least 48 wide";
    tester.tap(text_field_test::labelFinder(u"I"_qs));
    tester.tap(text_field_test::labelFinder(u"U"_qs));
    // The group reports only the index and leaves the selection to its owner: U is selected
    // already and its press is reported like that of I, which isn't.
    EXPECT_EQ(pressed, (std::vector<int>{1, 2}));
    show(false);
    tester.tap(text_field_test::labelFinder(u"I"_qs));
    // Still the two presses from the enabled group.
    EXPECT_EQ(pressed.size(), 2u);
}

TEST(ToggleButtonsTest, TabReachesEachButtonAndEnterOrSpacePressesIt)
{
    ViewTester tester;
    std::vector<int> pressed;
    tester.pumpView(make<Center>(
        {.child = make<ToggleButtons>(
             {.children = {make<Text>({.data = u"B"_qs}), make<Text>({.data = u"I"_qs})},
              .isSelected = {true, false},
              .onPressed = [&](int index) { pressed.push_back(index); }})}));
    // Nothing has the focus at first, so this Tab lands on button 0 and the second on button 1.
    // Enter presses the one and Space the other, which gives {0, 1}.
    tester.sendKey(LogicalKeyboardKey::tab);
    tester.sendKey(LogicalKeyboardKey::enter);
    tester.sendKey(LogicalKeyboardKey::tab);
    tester.sendKey(LogicalKeyboardKey::space);
    tester.pump();
    EXPECT_EQ(pressed, (std::vector<int>{0, 1}));
}

} // namespace toggle_buttons_test
} // namespace tk

namespace tk {
namespace menu_buttons_test {

using quorl::Value;
using text_field_test::labelFinder;

// `child` at `position` of an 800 x 600 overlay.
ViewPtr inOverlay(ViewPtr child, Offset position, OverlayEntryPtr& page)
{
    // The entry is also handed back through `page`, replacing what the caller had there. The
    // builder runs later than this call, so it holds the child and the position by value.
    page = std::make_shared<OverlayEntry>(
        OverlayEntry::Options{.builder = [child, position](BuildContext&) -> ViewPtr {
            return make<Stack>({.children = {make<Positioned>(
                                    {.left = position.dx, .top = position.dy, .child = child})}});
        }});
    return make<Overlay>({.initialEntries = {page}});
}

Finder menuItem(const QString& label)
{
    // An open menu is a Material, and these pages have none of their own around the button. So
    // "Cherry" in the menu is found, but not "Cherry" on the closed button.
    return Finder::descendant(Finder::byType<Material>(), labelFinder(label));
}

TEST(DropdownButtonTest, TheMenuOpensWithTheSelectedItemOverTheButton)
{
    ViewTester tester;
    OverlayEntryPtr page;
    std::vector<Value> changed;
    // A function, not a list, as the items are needed again for the second page further down.
    auto items = [] {
        std::vector<DropdownMenuItem> list;
        for (const char* name : {"Apple", "Banana", "Cherry", "Damson"})
            list.push_back({.value = Value(QString::fromLatin1(name)),
                            .child = make<Text>({.data = QString::fromLatin1(name)})});
        return list;
    };
    tester.pumpView(inOverlay(
        make<DropdownButton>({.items = items(),
                              .value = Value(u"Cherry"_qs),
                              .onChanged = [&](const Value& v) { changed.push_back(v); }}),
        {100, 300}, page));
    // Measured before the tap, since the menu's place is compared with the closed button.
    const Rect button = tester.globalRect(Finder::byType<DropdownButton>());
    tester.tap(Finder::byType<DropdownButton>());
    tester.pump();
    const Rect cherry = tester.globalRect(menuItem(u"Cherry"_qs));
    // The label is centred on the button, so its top is lower by half the difference in height.
    // With a button of 48 and a label of 20 that would be 14.
    EXPECT_EQ(cherry.top, button.top + (button.height() - cherry.height()) / 2)
        << "the selected item lies over the button";
    const Rect apple = tester.globalRect(menuItem(u"Apple"_qs));
    // Cherry is third and Apple first, two rows of 48 apart, so 96.
    EXPECT_NEAR(cherry.top - apple.top, 2 * 48, 0.01) << "items are 48 high";
    tester.tap(menuItem(u"Damson"_qs));
    tester.pump();
    // A choice is only reported. The page still passes Cherry as the value, and the menu opens
    // from that again below.
    EXPECT_EQ(changed, (std::vector<Value>{Value(u"Damson"_qs)}));
    EXPECT_TRUE(tester.findAll(menuItem(u"Apple"_qs)).empty()) << "choosing closes the menu";

    // Escape closes the open menu without a choice.
    tester.tap(Finder::byType<DropdownButton>());
    tester.pump();
    ASSERT_FALSE(tester.findAll(menuItem(u"Apple"_qs)).empty());
    // True means the key was taken, so the open menu did handle Escape.
    EXPECT_TRUE(tester.sendKey(LogicalKeyboardKey::escape));
    tester.pump();
    EXPECT_TRUE(tester.findAll(menuItem(u"Apple"_qs)).empty()) << "Escape closes the menu";
    EXPECT_EQ(changed.size(), 1u);

    // Near the top edge the menu moves down to stay inside.
    tester.pumpView(inOverlay(
        make<DropdownButton>(
            {.items = items(), .value = Value(u"Damson"_qs), .onChanged = [](const Value&) {}}),
        {100, 10}, page));
    tester.tap(Finder::byType<DropdownButton>());
    tester.pump();
    // Damson is the fourth item. Laid over a button at y = 10, it would put the first row three
    // rows higher, at about 10 - 144 = -134, so the menu has to shift down.
    EXPECT_GE(tester.globalRect(menuItem(u"Apple"_qs)).top, 0);
}

TEST(DropdownButtonTest, AValueOfSeveralItemsShowsTheFirstAndIsReportedOnce)
{
    ViewTester tester;
    tester.pumpView(
        make<Center>({.child = make<DropdownButton>(
                          {.items = {{.value = Value(1), .child = make<Text>({.data = u"one"_qs})},
                                     {.value = Value(1), .child = make<Text>({.data = u"uno"_qs})}},
                           .value = Value(1),
                           .onChanged = [](const Value&) {}})}));
    // Both items have the value 1. The first in the list, "one", stands on the button and "uno"
    // doesn't show.
    EXPECT_FALSE(tester.findAll(labelFinder(u"one"_qs)).empty());
    EXPECT_TRUE(tester.findAll(labelFinder(u"uno"_qs)).empty());
    // A further frame before counting, so that a report repeated on it would show up as a second
    // issue.
    tester.pump();
    EXPECT_EQ(tester.takeIssues().size(), 1u);
}

TEST(PopupMenuButtonTest, ItemsAreBuiltAtOpenAndPlacedOverOrUnderWithTheOffset)
{
    struct Case {
        const char* name;
        PopupMenuPosition position;
        Offset offset;
    };
    // The button's top left is at 200, 200. The "over" menu therefore starts at 210, 205, and the
    // "under" menu 8 below the button's bottom left corner.
    for (const Case& c : {Case{"over", PopupMenuPosition::over, {10, 5}},
                          Case{"under", PopupMenuPosition::under, {0, 8}}}) {
        SCOPED_TRACE(c.name);
        ViewTester tester;
        OverlayEntryPtr page;
        int builds = 0;
        std::vector<Value> selected;
        tester.pumpView(inOverlay(
            make<PopupMenuButton>({.itemBuilder =
                                       [&](BuildContext&) {
                                           ++builds;
                                           return std::vector<PopupMenuItem>{
                                               {.value = Value(u"edit"_qs),
                                                .child = make<Text>({.data = u"Edit"_qs})},
                                               {.value = Value(u"drop"_qs),
                                                .child = make<Text>({.data = u"Drop"_qs})}};
                                       },
                                   .onSelected = [&](const Value& v) { selected.push_back(v); },
                                   .position = c.position,
                                   .offset = c.offset}),
            {200, 200}, page));
        // The builder counts its calls. Zero here and one after the tap show that opening the menu
        // is what runs it.
        EXPECT_EQ(builds, 0) << "nothing is built before the menu opens";
        const Rect button = tester.globalRect(Finder::byType<PopupMenuButton>());
        tester.tap(Finder::byType<PopupMenuButton>());
        tester.pump();
        EXPECT_EQ(builds, 1);
        const Rect menu = tester.globalRect(Finder::byType<Material>());
        const Offset anchor =
            c.position == PopupMenuPosition::over ? button.topLeft() : button.bottomLeft();
        EXPECT_EQ(menu.topLeft(), anchor + c.offset);
        // Two items of 48, so 96, with nothing added above or below them.
        EXPECT_EQ(menu.height(), 2 * 48);
        tester.tap(menuItem(u"Drop"_qs));
        tester.pump();
        EXPECT_EQ(selected, (std::vector<Value>{Value(u"drop"_qs)}));
        tester.tap(Finder::byType<PopupMenuButton>());
        tester.pump();
        EXPECT_EQ(builds, 2) << "built again at each opening";
    }
}

// A menu taller than the window scrolls inside it, and one with a maximum height and no width
// is as wide as its widest item.
TEST(MenuOverlayTest, ATallMenuScrollsInsideTheOverlayAndKeepsItsItemsWidth)
{
    // The first round leaves the maximum unset, so the window is the limit, and the second sets it
    // to 200.
    for (const std::optional<double> maxHeight : {std::optional<double>{}, std::optional(200.0)}) {
        SCOPED_TRACE(maxHeight ? "with a maximum height" : "without one");
        ViewTester tester({.size = {300, 400}});
        OverlayEntryPtr page;
        // The small box serves as the page and as the element from which the menu is opened.
        tester.pumpView(inOverlay(make<SizedBox>({.width = 10, .height = 10}), {0, 0}, page));
        std::vector<int> chosen;
        std::vector<ViewPtr> items;
        for (int i = 0; i < 20; ++i) {
            // Each row takes its index by value, because the tap comes after the loop has ended.
            // The rows set no width of their own, so the menu has to take it from the texts.
            items.push_back(make<GestureDetector>(
                {.child = make<SizedBox>(
                     {.height = 48,
                      .child = make<Text>({.data = u"Item number "_qs + QString::number(i)})}),
                 .onTap = [&chosen, i] { chosen.push_back(i); }}));
        }
        const std::shared_ptr<OverlayEntry> entry =
            showMenuOverlay(*tester.element(Finder::byType<SizedBox>()),
                            {.maxHeight = maxHeight, .items = std::move(items)});
        ASSERT_TRUE(entry);
        tester.pump();
        const Rect menu = tester.globalRect(Finder::byType<Material>());
        // Twenty rows of 48 make 960, more than either limit, so the menu is exactly as high as
        // the limit: the 400 of the window or the given 200.
        EXPECT_EQ(menu.height(), maxHeight ? 200 : 400);
        const double itemText = tester.globalRect(menuItem(u"Item number 19"_qs)).width();
        EXPECT_GE(menu.width(), itemText);
        EXPECT_LT(menu.width(), 300) << "as wide as the items, not the window";

        // The last item is reached by scrolling the menu, and chosen.
        tester.scroll(menu.center(), {0, 2000});
        tester.pump();
        tester.tap(menuItem(u"Item number 19"_qs));
        tester.pump();
        EXPECT_EQ(chosen, (std::vector<int>{19}));
        // The rows only record their tap and don't close the menu, so the entry is taken out here.
        entry->remove();
        tester.pump();
    }
}

// The fruit entries of the dropdown menu tests, valued 1, 2, 3, 4.
std::vector<DropdownMenuEntry> fruitEntries()
{
    std::vector<DropdownMenuEntry> entries;
    // Values count from 1 in list order. The tests rely on this order as well: "b" matches
    // Bananas, 2, before Blueberries, 4.
    int value = 1;
    for (const char* name : {"Apples", "Bananas", "Cherries", "Blueberries"})
        entries.push_back({.value = Value(value++), .label = QString::fromLatin1(name)});
    return entries;
}

// The text the dropdown menu's field shows.
QString fieldText(ViewTester& tester)
{
    // An absent field gives an empty string, the same as a field with no text.
    auto* field = tester.element(Finder::byType<EditableText>());
    return field ? static_cast<const EditableText&>(field->view()).props().controller->text()
                 : QString();
}

TEST(DropdownMenuTest, ATapOpensTheEntriesUnderTheFieldAndAChoiceFillsIt)
{
    ViewTester tester;
    OverlayEntryPtr page;
    std::vector<std::optional<Value>> selected;
    // The page builder reads this by reference, so assigning it and marking the entry for rebuild
    // is enough to give the menu another initial selection.
    std::optional<Value> initial = Value(3);
    // One page whose menu is built again with the initial selection of the moment.
    page = std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [&](BuildContext&) {
        return make<Stack>(
            {.children = {make<Positioned>(
                 {.left = 40,
                  .top = 40,
                  .child = make<DropdownMenu>(
                      {.entries = fruitEntries(),
                       .initialSelection = initial,
                       .onSelected = [&](const std::optional<Value>& v) { selected.push_back(v); },
                       .menuHeight = 2.5 * DropdownMenu::kEntryHeight})})}});
    }});
    tester.pumpView(make<Overlay>({.initialEntries = {page}}));
    auto show = [&](std::optional<Value> value) {
        initial = std::move(value);
        // The assignment alone changes nothing on screen. The mark makes the entry run its builder
        // again in the next pump, and the menu keeps its place in the tree.
        page->markNeedsBuild();
        tester.pump();
    };
    EXPECT_EQ(fieldText(tester), u"Cherries") << "the initial selection's label";
    const Rect field = tester.globalRect(Finder::byType<DropdownMenu>());
    const Rect widest = tester.globalRect(labelFinder(u"Blueberries"_qs));
    // The field leaves 16 + 48 beside the widest label, Blueberries, although Cherries is the one
    // selected. A shorter choice therefore doesn't narrow it.
    EXPECT_GE(field.width(), widest.width() + 16 + 48) << "as wide as the widest label";

    tester.tap(Finder::byType<EditableText>());
    tester.pump();
    const Rect apples = tester.globalRect(menuItem(u"Apples"_qs));
    // The row starts at the field's bottom edge and is 48 high with its label centred, hence half
    // of what the label leaves over.
    EXPECT_NEAR(apples.top, field.bottom + (48 - apples.height()) / 2, 0.5) << "under the field";
    const Rect menu = tester.globalRect(Finder::byType<Material>());
    EXPECT_EQ(menu.width(), field.width());
    // The four entries need 4 x 48 = 192, so the menu is held to menuHeight, 120, and shows half
    // of the third row.
    EXPECT_EQ(menu.height(), 2.5 * 48) << "a menu taller than menuHeight scrolls";
    tester.tap(menuItem(u"Bananas"_qs));
    tester.pump();
    EXPECT_EQ(selected, (std::vector<std::optional<Value>>{Value(2)}));
    EXPECT_EQ(fieldText(tester), u"Bananas");
    EXPECT_TRUE(tester.findAll(menuItem(u"Apples"_qs)).empty()) << "choosing closes the menu";

    // A new initial selection shows its label; one that names no entry shows nothing.
    show(Value(1));
    EXPECT_EQ(fieldText(tester), u"Apples");
    show(Value(9));
    // No entry has the value 9, so the field is emptied and doesn't keep showing "Apples".
    EXPECT_EQ(fieldText(tester), u"");
    EXPECT_EQ(selected.size(), 1u) << "changing the selection from outside reports nothing";
}

TEST(DropdownMenuTest, TypingSearchesOrFiltersAndTheKeysDriveTheHighlight)
{
    struct Case {
        const char* name;
        bool enableFilter;
        // What is typed, the keys pressed after it, and what is reported then.
        QString typed;
        // Pressed one by one, with a pump after each. The last of them is expected to close the
        // menu.
        std::vector<std::uint64_t> keys;
        std::vector<std::optional<Value>> reported;
        // How many entries are listed after typing, before any of the keys.
        int entriesListed;
    };
    using Keys = std::vector<std::uint64_t>;
    const std::uint64_t down = LogicalKeyboardKey::arrowDown;
    const std::uint64_t up = LogicalKeyboardKey::arrowUp;
    const std::uint64_t enter = LogicalKeyboardKey::enter;
    // "ERR" matches without regard to case inside Cherries, 3, ahead of Blueberries, and a search
    // leaves all four listed. Filtering by "b" lists Bananas and Blueberries with the first
    // highlighted: Enter takes 2, Down then Enter takes 4, and Up wraps from the first to the
    // last, again 4.
    const Case cases[] = {
        {"search highlights the first match", false, u"ERR"_qs, Keys{enter}, {Value(3)}, 4},
        {"filter lists the matches only", true, u"b"_qs, Keys{enter}, {Value(2)}, 2},
        {"down moves past the match", true, u"b"_qs, Keys{down, enter}, {Value(4)}, 2},
        {"up wraps around", true, u"b"_qs, Keys{up, enter}, {Value(4)}, 2},
        {"no match keeps the selection", false, u"kiwi"_qs, Keys{enter}, {}, 4},
        {"escape closes without a choice", false, u"a"_qs, Keys{LogicalKeyboardKey::escape}, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester tester;
        OverlayEntryPtr page;
        std::vector<std::optional<Value>> selected;
        tester.pumpView(inOverlay(
            make<DropdownMenu>(
                {.entries = fruitEntries(),
                 .initialSelection = Value(1),
                 .onSelected = [&](const std::optional<Value>& v) { selected.push_back(v); },
                 .width = 240,
                 .enableFilter = c.enableFilter}),
            {40, 40}, page));
        tester.tap(Finder::byType<EditableText>());
        tester.pump();
        // Typing replaces the shown label.
        tester.sendKey(u'a', 0, kControlModifier);
        tester.binding().handleTextInput({.commit = c.typed});
        tester.pump();
        // Counts labels inside a Material, so the text in the field itself isn't counted and a
        // closed menu gives 0.
        auto listed = [&] {
            int count = 0;
            for (const DropdownMenuEntry& entry : fruitEntries())
                count += int(tester.findAll(menuItem(entry.label)).size());
            return count;
        };
        EXPECT_EQ(listed(), c.entriesListed) << "typing opens the menu";
        for (std::uint64_t key : c.keys) {
            // Each key has to be taken while the menu is open, the arrows as well as Enter and
            // Escape.
            EXPECT_TRUE(tester.sendKey(key));
            tester.pump();
        }
        EXPECT_EQ(selected, c.reported);
        EXPECT_EQ(listed(), 0) << "the last key closes the menu";
        // Picks out the "kiwi" case: Enter with no match reports nothing, and the field goes back
        // from the typed text to the selected label. The Escape case is left out by the check on
        // the first key.
        if (c.reported.empty() && c.keys.front() == enter) {
            EXPECT_EQ(fieldText(tester), u"Apples") << "the selection shows again";
        }
    }
}

TEST(DropdownMenuTest, EnterOnAnEmptyFieldClearsTheSelectionAndADisabledMenuNeverOpens)
{
    ViewTester tester;
    OverlayEntryPtr page;
    std::vector<std::optional<Value>> selected;
    // Takes the tester as a parameter, so the enabled and the disabled menu are each shown in a
    // tree of their own.
    auto show = [&](ViewTester& on, bool enabled) {
        on.pumpView(inOverlay(
            make<DropdownMenu>(
                {.entries = fruitEntries(),
                 .initialSelection = Value(2),
                 .onSelected = [&](const std::optional<Value>& v) { selected.push_back(v); },
                 .width = 240,
                 .enabled = enabled}),
            {40, 40}, page));
    };
    show(tester, true);
    tester.tap(Finder::byType<EditableText>());
    tester.pump();
    tester.sendKey(u'a', 0, kControlModifier);
    // Removes the selected label in one press, leaving the field empty but still focused for the
    // Enter that follows.
    tester.sendKey(LogicalKeyboardKey::backspace);
    tester.pump();
    EXPECT_EQ(fieldText(tester), u"");
    EXPECT_TRUE(tester.sendKey(LogicalKeyboardKey::enter));
    tester.pump();
    // One report that holds no value: clearing is announced as nullopt, which is different from
    // reporting nothing at all.
    EXPECT_EQ(selected, (std::vector<std::optional<Value>>{std::nullopt}));

    // A fresh tester, so no menu, focus or text from the enabled run can affect what the tap does.
    ViewTester disabledTester;
    show(disabledTester, false);
    disabledTester.tap(Finder::byType<DropdownMenu>());
    disabledTester.pump();
    EXPECT_TRUE(disabledTester.findAll(menuItem(u"Apples"_qs)).empty());
}

} // namespace menu_buttons_test
} // namespace tk
