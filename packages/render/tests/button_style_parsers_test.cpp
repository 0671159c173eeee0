/*
 * Turns short pieces of button style markup into tk::ButtonStyle values and checks what each
 * property resolves to for given widget states. Each piece goes through one fixture helper, which
 * wraps it in a Button, takes out the style object and hands it to parseButtonStyle. Properties
 * come back as optionals around a per-state value, so a test first checks that the property is
 * there and then resolves it. A property that is absent and a property that resolves to nothing
 * are different results, and the tests keep them apart.
 */
#include "value_parser_test_support.h"

#include "render/values/button_style_parsers.h"

#include "toolkit/material/button_style.h"
#include "toolkit/painting/outlined_borders.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace QuorlValueParser;
using tk::WidgetState;
using tk::WidgetStates;

const tk::Color kRed(0xFFFF0000u);
const tk::Color kBlue(0xFF0000FFu);
const tk::Color kGrey(0xFF808080u);

class ButtonStyleParserTest : public ValueParserTest {
protected:
    // The body is appended right after "#style ", so plain parameters continue that line, while a
    // nested object has to begin with a newline and four spaces to sit below the style. If no
    // object is found, the expectation fails and an empty style is returned instead of
    // dereferencing null.
    tk::ButtonStyle style(const QString& body)
    {
        QuorlParamsRef object = objectOf(u"Button\n  #style "_qs + body, u"style"_qs);
        EXPECT_TRUE(object) << body.toStdString();
        return object ? parseButtonStyle(*object) : tk::ButtonStyle{};
    }
};

TEST_F(ButtonStyleParserTest, StateMapsMatchInOrderWithTheFallbackLast)
{
    struct Case {
        const char* name;
        QString body;
        std::vector<std::pair<WidgetStates, std::optional<tk::Color>>> expected;
    };
    // In "pressed and default", {disabled, pressed} gives red because pressed matches, while
    // {disabled} alone falls through to blue. An enabled entry matches any set without disabled,
    // so {hovered} gives blue.
    const Case cases[] = {
        {"one colour for all states",
         u"foregroundColor:'#ff0000'"_qs,
         {{{}, kRed}, {{WidgetState::disabled}, kRed}}},
        {"pressed and default",
         u"\n    #foregroundColor pressed:'#ff0000' default:'#0000ff'"_qs,
         {{{WidgetState::pressed}, kRed},
          {{}, kBlue},
          {{WidgetState::disabled}, kBlue},
          {{WidgetState::disabled, WidgetState::pressed}, kRed}}},
        {"disabled and enabled",
         u"\n    #foregroundColor disabled:'#808080' enabled:'#0000ff'"_qs,
         {{{WidgetState::disabled}, kGrey},
          {{WidgetState::disabled, WidgetState::pressed}, kGrey},
          {{WidgetState::hovered}, kBlue}}},
        {"enabled wins over default",
         u"\n    #foregroundColor enabled:'#0000ff' default:'#ff0000'"_qs,
         {{{}, kBlue}}},
        {"no fallback resolves to nothing",
         u"\n    #foregroundColor hovered:'#ff0000'"_qs,
         {{{WidgetState::hovered}, kRed}, {{}, std::nullopt}}},
    };
    for (const Case& c : cases) {
        const tk::ButtonStyle parsed = style(c.body);
        ASSERT_TRUE(parsed.foregroundColor) << c.name;
        for (const auto& [states, color] : c.expected)
            EXPECT_EQ(parsed.foregroundColor->resolve(states), color) << c.name;
    }
}

TEST_F(ButtonStyleParserTest, ObjectsWithoutStateKeys)
{
    const tk::ButtonStyle unrelated = style(u"\n    #backgroundColor tint:'#ff0000'"_qs);
    EXPECT_FALSE(unrelated.backgroundColor) << "an object without state keys gives no colour";

    // Unlike the colour object above, a padding object without state keys is itself a value: "all
    // 8" becomes one inset for all states.
    const tk::ButtonStyle padded = style(u"\n    #padding all 8"_qs);
    ASSERT_TRUE(padded.padding);
    EXPECT_TRUE(padded.padding->isAll());
    EXPECT_EQ(padded.padding->resolve({WidgetState::pressed}), tk::EdgeInsets::all(8));

    const tk::ButtonStyle perState =
        style(u"\n    #padding\n      #hovered all 4\n      #default all 8"_qs);
    ASSERT_TRUE(perState.padding);
    EXPECT_EQ(perState.padding->resolve({WidgetState::hovered}), tk::EdgeInsets::all(4));
    EXPECT_EQ(perState.padding->resolve({}), tk::EdgeInsets::all(8));
}

TEST_F(ButtonStyleParserTest, StateNumbers)
{
    EXPECT_EQ(style(u"elevation:3"_qs).elevation->resolve({}), 3);
    EXPECT_EQ(style(u"elevation:'4.5'"_qs).elevation->resolve({}), 4.5);
    // A value that is no number still sets the property, for all states, but resolves to nullopt.
    // An object with no state key, such as "big:20" below, leaves the property unset.
    const tk::ButtonStyle unreadable = style(u"elevation:high"_qs);
    ASSERT_TRUE(unreadable.elevation);
    EXPECT_TRUE(unreadable.elevation->isAll());
    EXPECT_EQ(unreadable.elevation->resolve({}), std::nullopt);
    const tk::ButtonStyle perState = style(u"\n    #iconSize pressed:20"_qs);
    EXPECT_EQ(perState.iconSize->resolve({WidgetState::pressed}), 20);
    EXPECT_FALSE(style(u"\n    #iconSize big:20"_qs).iconSize);
}

TEST_F(ButtonStyleParserTest, OutlinedBorders)
{
    const tk::ButtonStyle star = style(u"\n    #shape star"_qs);
    ASSERT_TRUE(star.shape);
    // The resolved value is an optional holding a pointer, so both layers are checked before the
    // cast.
    const auto shape = star.shape->resolve({});
    ASSERT_TRUE(shape && *shape);
    const auto* starBorder = dynamic_cast<const tk::StarBorder*>(shape->get());
    ASSERT_TRUE(starBorder);
    EXPECT_EQ(starBorder->options().points, 5);
    EXPECT_EQ(starBorder->options().innerRadiusRatio, 0.4);

    const auto turned = style(u"\n    #shape star rotation:90"_qs).shape->resolve({});
    EXPECT_EQ(dynamic_cast<const tk::StarBorder*>(turned->get())->options().rotation, 90);

    // The requested 1e12 points are cut down to kMaxStarPoints, and the cut leaves exactly one
    // report.
    const auto crowded = style(u"\n    #shape star points:1e12"_qs).shape->resolve({});
    EXPECT_EQ(dynamic_cast<const tk::StarBorder*>(crowded->get())->options().points,
              kMaxStarPoints);
    EXPECT_EQ(reports.size(), 1u);

    // Without a form name the shape falls back to a circle, and a colour alone does not give it a
    // side.
    const auto noForm = style(u"\n    #shape color:red"_qs).shape->resolve({});
    const auto* circle = dynamic_cast<const tk::CircleBorder*>(noForm->get());
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->side().isNone());

    QuorlParamsRef rounded = objectOf(u"Card\n  #shape rounded\n    #side width:2\n"
                                      "    #borderRadius circular 12"_qs,
                                      u"shape"_qs);
    ASSERT_TRUE(rounded);
    // Parsed directly rather than through a style, so the result is the border itself with no
    // states to resolve. The raw pointer below points into it and needs it alive.
    const auto border = parseOutlinedBorder(*rounded);
    const auto* roundedBorder = dynamic_cast<const tk::RoundedRectangleBorder*>(border.get());
    ASSERT_TRUE(roundedBorder);
    EXPECT_EQ(roundedBorder->borderRadius(), tk::BorderRadius::circular(12));
    EXPECT_EQ(roundedBorder->side().width, 2);
}

} // namespace
} // namespace quorl::testing
