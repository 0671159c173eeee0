/*
 * Checks how a style that changes with a variable is reduced to something a page can update: a
 * text template with a unit, a colour, or the whole text. Slots are collected from parsed markup,
 * tried with values such as 0 and 97, and the resulting style texts are compared or searched for
 * the tried number. The trials write into the same variables the markup declares, so several tests
 * also check that the declared values return afterwards. The last test covers the text spans and
 * coercions used when several slots share one style.
 */
#include "web_render/reactive_styles.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"
#include "web_render/reactive_slots.h"
#include "web_render/style_probe.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Both helpers read `m_root`, so a test has to parse its markup before calling them. `last()` also
// needs at least one child under the root, because `back()` on an empty vector is undefined.
class ReactiveStylesTest : public WebTest {
protected:
    QuorlElementRef last() const { return m_root->childElements().back(); }
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return ElementRead::varAt(*m_root, name);
    }
};

// A null pointer in the table stands for "no value", which is not the same expectation as an empty
// string.
std::optional<QString> optionalText(const char16_t* text)
{
    return text ? std::optional<QString>(QString::fromUtf16(text)) : std::nullopt;
}

TEST_F(ReactiveStylesTest, ChangedStylesGiveTemplatesWithUnits)
{
    struct Case {
        const char16_t* before;
        const char16_t* after;
        // Null with a unit means the whole style is one number, as in "10px". Null without a unit
        // means the style is replaced as a whole text.
        const char16_t* templateText;
        const char16_t* unit;
        bool colour;
    };
    // A template keeps the parts that stayed the same: from "translate(10px, 20px) scale(2)" only
    // 10 moves to 97, so "20px" and "scale(2)" stay literal. Two separate tokens may both move if
    // they share a unit, which gives "{} {}" with px.
    const Case cases[] = {
        {u"10px", u"97px", nullptr, u"px", false},
        {u"rotate(10deg)", u"rotate(97deg)", u"rotate({})", u"deg", false},
        {u"10px 20px", u"97px 97px", u"{} {}", u"px", false},
        {u"translate(10px, 20px) scale(2)", u"translate(97px, 20px) scale(2)",
         u"translate({}, 20px) scale(2)", u"px", false},
        {u"0.5", u"97", nullptr, nullptr, false},
        {u"1px solid #ff0000", u"1px solid #00ff00", u"1px solid {}", nullptr, true},
        // Whole: units that differ, units outside the list, two numbers moving in one token.
        {u"10px 2em", u"97px 97em", nullptr, nullptr, false},
        {u"10vmin", u"97vmin", nullptr, nullptr, false},
        {u"translate(10px, 20px)", u"translate(97px, 97px)", nullptr, nullptr, false},
        {u"solid", u"dashed", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // The value passed here is the number the `after` texts were written with, so the moved
        // number can be recognised as 97.
        const MovedStyle moved =
            styleTemplate(QString::fromUtf16(c.before), QString::fromUtf16(c.after), Value(97), {});
        // The starting text is added to each message because all rows share these checks and would
        // otherwise look alike on failure.
        EXPECT_EQ(moved.templateText, optionalText(c.templateText))
            << QString::fromUtf16(c.before).toStdString();
        EXPECT_EQ(moved.unit, optionalText(c.unit)) << QString::fromUtf16(c.before).toStdString();
        EXPECT_EQ(moved.isColour, c.colour) << QString::fromUtf16(c.before).toStdString();
    }
    // A text value is never templated, but a colour change still is.
    EXPECT_EQ(styleTemplate(u"10px"_qs, u"97px"_qs, Value(u"x"_qs), {}), MovedStyle::whole());
    // The last argument lists the names that hold colours. `var(--primary)` counts as a colour
    // because "primary" is listed, while `var(--gap)` with the same list does not.
    EXPECT_TRUE(
        styleTemplate(u"var(--primary)"_qs, u"#fff"_qs, Value(u"x"_qs), {u"primary"_qs}).isColour);
    EXPECT_FALSE(looksLikeColour(u"var(--gap)"_qs, {u"primary"_qs}));
    EXPECT_FALSE(looksLikeColour(u"#ggg"_qs, {}));
}

TEST_F(ReactiveStylesTest, NewStylesAreTemplatedOnlyAroundTheOneProbeNumber)
{
    // There is no earlier text to compare with here, so the moving part has to be found by looking
    // for the probe number itself.
    MovedStyle moved = templateFromProbe(u"97px"_qs, Value(97));
    EXPECT_EQ(moved.templateText, std::nullopt);
    EXPECT_EQ(moved.unit, u"px"_qs);
    moved = templateFromProbe(u"blur(97px)"_qs, Value(97));
    EXPECT_EQ(moved.templateText, u"blur({})"_qs);
    // Two 97s leave it open which one follows the value, so the style stays whole. `styleTemplate`
    // accepts the same text above because its earlier text shows that both moved.
    EXPECT_EQ(templateFromProbe(u"97px 97px"_qs, Value(97)), MovedStyle::whole());
    EXPECT_EQ(templateFromProbe(u"97vmin"_qs, Value(97)), MovedStyle::whole());
    // The probe number does not occur in "12px", so there is nothing to put a placeholder on.
    EXPECT_EQ(templateFromProbe(u"12px"_qs, Value(97)), MovedStyle::whole());
}

TEST_F(ReactiveStylesTest, WidthsTriedAcrossAContainerFollowTheBreakpoints)
{
    EXPECT_EQ(widestBand({}), 1280);
    EXPECT_EQ(widestBand({{u"compact"_qs, 0}, {u"wide"_qs, 1024}}), 2688);
    parse(u"@w:0\nSizedBox width:{w}"_qs);
    std::vector<ReactiveSlot> slots;
    collectReactiveSlots(*last(), slots);
    // Fatal on mismatch, because `slots[0]` is read below.
    ASSERT_EQ(slots.size(), 1u);
    StyleProbeContext context;
    // The slot counts as width-driven only because its variable is listed here; the last check
    // empties the list and gets no values.
    context.containerWidthVars = {variable(u"w"_qs)};
    context.widestBand = widestBand({});
    // The slot is the bare width, so its values are the tried widths themselves: 1 and twice the
    // widest band, 2 * 1280 = 2560. With the 1024 breakpoint the upper one is 2 * 2688 = 5376.
    EXPECT_EQ(valuesAcrossWidths(slots[0], context),
              (std::vector<Value>{Value(1.0), Value(2560.0)}));
    context.widestBand = widestBand({{u"compact"_qs, 0}, {u"wide"_qs, 1024}});
    EXPECT_EQ(valuesAcrossWidths(slots[0], context),
              (std::vector<Value>{Value(1.0), Value(5376.0)}));
    // The width is back.
    EXPECT_EQ(variable(u"w"_qs)->value(), Value(0));
    // A slot that reads anything besides the widths has no values across widths.
    context.containerWidthVars = {};
    EXPECT_TRUE(valuesAcrossWidths(slots[0], context).empty());
}

TEST_F(ReactiveStylesTest, SlotsAreFoundInParameterOrderWithNestedObjectsInPlace)
{
    // `$a` passes the variable itself and braces pass an expression. `fixed:{1 + 1}` reads no
    // variable, so it must not appear among the slots.
    parse(u"@a:1\n@b:2\n@c:true\n@s:'t'\n"
          u"Container width:$a height:{b * 2} color:{c ? 1 : 2} fixed:{1 + 1}\n"
          u"  #padding all {a}\n"
          u"State $a $b {s}"_qs);
    // The Container is the last element but one, since State follows it.
    const std::vector<QuorlElementRef> top = m_root->childElements();
    std::vector<ReactiveSlot> slots;
    collectReactiveSlots(*top[top.size() - 2], slots);
    QStringList keys;
    for (const ReactiveSlot& slot : slots)
        keys.append(slot.key + (slot.variable ? u"=var"_qs : u"=expr"_qs));
    // The padding object's slot stands where the object does, among the named parameters.
    EXPECT_EQ(keys.join(u','), u"width=var,height=expr,color=expr,=expr"_qs);

    // An element named State gives only expression slots.
    slots.clear();
    collectReactiveSlots(*top.back(), slots);
    ASSERT_EQ(slots.size(), 1u);
    // The index counts every parameter of the element, not just the slots: `{s}` is third after
    // `$a` and `$b`, hence 2.
    EXPECT_EQ(slots[0].index, 2);
    EXPECT_TRUE(slots[0].expression);
}

TEST_F(ReactiveStylesTest, PerturbedValuesTryEachVariableThenCombinations)
{
    parse(u"@n:5\n@m:3\n@k:1\n@t:'a'\n@rows:[1, 2]\n"
          u"SizedBox a:{n * 2} b:{n + m} c:{n + m + k} d:{n + 7 + 9} e:{rows[0] * 0} f:{t}"_qs);
    std::vector<ReactiveSlot> slots;
    collectReactiveSlots(*last(), slots);
    ASSERT_EQ(slots.size(), 6u);
    // One number variable without literals other than its factor: 0 * 2 and 97 * 2, then the
    // literal 2 itself.
    EXPECT_EQ(slots[0].perturbedValues(), (std::vector<Value>{Value(0), Value(194), Value(4)}));
    // The present value is 5 + 3 = 8. Trying it again could not show a change.
    const std::vector<Value> pair = slots[1].perturbedValues();
    EXPECT_FALSE(pair.empty());
    EXPECT_EQ(std::count(pair.begin(), pair.end(), Value(8)), 0) << "the present value is left out";
    // Three variables: no pairs, but all-0, all-97 and the one-hot assignments.
    const std::vector<Value> triple = slots[2].perturbedValues();
    // With samples 0 and 97, 291 is all three variables at 97, and 194 is two at 97 with the third
    // at 0.
    EXPECT_NE(std::find(triple.begin(), triple.end(), Value(291)), triple.end());
    EXPECT_NE(std::find(triple.begin(), triple.end(), Value(194)), triple.end());
    // An expression whose probes all equal its present value (0) but that indexes a list: the
    // null-value samples but 0.
    const std::vector<Value> subscripted = slots[4].perturbedValues();
    EXPECT_EQ(subscripted.size(), 6u);
    EXPECT_EQ(std::count(subscripted.begin(), subscripted.end(), Value(0)), 0);
    // A text variable's samples.
    EXPECT_EQ(slots[5].perturbedValues(), (std::vector<Value>{Value(QString()), Value(u"x"_qs)}));
    // Every variable has its own value again.
    EXPECT_EQ(variable(u"n"_qs)->value(), Value(5));
    EXPECT_EQ(variable(u"m"_qs)->value(), Value(3));

    // The pool of one variable: its samples, then the literals, at most 8 numbers.
    EXPECT_EQ(comboPool(variable(u"n"_qs), {Value(1), Value(2), Value(3), Value(4), Value(5),
                                            Value(6), Value(7), Value(8), Value(9)}),
              (std::vector<Value>{Value(0), Value(97), Value(1), Value(2), Value(3), Value(4),
                                  Value(5), Value(6)}));
    // Only numbers enter the pool, so the text literal and the text samples of `t` are dropped and
    // 4 is left.
    EXPECT_EQ(comboPool(variable(u"t"_qs), {Value(u"a"_qs), Value(4)}),
              (std::vector<Value>{Value(4)}));
}

TEST_F(ReactiveStylesTest, TheRestoreGuardPutsEveryValueBackWhenAProbeThrows)
{
    parse(u"@n:5\n@m:3\nSizedBox width:{n}"_qs);
    try {
        // Declared inside the `try`, so stack unwinding destroys the guard before the handler runs
        // and the values are back by the checks below.
        VariableRestore restore;
        restore.set(variable(u"n"_qs), Value(1));
        restore.set(variable(u"m"_qs), Value(2));
        // `n` is set a second time on purpose: the guard must give back the first saved value, 5,
        // and not the 1 it wrote itself.
        restore.set(variable(u"n"_qs), Value(9));
        throw std::runtime_error("probe failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(variable(u"n"_qs)->value(), Value(5));
    EXPECT_EQ(variable(u"m"_qs)->value(), Value(3));
}

TEST_F(ReactiveStylesTest, SpansOfSplitBindingsAreNamedBySlotProperties)
{
    // Spans are half-open. "translate(" is 10 characters long, so "10px" fills positions 10 to 13
    // and the end is 14.
    EXPECT_EQ(placeholderSpan(u"translate(10px, 20px)"_qs, u"translate({}, 20px)"_qs),
              std::make_pair(qsizetype(10), qsizetype(14)));
    // Two placeholders give no single span, and in the next check the literal text around the
    // placeholder does not match the style.
    EXPECT_EQ(placeholderSpan(u"translate(10px, 20px)"_qs, u"{} {}"_qs), std::nullopt);
    EXPECT_EQ(placeholderSpan(u"rotate(1deg)"_qs, u"scale({})"_qs), std::nullopt);
    // The spans come in unsorted. {12, 18} overlaps both others and is left out, and each replaced
    // text becomes the fallback of its `var()`.
    EXPECT_EQ(nameSpans(u"translate(10px, 20px)"_qs,
                        {{{16, 20}, u"--s1"_qs}, {{10, 14}, u"--s0"_qs}, {{12, 18}, u"--s2"_qs}}),
              u"translate(var(--s0, 10px), var(--s1, 20px))"_qs);
    EXPECT_EQ(styleCoercion(u"background"_qs, MovedStyle::whole()), u"color"_qs);
    // A unit found in the moved style decides the coercion; without one the property name does, so
    // width gives px and opacity gives nothing.
    EXPECT_EQ(styleCoercion(u"transform"_qs, MovedStyle{false, u"rotate({})"_qs, u"deg"_qs}),
              u"deg"_qs);
    EXPECT_EQ(styleCoercion(u"width"_qs, MovedStyle::whole()), u"px"_qs);
    EXPECT_EQ(styleCoercion(u"opacity"_qs, MovedStyle::whole()), std::nullopt);
}

} // namespace
} // namespace quorl::testing
