// CupertinoButton: the disabled colour of each style, the minimum size, the pressed-opacity fade
// on the fake clock, activation, and the theme's dynamic colours.

#include "toolkit/cupertino/cupertino_button.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace cupertino_button_test {

using quorl::Duration;

// Builds the tree under test: a theme with the given brightness, then an Align that lets the
// button take its own size instead of filling the test surface. The size test depends on that,
// since it expects a button of exactly 30, 44 or 80.
ViewPtr buttonAtTopLeft(CupertinoButton::Props props, Brightness brightness = Brightness::light)
{
    // The fallback label applies when a test passes no child. The size test brings its own 4 by 4
    // box, so the width of this text cannot affect what it measures.
    if (!props.child)
        props.child = make<Text>({.data = u"Go"_qs});
    return make<CupertinoTheme>(
        {.data = {.brightness = brightness},
         .child = make<Align>({.alignment = Alignment::topLeft(),
                               .child = make<CupertinoButton>(std::move(props))})});
}

// Reads the colour from the first DecoratedBox in the tree, so it relies on the button's own box
// being found first. It gives nullopt for a tree without such a box, for a decoration of another
// kind and for a box decoration without a colour; a test that expects nullopt accepts any of the
// three.
std::optional<Color> shownBackground(ViewTester& tester)
{
    const std::vector<Element*> boxes = tester.findAll(Finder::byType<DecoratedBox>());
    if (boxes.empty())
        return std::nullopt;
    const auto& view = static_cast<const DecoratedBox&>(boxes.front()->view());
    // The decoration is held by its base type, so the cast is checked; a null pointer or another
    // kind of decoration gives null and ends as nullopt below.
    const auto* decoration = dynamic_cast<const BoxDecoration*>(view.props().decoration.get());
    return decoration ? decoration->props().color : std::nullopt;
}

// Pumps one button per row without onPressed, which is what disables it. Plain takes the caller's
// disabled colour, or the quaternary fill if there is none, but stays without a background when it
// has no colour of its own. Filled and tinted show the tertiary fill even when red is passed.
TEST(CupertinoButtonTest, DisabledButtonsShowTheirStylesDisabledColour)
{
    const Color red(0xFFFF0000);
    struct Case {
        const char* name;
        CupertinoButtonStyle style;
        std::optional<Color> color;
        std::optional<Color> disabledColor;
        Brightness brightness;
        // nullopt means that no background may be shown, which is different from a transparent
        // colour.
        std::optional<Color> expected;
    };
    const Case cases[] = {
        {"plain without colour has no background",
         CupertinoButtonStyle::plain,
         {},
         red,
         Brightness::light,
         std::nullopt},
        {"plain with colour uses the given disabled colour", CupertinoButtonStyle::plain,
         Color(0xFF00FF00), red, Brightness::light, red},
        {"plain without disabled colour: quaternary fill",
         CupertinoButtonStyle::plain,
         Color(0xFF00FF00),
         {},
         Brightness::light,
         ios::kQuaternarySystemFill.light},
        {"plain, dark: quaternary fill of the dark theme",
         CupertinoButtonStyle::plain,
         Color(0xFF00FF00),
         {},
         Brightness::dark,
         ios::kQuaternarySystemFill.dark},
        {"filled ignores the given disabled colour",
         CupertinoButtonStyle::filled,
         {},
         red,
         Brightness::light,
         ios::kTertiarySystemFill.light},
        {"filled, dark",
         CupertinoButtonStyle::filled,
         {},
         {},
         Brightness::dark,
         ios::kTertiarySystemFill.dark},
        {"tinted ignores the given disabled colour", CupertinoButtonStyle::tinted,
         Color(0xFF00FF00), red, Brightness::light, ios::kTertiarySystemFill.light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tester for each case keeps the previous button's state and animations out of this
        // one.
        ViewTester tester;
        tester.pumpView(buttonAtTopLeft(
            {.style = c.style, .color = c.color, .disabledColor = c.disabledColor}, c.brightness));
        EXPECT_EQ(shownBackground(tester), c.expected);
    }
}

// Asks backgroundOf directly, without a view tree. The theme has to be resolved first, because the
// expected blues are the light variants of dynamic colours.
TEST(CupertinoButtonTest, EnabledStylesTakeTheirBackgroundFromThePrimaryColour)
{
    const CupertinoThemeData light = CupertinoThemeData{}.resolve(Brightness::light);
    // The handler does nothing, but it must be there: a button without one would count as disabled
    // and take the disabled fill.
    const auto press = [] {};
    EXPECT_EQ(CupertinoButton::backgroundOf({.onPressed = press}, light), std::nullopt);
    EXPECT_EQ(CupertinoButton::backgroundOf(
                  {.onPressed = press, .style = CupertinoButtonStyle::filled}, light),
              ios::kSystemBlue.light);
    const std::optional<Color> tint = CupertinoButton::backgroundOf(
        {.onPressed = press, .style = CupertinoButtonStyle::tinted}, light);
    // Stops here when there is no tint, since the next lines dereference the optional.
    ASSERT_TRUE(tint);
    // Raising alpha to 255 removes the translucency, so this line compares just red, green and
    // blue; the opacity has its own check below.
    EXPECT_EQ(tint->withAlpha(255), ios::kSystemBlue.light);
    // The tolerance leaves room for an alpha rounded to a step of 1/255, about 0.004.
    EXPECT_NEAR(tint->opacity(), ios::kTintedOpacityLight, 0.01);
}

// One number sets the least width and the least height. NaN and negative numbers count as 0, so
// the button then follows its child.
TEST(CupertinoButtonTest, MinimumSizeIsOneNumberForBothSides)
{
    struct Case {
        double minimumSize;
        double expectedAtLeast;
    };
    for (const Case c : {Case{30, 30}, Case{44, 44}, Case{80, 80},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{-5, 0}}) {
        SCOPED_TRACE(c.minimumSize);
        ViewTester tester;
        // With no padding and a 4 by 4 child, the minimum alone decides the size: 30 must give 30
        // by 30.
        tester.pumpView(buttonAtTopLeft({.onPressed = [] {},
                                         .padding = EdgeInsets::zero(),
                                         .minimumSize = c.minimumSize,
                                         .child = make<SizedBox>({.width = 4, .height = 4})}));
        const Size size = tester.renderBox(Finder::byType<CupertinoButton>())->size();
        // Comparisons with NaN are false, so even the bound of 0 fails if a NaN minimum reaches
        // the layout.
        EXPECT_GE(size.width, c.expectedAtLeast);
        EXPECT_GE(size.height, c.expectedAtLeast);
        // An exact size is expected when the minimum is larger than the 4 pixel child. For the two
        // cases with 0, the lower bound is the whole check.
        if (c.expectedAtLeast > 4) {
            EXPECT_EQ(size.width, c.expectedAtLeast);
            EXPECT_EQ(size.height, c.expectedAtLeast);
        }
    }
}

// Follows one press over time: 350 ms held down ends at 0.25, the release counts one press, 90 ms
// later the opacity is between the two ends, and after 190 ms it is back at 1.
TEST(CupertinoButtonTest, PressFadesToThePressedOpacityAndBackOnTheFakeClock)
{
    ViewTester tester;
    int presses = 0;
    tester.pumpView(buttonAtTopLeft({.onPressed = [&] { ++presses; }, .pressedOpacity = 0.25}));
    // Looks the render object up on each call, so a value is never read from one that a rebuild
    // has replaced.
    const auto opacity = [&] {
        return static_cast<RenderOpacity*>(tester.renderBox(Finder::byType<Opacity>()))->opacity();
    };
    EXPECT_EQ(opacity(), 1.0);
    const Offset centre = tester.globalRect(Finder::byType<CupertinoButton>()).center();
    PointerEvent down{.kind = PointerEventKind::down,
                      .pointer = 7,
                      .position = centre,
                      .buttons = kPrimaryButton};
    tester.sendPointer(down);
    // Past the tap's press timeout, then through the fade.
    tester.pump(Duration::fromMilliseconds(150));
    // The first pump passes the press timeout, which lets the fade begin; this one gives the fade
    // time to finish.
    tester.pump(Duration::fromMilliseconds(200));
    EXPECT_DOUBLE_EQ(opacity(), 0.25);
    // Copying the down event keeps pointer 7 and the position, so the release belongs to the same
    // contact and still lies inside the button.
    PointerEvent up = down;
    up.kind = PointerEventKind::up;
    up.buttons = 0;
    tester.sendPointer(up);
    tester.pump();
    EXPECT_EQ(presses, 1);
    // Halfway through the fade back.
    tester.pump(Duration::fromMilliseconds(90));
    // The strict bounds on both sides fail if the opacity jumps to an end instead of fading.
    EXPECT_GT(opacity(), 0.25);
    EXPECT_LT(opacity(), 1.0);
    tester.pump(Duration::fromMilliseconds(100));
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
}

TEST(CupertinoButtonTest, NaNBorderRadiusDrawsSquareCorners)
{
    ViewTester tester;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    tester.pumpView(buttonAtTopLeft({.onPressed = [] {},
                                     .style = CupertinoButtonStyle::filled,
                                     .borderRadius = BorderRadius::circular(nan)}));
    // Global coordinates serve directly as pixel positions below, which needs an image with one
    // pixel per logical unit.
    const QImage image = tester.captureImage();
    const Rect box = tester.globalRect(Finder::byType<CupertinoButton>());
    // The corner pixel is filled: the radius counts as 0.
    EXPECT_EQ(QColor(image.pixel(int(box.left) + 1, int(box.top) + 1)).rgb(),
              QColor(QRgb(ios::kSystemBlue.light.value())).rgb());
    // The issues are taken without a check, since this test is about the pixels and not about
    // whether the NaN is reported.
    tester.takeIssues();
}

// There is no handler that could count presses, so the proof is indirect: the opacity stays at 1
// after a tap, and the button refuses the focus that a key press would need.
TEST(CupertinoButtonTest, DisabledButtonIgnoresTapsAndKeys)
{
    ViewTester tester;
    auto focus = std::make_shared<FocusNode>();
    tester.pumpView(buttonAtTopLeft({.focusNode = focus}));
    tester.tap(Finder::byType<CupertinoButton>());
    tester.pump(Duration::fromMilliseconds(200));
    EXPECT_EQ(static_cast<RenderOpacity*>(tester.renderBox(Finder::byType<Opacity>()))->opacity(),
              1.0);
    focus->requestFocus();
    // Gives the focus request a frame to take effect, so that a false result means refusal and not
    // a change still pending.
    tester.pump();
    EXPECT_FALSE(focus->hasFocus());
}

TEST(CupertinoButtonTest, EnterActivatesAFocusedButton)
{
    ViewTester tester;
    int presses = 0;
    auto focus = std::make_shared<FocusNode>();
    tester.pumpView(buttonAtTopLeft({.onPressed = [&] { ++presses; }, .focusNode = focus}));
    // Focus has to be in place before the key is sent, because the key goes to the focused node;
    // hence the pump in between.
    focus->requestFocus();
    tester.pump();
    tester.sendKey(LogicalKeyboardKey::enter);
    tester.pump();
    EXPECT_EQ(presses, 1);
}

// A theme that names no brightness takes the one passed to resolve, and dynamic colours then give
// their light or dark variant.
TEST(CupertinoThemeTest, DynamicSystemColoursFollowTheThemeBrightness)
{
    const CupertinoThemeData light = CupertinoThemeData{}.resolve(Brightness::light);
    const CupertinoThemeData dark = CupertinoThemeData{}.resolve(Brightness::dark);
    // These four checks use literal values, so they also fail if the colour constants themselves
    // change.
    EXPECT_EQ(light.resolveColor(ios::kSystemGroupedBackground), Color(0xFFF2F2F7));
    EXPECT_EQ(dark.resolveColor(ios::kSystemGroupedBackground), Color(0xFF000000));
    EXPECT_EQ(light.resolveColor(ios::kInactiveGray), Color(0xFF999999));
    EXPECT_EQ(dark.resolveColor(ios::kInactiveGray), Color(0xFF757575));
    EXPECT_EQ(*light.primaryColor, ios::kSystemBlue.light);
    EXPECT_EQ(*dark.primaryColor, ios::kSystemBlue.dark);
    EXPECT_EQ(*dark.textStyle->color, ios::kLabel.dark);
    // A theme that names a brightness keeps it whatever the platform says.
    EXPECT_EQ(CupertinoThemeData{.brightness = Brightness::dark}
                  .resolve(Brightness::light)
                  .resolveColor(ios::kSeparator),
              ios::kSeparator.dark);
}

} // namespace cupertino_button_test
} // namespace tk
