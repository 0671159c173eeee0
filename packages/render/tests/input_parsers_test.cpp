/*
 * Parses small markup snippets into parameter objects and checks what the input parsers make of
 * them: decorations, borders, keyboard types and validator lists. Besides the plain cases, the
 * tests fix what happens to words a parser does not know, which fall back to a neutral value or
 * are listed as unknown. Most go through the fixture's object helper; the label test mounts its
 * elements because it also needs their children.
 */
#include "value_parser_test_support.h"

#include "render/values/input_parsers.h"

#include "form_validation/quorl_validators.h"

#include "toolkit/material/input_decoration.h"
#include "toolkit/services/text_input_options.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace QuorlValueParser;

class InputParserTest : public ValueParserTest {
protected:
    QuorlParamsRef object(const QString& markup, const QString& key = u"value"_qs)
    {
        QuorlParamsRef parsed = objectOf(markup, key);
        // Callers dereference the result at once, so the markup is logged here when parsing yields
        // null.
        EXPECT_TRUE(parsed) << markup.toStdString();
        return parsed;
    }
};

TEST_F(InputParserTest, CollapsedDecorationKeepsTheHintOnly)
{
    const tk::InputDecoration decoration = parseInputDecoration(
        *object(u"Field\n  #value collapsed hintText:Name labelText:Label"_qs), {});
    EXPECT_TRUE(decoration.collapsed);
    EXPECT_EQ(decoration.hintText, u"Name"_qs);
    // The label was written in the markup, but the collapsed form drops it.
    EXPECT_FALSE(decoration.labelText);
}

TEST_F(InputParserTest, LabelTextAndLabelSlot)
{
    // Children fill slots by their id: 'label' becomes the label widget, while 'other' matches no
    // slot and is ignored. Text and widget labels are both kept; the parser does not choose
    // between them.
    parse(u"Field\n  #decoration labelText:Name helperText:Help\n  Text 'Label' id:label\n"
          "  Text 'Other' id:other"_qs);
    ASSERT_TRUE(root->setMountedToWidgetTree().has_value());
    ASSERT_TRUE(top()->setMountedToWidgetTree().has_value());
    QuorlParamsRef params = QuorlParams::fromElement(top());
    // A missing decoration becomes a null pointer, which the assertion below catches before it is
    // dereferenced.
    QuorlParamsRef decorationObject =
        params->get<QuorlParamsRef>(Value(u"decoration"_qs)).value_or(nullptr);
    ASSERT_TRUE(decorationObject);
    const tk::InputDecoration decoration =
        parseInputDecoration(*decorationObject, top()->childElements());
    EXPECT_EQ(decoration.labelText, u"Name"_qs);
    EXPECT_EQ(decoration.helperText, u"Help"_qs);
    EXPECT_TRUE(decoration.label);
    EXPECT_FALSE(decoration.prefixIcon);
}

TEST_F(InputParserTest, InputBorders)
{
    const tk::InputBorder outline = parseInputBorder(*object(u"Field\n  #value outline"_qs));
    EXPECT_EQ(outline, tk::InputBorder::outline());
    EXPECT_EQ(outline.borderRadius, tk::BorderRadius::circular(4));
    EXPECT_EQ(outline.gapPadding, 4);
    EXPECT_EQ(outline.borderSide.width, 1);
    EXPECT_EQ(outline.borderSide.color, tk::Color(0xFF000000u));

    const tk::InputBorder underline =
        parseInputBorder(*object(u"Field\n  #value underline\n    #borderRadius circular 8"_qs));
    EXPECT_EQ(underline.kind, tk::InputBorder::Kind::underline);
    EXPECT_EQ(underline.borderRadius, tk::BorderRadius::circular(8));
    // Unlike the outline's uniform radius of 4, the default underline rounds one vertical edge by
    // 4 and leaves the other square.
    EXPECT_EQ(parseInputBorder(*object(u"Field\n  #value underline"_qs)).borderRadius,
              tk::BorderRadius::vertical(tk::Radius::circular(4), tk::Radius::zero()));
    // An unknown word gives no border, not the outline.
    EXPECT_EQ(parseInputBorder(*object(u"Field\n  #value dashed"_qs)), tk::InputBorder::none());
}

TEST_F(InputParserTest, KeyboardTypes)
{
    // The two flags come from signed and vertical. The key decimal is not read, so with it alone
    // both stay false.
    EXPECT_EQ(parseTextInputType(
                  *object(u"Field\n  #value numberWithOptions signed:true vertical:true"_qs)),
              tk::TextInputType::numberWithOptions(true, true));
    EXPECT_EQ(parseTextInputType(*object(u"Field\n  #value numberWithOptions decimal:true"_qs)),
              tk::TextInputType::numberWithOptions(false, false));
    EXPECT_EQ(parseTextInputType(*object(u"Field\n  #value emailAddress"_qs)).kind,
              tk::TextInputType::Kind::emailAddress);
    EXPECT_EQ(parseTextInputType(*object(u"Field\n  #value Email"_qs)).kind,
              tk::TextInputType::Kind::text);
}

TEST_F(InputParserTest, ValidatorsInTheObjectsOrder)
{
    const QuorlFieldValidators validators = parseValidators(
        *object(u"Field\n  #value\n    #minLength 8 'At least 8'\n    #email\n    #strong"_qs));
    // Three entries give two rules, because #strong names no known validator and goes to the
    // unknown list instead.
    ASSERT_EQ(validators.rules.size(), 2u);
    EXPECT_EQ(validators.rules[0].validator->name, u"minLength"_qs);
    EXPECT_EQ(validators.rules[0].args, (ValueList{Value(8), Value(u"At least 8"_qs)}));
    EXPECT_EQ(validators.rules[1].validator->name, u"email"_qs);
    EXPECT_TRUE(validators.rules[1].args.empty());
    EXPECT_EQ(validators.unknown, QStringList{u"strong"_qs});

    const QuorlFieldValidators capital =
        parseValidators(*object(u"Field\n  #value\n    #Email"_qs));
    // Names are matched with their case, so Email is not email.
    EXPECT_TRUE(capital.rules.empty());
    EXPECT_EQ(capital.unknown, QStringList{u"Email"_qs});

    const QuorlFieldValidators plain = parseValidators(*object(u"Field\n  #value isEmpty:true"_qs));
    ASSERT_EQ(plain.rules.size(), 1u);
    // Written as a key, the validator still counts as a rule, but the value true is not passed on
    // as an argument.
    EXPECT_TRUE(plain.rules[0].args.empty());
}

} // namespace
} // namespace quorl::testing
