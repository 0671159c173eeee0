/*
 * Checks three separate helpers: the choice of a language from the browser's language header, the
 * collection of validator names from a node tree, and the values that stand for web namespaces and
 * the fade function. The language cases run from a table; the other tests build their input step
 * by step and change it between checks.
 */
#include "element_parser/expressions/expression_context.h"
#include "web_render/negotiate_language.h"
#include "web_render/web_namespaces.h"
#include "web_render/web_node.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// A missing header differs from one that fits nothing, hence the optional. wildcard is the
// language that * stands for, and expected is nullopt when no language may be chosen.
struct NegotiationCase {
    const char* name;
    std::optional<QString> header;
    QStringList supported;
    std::optional<QString> wildcard;
    std::optional<QString> expected;
};

TEST(NegotiateLanguageTest, Cases)
{
    const QStringList enRu = {u"en"_qs, u"ru"_qs};
    // A range without q, or with an unreadable one, weighs 1, so ru;q=abc beats en;q=0.5. q=0
    // rules a language out even against *, and en;q=0 covers en-GB too. A match returns the
    // supported spelling: PT_br gives pt-BR. The wildcard language must itself be supported, so fr
    // gives nothing.
    const NegotiationCase cases[] = {
        {"noHeader", std::nullopt, enRu, u"en"_qs, std::nullopt},
        {"exact", u"ru"_qs, enRu, std::nullopt, u"ru"_qs},
        {"byQuality", u"en;q=0.5, ru;q=0.9"_qs, enRu, std::nullopt, u"ru"_qs},
        {"byOrderOnEqualQuality", u"ru, en"_qs, enRu, std::nullopt, u"ru"_qs},
        {"primarySubtag", u"ru-RU"_qs, enRu, std::nullopt, u"ru"_qs},
        {"sameLanguageRegion", u"pt"_qs, {u"en"_qs, u"pt-BR"_qs}, std::nullopt, u"pt-BR"_qs},
        {"caseAndUnderscore", u"PT_br"_qs, {u"pt-BR"_qs}, std::nullopt, u"pt-BR"_qs},
        {"excludedByZero", u"ru;q=0, *"_qs, enRu, u"ru"_qs, std::nullopt},
        {"wildcard", u"de, *;q=0.1"_qs, enRu, u"en"_qs, u"en"_qs},
        {"wildcardUnsupported", u"*"_qs, enRu, u"fr"_qs, std::nullopt},
        {"zeroExcludesLanguage", u"en;q=0, en-GB"_qs, {u"en-GB"_qs}, std::nullopt, std::nullopt},
        {"malformedQualityIsDefault", u"ru;q=abc, en;q=0.5"_qs, enRu, std::nullopt, u"ru"_qs},
        {"nothingFits", u"de, fr"_qs, enRu, std::nullopt, std::nullopt},
    };
    for (const NegotiationCase& testCase : cases) {
        EXPECT_EQ(negotiateLanguage(testCase.header, testCase.supported, testCase.wildcard),
                  testCase.expected)
            << testCase.name;
    }
}

TEST(ValidatorNamesTest, RulesOfTheNodeTree)
{
    WebNodeArena nodes;
    WebNode* form = nodes.make(u"form"_qs);
    EXPECT_EQ(validatorNamesIn(*form).value(), QStringList());
    WebNode* first = nodes.make(u"input"_qs);
    // The attribute is a JSON list of rules, each a list with the validator's name first and its
    // arguments after it. A name used by several inputs is reported once.
    first->attributes.set(u"data-quorl-rules"_qs, u"[[\"email\"], [\"minLength\", 3]]"_qs);
    WebNode* second = nodes.make(u"input"_qs);
    second->attributes.set(u"data-quorl-rules"_qs, u"[[\"email\", \"Bad mail\"], [\"url\"]]"_qs);
    form->children = {first, second};
    EXPECT_EQ(validatorNamesIn(*form).value(),
              (QStringList{u"email"_qs, u"minLength"_qs, u"url"_qs}));
    // An object in place of the list fails the whole call, though the first input is still well
    // formed.
    second->attributes.set(u"data-quorl-rules"_qs, u"{\"email\": 1}"_qs);
    EXPECT_FALSE(validatorNamesIn(*form).has_value());
}

class WebNamespacesTest : public WebTest {};

TEST_F(WebNamespacesTest, StubsAndTheWebFade)
{
    // A stub maps a member to its dotted name. An unknown member gives a null value, an unknown
    // namespace an empty map.
    const MapRef records = webNamespaceStub(u"records"_qs);
    EXPECT_EQ(records->value(Value(u"add")), Value(u"records.add"));
    EXPECT_EQ(records->value(Value(u"nope")), Value());
    EXPECT_TRUE(webNamespaceStub(u"nothing"_qs)->empty());
    const auto resolver = makeWebAmbientResolver(nullptr, nullptr);
    EXPECT_EQ(resolver(u"input"_qs), Value());
    EXPECT_EQ(resolver(u"navigator"_qs).toMap()->value(Value(u"show")), Value(u"navigator.show"));

    const auto markupFade = QuorlExpressionContext::getFunction(u"fade"_qs);
    ASSERT_NE(markupFade, nullptr);
    const WebFadeFunction fade(markupFade);
    ValueMap args;
    // var() gets its value in the browser, so the mixing is left to CSS. The leading space is
    // trimmed, and 0.125 is 12.5 percent, rounded to 13.
    args.insert(Value(0), Value(u" var(--accent)"));
    args.insert(Value(1), Value(0.125));
    EXPECT_EQ(fade.call(args).value(),
              Value(u"color-mix(in srgb, var(--accent) 13%, transparent)"));
    // An amount that is not a number counts as 100 percent.
    args.insert(Value(1), Value(u"half"));
    EXPECT_EQ(fade.call(args).value(),
              Value(u"color-mix(in srgb, var(--accent) 100%, transparent)"));
    // A literal color can be computed at once, so the result equals that of the wrapped markup
    // function.
    ValueMap plain;
    plain.insert(Value(0), Value(u"#ff0000"));
    plain.insert(Value(1), Value(0.5));
    EXPECT_EQ(fade.call(plain).value(), markupFade->call(plain).value());
}

} // namespace
} // namespace quorl::testing
