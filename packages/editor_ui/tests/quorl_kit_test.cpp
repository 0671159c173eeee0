/*
 * Mounts the kit's buttons, icon buttons, toggle, segmented control and chip in a view tester and
 * checks their geometry, colours, callbacks, keyboard order and rendered pixels. The tests go
 * through the fixture's show(), which wraps a view in a theme and lays it out; they then find
 * parts by key or type and read rectangles, decorations or images from them. The controls get
 * their value as a property and the callbacks only record what was reported, so a tap changes no
 * selection until a test calls show() again. The recording callbacks hold references to locals of
 * the test, which must therefore outlive the last event sent to the mounted view.
 */
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// GoogleTest builds a new fixture for each test, so the mounted tree and the focus do not carry
// over from one test to the next. They do stay in the tester between two show() calls of the same
// test.
class KitTest : public ::testing::Test {
protected:
    // The page colour is painted behind the control, so that captured images have the theme's own
    // background. Center lets the control keep its own size: a box of width 300 stays 300 wide on
    // the 420 wide surface.
    void show(tk::ViewPtr view, const QuorlEditorTheme& theme = QuorlEditorTheme::dark())
    {
        // The theme scope has to enclose everything, because the controls and the expected colours
        // must come from the same theme object.
        tester.pumpView(EditorThemeScope::wrap(
            theme,
            tk::make<tk::ColoredBox>({.color = theme.colors().backgroundPage,
                                      .child = tk::make<tk::Center>({.child = std::move(view)})})));
        // One more frame after mounting, so that what the first build scheduled has run before a
        // test measures or taps.
        tester.pump();
    }
    // The decoration of the first decorated Container inside the view with `key` (the focus
    // ring's box around a pressable control has none until it has the focus).
    const tk::BoxDecoration::Props& decorationIn(const QString& key) const
    {
        // Static, because the function returns a reference and a local would be gone by the time
        // the caller reads it. If nothing matches, the caller compares against default properties
        // instead of stopping here.
        static const tk::BoxDecoration::Props none{};
        // The first match wins, so the order in which the finder yields the containers matters
        // when a control nests several decorated ones.
        for (const tk::Element* element : tester.findAll(tk::Finder::descendant(
                 tk::Finder::byKey(Value(key)), tk::Finder::byType<tk::Container>()))) {
            const auto& container = static_cast<const tk::Container&>(element->view());
            // A dynamic_cast of a null pointer gives null, so a container without a decoration is
            // passed over just like one whose decoration is of another type.
            if (const auto* box =
                    dynamic_cast<const tk::BoxDecoration*>(container.props().decoration.get()))
                return box->props();
        }
        return none;
    }

    // The surface must hold the widest view shown here, such as the segmented control of width
    // 300, or the widths under test would be squeezed.
    tk::ViewTester tester{{.size = {420, 200}}};
};

// Shows the toggle once off and once on in the same tester, measures the knob at rest, then taps.
// The tap comes after the measuring, so it cannot disturb the rectangles.
TEST_F(KitTest, AToggleOfHeight15HasAKnobOf11AndATapReportsTheOppositeValue)
{
    std::vector<bool> reported;
    for (const bool value : {false, true}) {
        show(tk::make<QuorlToggle>(
            {.value = value, .onChanged = [&reported](bool v) { reported.push_back(v); }}));
        // Advances the clock so that a knob still sliding has come to rest; in the second pass the
        // toggle shown before was off, and its knob was at the left end.
        tester.pump(Duration::fromMilliseconds(200));
        const tk::Rect track = tester.globalRect(tk::Finder::byType<QuorlToggle>());
        const tk::Rect knob = tester.globalRect(tk::Finder::byKey(Value(u"quorl-toggle-knob"_s)));
        EXPECT_EQ(knob.width(), 11);
        EXPECT_EQ(knob.height(), 11);
        // The inset follows from the sizes: a track 15 high less a knob of 11 leaves 4, which is 2
        // on each side, and the same 2 is kept at the ends.
        if (value)
            EXPECT_EQ(knob.right, track.right - 2) << "on: at the right end, inset 2";
        else
            EXPECT_EQ(knob.left, track.left + 2) << "off: at the left end";
        tester.tap(tk::Finder::byType<QuorlToggle>());
    }
    // Each report is the negation of the value property: off reports true, on reports false.
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST_F(KitTest, SegmentsRoundOnlyTheirOuterCornersAndReportEveryTap)
{
    std::vector<Value> taps;
    // The options and the value are taken by value and moved into the properties, while the list
    // of taps is shared by reference, so every control built here reports into the same list.
    const auto control = [&taps](std::vector<std::pair<QString, Value>> options, Value value) {
        return tk::make<tk::SizedBox>(
            {.width = 300,
             .child = tk::make<QuorlSegmentedControl>(
                 {.options = std::move(options),
                  .value = std::move(value),
                  .onChanged = [&taps](const Value& v) { taps.push_back(v); }})});
    };
    show(control({{u"Source"_s, Value(1)}, {u"Preview"_s, Value(2)}, {u"Both"_s, Value(3)}},
                 Value(2)));
    const tk::Radius four = tk::Radius::circular(4);
    // The first argument rounds the left side and the second the right, so the first segment is
    // round only on the left and the last only on the right.
    EXPECT_EQ(decorationIn(u"segment:Source"_s).borderRadius,
              tk::BorderRadius::horizontal(four, tk::Radius::zero()));
    EXPECT_EQ(decorationIn(u"segment:Both"_s).borderRadius,
              tk::BorderRadius::horizontal(tk::Radius::zero(), four));
    EXPECT_EQ(decorationIn(u"segment:Preview"_s).color,
              QuorlEditorTheme::dark().colors().primarySoft);
    // Three segments share the fixed width: 300 / 3 = 100.
    EXPECT_EQ(tester.globalRect(tk::Finder::byKey(Value(u"segment:Source"_s))).width(), 100)
        << "equal widths";
    // Preview is already selected, as the value is 2, and still reports. The callback does not
    // change the value, so the second tap meets the same control and adds 3.
    tester.tap(tk::Finder::byKey(Value(u"segment:Preview"_s)));
    tester.tap(tk::Finder::byKey(Value(u"segment:Both"_s)));
    EXPECT_EQ(taps, (std::vector<Value>{Value(2), Value(3)})) << "the selected one reports too";

    // A single option is first and last at once, so both its sides are rounded. The value 9
    // belongs to no option, which must leave the segment transparent.
    show(control({{u"Only"_s, Value(1)}}, Value(9)));
    EXPECT_EQ(decorationIn(u"segment:Only"_s).borderRadius, tk::BorderRadius::all(four));
    EXPECT_EQ(decorationIn(u"segment:Only"_s).color, tk::Color::transparent())
        << "a value that matches no option highlights nothing";
}

// Compares whole images: key and label stay the same, so a difference in pixels can only come from
// the variant or from being enabled.
TEST_F(KitTest, ADisabledButtonLooksTheSameInBothVariants)
{
    // A button without onPressed is disabled. Its image is the reference for both comparisons that
    // follow.
    show(tk::make<QuorlButton>({.key = tk::valueKey(Value(u"b"_s)), .label = u"Go"_s}));
    const QImage primary = tester.captureImage(tk::Finder::byKey(Value(u"b"_s)));
    EXPECT_EQ(decorationIn(u"b"_s).color, QuorlEditorTheme::dark().colors().primaryUnfocused);
    show(tk::make<QuorlButton>({.key = tk::valueKey(Value(u"b"_s)),
                                .label = u"Go"_s,
                                .variant = QuorlButtonVariant::secondary}));
    EXPECT_EQ(tester.captureImage(tk::Finder::byKey(Value(u"b"_s))), primary);
    // The counterpart to the equality above: with a handler the secondary button must no longer
    // look like the disabled one, which also shows that the image comparison can tell two states
    // apart.
    show(tk::make<QuorlButton>({.key = tk::valueKey(Value(u"b"_s)),
                                .label = u"Go"_s,
                                .onPressed = [] {},
                                .variant = QuorlButtonVariant::secondary}));
    EXPECT_NE(tester.captureImage(tk::Finder::byKey(Value(u"b"_s))), primary)
        << "enabled, the variants differ";
}

TEST_F(KitTest, AnActiveIconButtonIsTintedOnlyWithItsOwnAccent)
{
    // Both buttons are active and share one icon; only the second passes an activeColor, so the
    // background can differ for no other reason.
    show(tk::make<tk::Row>(
        {.mainAxisSize = tk::MainAxisSize::min,
         .children = {tk::make<QuorlIconButton>({.key = tk::valueKey(Value(u"default"_s)),
                                                 .icon = tk::IconData::lucide(0xe0f5),
                                                 .onPressed = [] {},
                                                 .active = true}),
                      tk::make<QuorlIconButton>({.key = tk::valueKey(Value(u"accent"_s)),
                                                 .icon = tk::IconData::lucide(0xe0f5),
                                                 .onPressed = [] {},
                                                 .active = true,
                                                 .activeColor = tk::Color(0xFFE57373)})}}));
    EXPECT_EQ(decorationIn(u"default"_s).color, tk::Color::transparent());
    // The tint is the accent at 16 percent opacity, not the accent itself.
    EXPECT_EQ(decorationIn(u"accent"_s).color, tk::Color(0xFFE57373).withOpacity(0.16));
}

// A keyboard user reaches every control that can be pressed, in reading order, and presses it
// with Enter or Space; a disabled button is passed over. The focused control shows a ring.
TEST_F(KitTest, TabReachesThePressableControlsAndEnterOrSpacePressesThem)
{
    QStringList pressed;
    // The returned closure keeps its own copy of the text, since the parameter is gone once note()
    // returns, but refers to the shared list.
    const auto note = [&pressed](const QString& what) {
        return [&pressed, what] { pressed << what; };
    };
    // Stays false throughout, so pressing the toggle reports "on".
    bool toggled = false;
    // The row has six focus candidates: Go, the disabled Off, the icon, the toggle and the
    // segments A and B. Off has no handler and must not take a stop.
    show(tk::make<tk::Row>(
        {.mainAxisSize = tk::MainAxisSize::min,
         .children = {
             tk::make<QuorlButton>({.key = tk::valueKey(Value(u"go"_s)),
                                    .label = u"Go"_s,
                                    .onPressed = note(u"Go"_s)}),
             tk::make<QuorlButton>({.label = u"Off"_s}),
             tk::make<QuorlIconButton>(
                 {.icon = tk::IconData::lucide(0xe0f5), .onPressed = note(u"icon"_s)}),
             tk::make<QuorlToggle>(
                 {.value = toggled,
                  .onChanged = [&pressed](bool v) { pressed << (v ? u"on"_s : u"off"_s); }}),
             tk::make<QuorlSegmentedControl>({.options = {{u"A"_s, Value(1)}, {u"B"_s, Value(2)}},
                                              .value = Value(1),
                                              .onChanged =
                                                  [&pressed](const Value& v) {
                                                      pressed << u"segment "_s +
                                                                     QString::number(v.toInt());
                                                  },
                                              .segmentWidth = 40})}}));
    // Taken before any key is sent, so it shows the button without focus.
    const QImage resting = tester.captureImage(tk::Finder::byKey(Value(u"go"_s)));
    // The pause after each key lets the change of focus and any effect of the press settle before
    // the next key or capture.
    const auto press = [this](std::uint64_t key) {
        tester.sendKey(key);
        tester.pump(Duration::fromMilliseconds(300));
    };
    press(tk::LogicalKeyboardKey::tab);
    EXPECT_NE(tester.captureImage(tk::Finder::byKey(Value(u"go"_s))), resting)
        << "the focused button shows its focus";
    press(tk::LogicalKeyboardKey::enter);
    // Four more stops follow Go: i = 0 presses the icon with Space, 1 the toggle with Enter, 2
    // segment A with Space and 3 segment B with Enter. If Off took a stop, the last press would
    // not get to B.
    for (int i = 0; i < 4; ++i) {
        press(tk::LogicalKeyboardKey::tab);
        press(i % 2 ? tk::LogicalKeyboardKey::enter : tk::LogicalKeyboardKey::space);
    }
    EXPECT_EQ(pressed, (QStringList{u"Go"_s, u"icon"_s, u"on"_s, u"segment 1"_s, u"segment 2"_s}));
}

TEST_F(KitTest, TheControlsMatchTheirGoldensInBothPalettes)
{
    // Pointers rather than copies, because the loop body tells the palettes apart by address.
    for (const QuorlEditorTheme* theme : {&QuorlEditorTheme::dark(), &QuorlEditorTheme::light()}) {
        // One column shows the variants side by side: enabled, secondary, disabled and active
        // buttons, a chip whose long label is held to 160, both toggle positions and a selected
        // segment.
        show(tk::make<tk::Column>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children =
                      {
                          tk::make<tk::Row>(
                              {.mainAxisSize = tk::MainAxisSize::min,
                               .children =
                                   {tk::make<QuorlButton>(
                                        {.label = u"Publish"_s, .onPressed = [] {}}),
                                    tk::make<tk::SizedBox>({.width = 8}),
                                    tk::make<QuorlButton>(
                                        {.label = u"Cancel"_s,
                                         .onPressed =
                                             [] {},
                                         .variant =
                                             QuorlButtonVariant::secondary}),
                                    tk::make<tk::SizedBox>({.width = 8}),
                                    tk::make<QuorlButton>({.label = u"Disabled"_s}),
                                    tk::make<tk::SizedBox>({.width = 8}),
                                    tk::make<QuorlIconButton>(
                                        {.icon = tk::IconData::lucide(0xe0f5),
                                         .onPressed =
                                             [] {},
                                         .active = true})}}),
                          tk::make<tk::SizedBox>({.height = 10}),
                          tk::make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                             .children =
                                                 {tk::make<tk::ConstrainedBox>({.constraints =
                                                                                    tk::BoxConstraints{0, 160, 0, tk::kInfinity},
                                                                                .child = tk::make<QuorlChip>({.icon =
                                                                                                                  tk::IconData::lucide(
                                                                                                                      0xe0f5),
                                                                                                              .label = u"a chip with a long label"_s,
                                                                                                              .trailing = tk::make<tk::SizedBox>({})})}),
                                                  tk::make<tk::SizedBox>({.width = 8}),
                                                  tk::make<QuorlToggle>(
                                                      {.value = true, .onChanged = [](bool) {}}),
                                                  tk::make<tk::SizedBox>({.width = 8}),
                                                  tk::make<QuorlToggle>(
                                                      {.value = false, .onChanged = [](bool) {}})}}),
                          tk::make<tk::SizedBox>({.height = 10}),
                          tk::make<tk::SizedBox>({.width = 220,
                                                  .child = tk::make<QuorlSegmentedControl>({.options =
                                                                                                {{u"Source"_s, Value(0)}, {u"Preview"_s, Value(1)}},
                                                                                            .value = Value(
                                                                                                1)})}),
                      }}),
             *theme);
        // The toggles must be at rest, or the image would depend on the moment of capture.
        tester.pump(Duration::fromMilliseconds(200));
        // Comparing addresses works only because dark() returns the same object on every call; a
        // copy of the theme would pick the light image.
        const QString name = theme == &QuorlEditorTheme::dark() ? u"kit_dark"_s : u"kit_light"_s;
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(EDITOR_UI_GOLDEN_DIR), name);
        // An EXPECT rather than an ASSERT, so a mismatch in the dark palette does not keep the
        // light one from being compared.
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

} // namespace
} // namespace quorl
