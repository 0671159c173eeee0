/*
 * Checks two translations of markup expressions into CSS: style values over custom properties, and
 * width expressions over container lengths and queries. The fixture parses a page around the
 * expression under test and builds the origin model from that same tree; the script keys in the
 * expected CSS come from that model. An expression therefore has to be made before its variables
 * are looked up or its keys filled in, and the next one replaces both tree and model. An empty
 * optional stands for an expression with no CSS form.
 */
#include "web_render/container_expr.h"
#include "web_render/style_var_expr.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"
#include "web_render/origin_model.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Expressions over page variables written as CSS: the style translator over "--v-"/"--b-"
// properties and the container translator over the layout builder's width.
class StyleTranslatorsTest : public WebTest {
protected:
    // Parses a page with the variables x (3), on (true), label ('hi') and w (0), and the
    // expression under test on a SizedBox.
    std::shared_ptr<QuorlExpressionContext> expression(const QString& text)
    {
        parse(u"@x:3\n@on:true\n@label:'hi'\n@w:0\nSizedBox v:{"_qs + text + u"}"_qs);
        m_origins = std::make_unique<OriginModel>(OriginModel::analyze(*m_root));
        QuorlElementRef box = m_root->childElements().back();
        return ElementRead::exprAt(*box, u"v"_qs);
    }

    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return ElementRead::varAt(*m_root, name);
    }

    // The text with every "%name" replaced by the variable's script key.
    QString withKeys(QString text) const
    {
        // This is plain text replacement, so a name that begins another would damage the longer
        // one. A percent sign before other text, as in 100%), is left alone.
        for (const QString& name : {u"x"_qs, u"on"_qs, u"label"_qs}) {
            if (const auto v = variable(name))
                text.replace(u'%' + name, m_origins->jsKey(*v));
        }
        return text;
    }

    // Empty until the first expression() call and rebuilt by each later one; withKeys() needs it
    // filled.
    std::unique_ptr<OriginModel> m_origins;
};

TEST_F(StyleTranslatorsTest, StyleExpressionsBecomeCssOverCustomProperties)
{
    // With no unit the result is a bare number; with no css the translation must be refused.
    struct Case {
        const char16_t* expression;
        std::optional<QString> unit;
        std::optional<QString> css;
    };
    // A number reads --v- and a truth value reads --b-, 1 or 0, with the page's starting value as
    // the fallback. A choice is the false value plus the difference: on ? 8 : 4 gives 4px + 4px *
    // 1 = 8px, or 4px at 0, and equal branches shrink to the constant. pct takes a fraction, so x
    // = 3 means 300%. clamp(x, 1, 5) is reordered, as CSS puts the value between its bounds.
    const Case cases[] = {
        {u"x * 2", u"px"_qs, u"calc(calc(var(--v-%x, 3) * 2) * 1px)"_qs},
        {u"x * 2", u"em"_qs, u"calc(var(--v-%x, 3) * 2 * 1em)"_qs},
        {u"x + 1", u"em"_qs, u"calc(calc(var(--v-%x, 3) + 1) * 1em)"_qs},
        {u"x", u"pct"_qs, u"calc(var(--v-%x, 3) * 100%)"_qs},
        {u"on ? 1 : 0.5", std::nullopt, u"calc(0.5 + 0.5 * var(--b-%on, 1))"_qs},
        {u"on ? 4 : 4", std::nullopt, u"4"_qs},
        {u"on ? 8 : 4", u"px"_qs, u"calc(4px + 4px * var(--b-%on, 1))"_qs},
        {u"on ? '#ff0000' : '#0000ff'", u"color"_qs,
         u"color-mix(in srgb, #ff0000 calc(var(--b-%on, 1) * 100%), #0000ff)"_qs},
        {u"label ? 1 : 0", std::nullopt, u"calc(0 + 1 * var(--b-%label, 1))"_qs},
        {u"min(x, 10)", std::nullopt, u"min(var(--v-%x, 3), 10)"_qs},
        {u"clamp(x, 1, 5)", u"px"_qs, u"calc(clamp(1, var(--v-%x, 3), 5) * 1px)"_qs},
        // No CSS: a text has no number property, and these operators and calls do not exist.
        {u"label", std::nullopt, std::nullopt},
        {u"x % 2", std::nullopt, std::nullopt},
        {u"x == 1", std::nullopt, std::nullopt},
        {u"abs(x)", std::nullopt, std::nullopt},
        {u"x * 2", u"int"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto expr = expression(QString::fromUtf16(c.expression));
        ASSERT_TRUE(expr) << QString::fromUtf16(c.expression).toStdString();
        // Made anew per case, since expression() has just replaced the model it takes the keys
        // from.
        StyleVarNaming naming(*m_origins);
        // The predicate answers whether the browser may change a variable; here it says yes to
        // whatever it is asked.
        const std::optional<QString> css =
            translateStyleValue(*expr, naming, c.unit, [](const auto&) { return true; });
        const std::optional<QString> expected =
            c.css ? std::optional<QString>(withKeys(*c.css)) : std::nullopt;
        EXPECT_EQ(css, expected) << QString::fromUtf16(c.expression).toStdString();
    }
}

TEST_F(StyleTranslatorsTest, VariablesTheBrowserNeverChangesAreBakedOrRefused)
{
    const auto expr = expression(u"x * 2"_qs);
    StyleVarNaming naming(*m_origins);
    const auto never = [](const QuorlSubscribeVariable&) { return false; };
    // A baked read is a value, not CSS: the binding stays for the script.
    EXPECT_EQ(translateStyleValue(*expr, naming, u"px"_qs, never), std::nullopt);
    EXPECT_EQ(translateVariableValue(variable(u"x"_qs), naming, u"px"_qs, never), std::nullopt);
    const auto always = [](const QuorlSubscribeVariable&) { return true; };
    EXPECT_EQ(translateVariableValue(variable(u"x"_qs), naming, u"px"_qs, always),
              withKeys(u"calc(var(--v-%x, 3) * 1px)"_qs));
    // The direct translation refuses colours.
    EXPECT_EQ(translateVariableValue(variable(u"x"_qs), naming, u"color"_qs, always), std::nullopt);
    EXPECT_TRUE(naming.offered().contains(withKeys(u"--v-%x"_qs)));
    // The value takes the place of the braces; without a template it passes through unchanged.
    EXPECT_EQ(applyStyleTemplate(u"rotate({})"_qs, u"3deg"_qs), u"rotate(3deg)"_qs);
    EXPECT_EQ(applyStyleTemplate(std::nullopt, u"3deg"_qs), u"3deg"_qs);
}

TEST_F(StyleTranslatorsTest, WidthExpressionsBecomeContainerLengthsAndQueries)
{
    struct Case {
        const char16_t* expression;
        std::optional<ContainerPlan> plan;
    };
    // w reads as 100cqi, the container's full inline size. Added numbers and bounds take px,
    // factors stay bare. Query bounds are inclusive, so w < 600 is written as 599.98px, just under
    // the 600px of the opposite query. A branch holds the final else value, then rungs for the
    // others, innermost test first; a rung carries a width on either side of its break, 600 where
    // its test fails and 599 where it holds. The + 4 goes into both outcomes: 16 + 4 = 20 and 12 +
    // 4 = 16.
    const Case cases[] = {
        {u"w", ContainerLength{u"100cqi"_qs}},
        {u"w - 32", ContainerLength{u"calc(100cqi - 32px)"_qs}},
        {u"w * 0.5", ContainerLength{u"calc(100cqi * 0.5)"_qs}},
        {u"0.5 * w", ContainerLength{u"calc(100cqi * 0.5)"_qs}},
        {u"w / 4 + 12.5", ContainerLength{u"calc((100cqi / 4) + 12.50px)"_qs}},
        {u"min(w, 800)", ContainerLength{u"min(100cqi, 800px)"_qs}},
        {u"clamp(w * 0.5, 200, 600)",
         ContainerLength{u"clamp(200px, calc(100cqi * 0.5), 600px)"_qs}},
        {u"w < 600", ContainerCondition{u"max-width: 599.98px"_qs, u"min-width: 600px"_qs}},
        {u"600 > w", ContainerCondition{u"max-width: 599.98px"_qs, u"min-width: 600px"_qs}},
        {u"w >= 840", ContainerCondition{u"min-width: 840px"_qs, u"max-width: 839.98px"_qs}},
        {u"w < 600 ? 12 : 16",
         ContainerBranch{Value(16.0),
                         {ContainerRung{u"min-width: 600px"_qs, 600, 599, u"max-width: 599.98px"_qs,
                                        Value(12.0)}}}},
        {u"(w < 600 ? 12 : 16) + 4",
         ContainerBranch{Value(20.0),
                         {ContainerRung{u"min-width: 600px"_qs, 600, 599, u"max-width: 599.98px"_qs,
                                        Value(16.0)}}}},
        {u"w < 600 ? 'vertical' : w > 1200 ? 'wide' : 'horizontal'",
         ContainerBranch{Value(u"horizontal"_qs),
                         {ContainerRung{u"max-width: 1200px"_qs, 1200, 1201,
                                        u"min-width: 1200.02px"_qs, Value(u"wide"_qs)},
                          ContainerRung{u"min-width: 600px"_qs, 600, 599, u"max-width: 599.98px"_qs,
                                        Value(u"vertical"_qs)}}}},
        // A call over constants is computed with the markup's own function.
        {u"min(w, max(10, 20) * 40)", ContainerLength{u"min(100cqi, 800px)"_qs}},
        {u"w == 600", std::nullopt},
        {u"w - 10 < 600", std::nullopt},
        {u"w * w", std::nullopt},
        {u"x + w", std::nullopt},
        {u"w / 0", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto expr = expression(QString::fromUtf16(c.expression));
        ASSERT_TRUE(expr) << QString::fromUtf16(c.expression).toStdString();
        // Looked up after expression(), so that w comes from the tree just parsed. w is the sole
        // width passed, which is why x + w has no plan.
        const std::optional<ContainerPlan> plan =
            translateContainerExpr(*expr, {variable(u"w"_qs)});
        EXPECT_EQ(plan, c.plan) << QString::fromUtf16(c.expression).toStdString();
    }
    // Whole numbers print bare and fractions with two decimals, fine enough for the 0.02 step
    // beside a break.
    EXPECT_EQ(containerPx(599.98), u"599.98px"_qs);
    EXPECT_EQ(containerPx(12.5), u"12.50px"_qs);
    EXPECT_EQ(containerPx(20), u"20px"_qs);
}

} // namespace
} // namespace quorl::testing
