#include "analyzer/flat_interpolation_validator.h"
#include "analyzer/null_as_string_validator.h"
#include "analyzer/redundant_braces_validator.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

TEST(RedundantBracesValidatorTest, HintsBareVariableReadsOnly)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"bare name", u"Text {name}"_s, {u"redundant_braces 5-11"_s}},
        {"dotted path after a colon", u"Text value:{a.b}\n"_s, {u"redundant_braces 11-16"_s}},
        {"subscript", u"Text {a[0]}"_s, {}},
        {"arithmetic", u"Text {n + 1}"_s, {}},
        {"true", u"State @on:{true}"_s, {}},
        {"null", u"State @v:{null}"_s, {}},
        {"blanks inside", u"Text { name }"_s, {}},
        {"dollar before the brace", u"Text ${name}"_s, {}},
        {"full stop after the brace", u"Text {name}."_s, {}},
        {"inside a string", u"Text \"{name}\""_s, {}},
        {"after a comment", u"// Text {name}\nText {b}"_s, {u"redundant_braces 20-23"_s}},
        {"unclosed brace ends the scan", u"Text {a\nText {b}"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(RedundantBracesValidator(), c.source), c.findings)
            << c.name;
}

TEST(FlatInterpolationValidatorTest, ReportsHolesInPlainStrings)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"placeholder in a plain string",
         u"Text \"Итого: ${n}\""_s,
         {u"flat_interpolation 5-18"_s}},
        {"brace hole in a plain string", u"Text \"Итого: {n}\""_s, {u"flat_interpolation 5-17"_s}},
        {"plain string inside braces",
         u"Text {\"Сумма: ${sum(v)}\"}"_s,
         {u"flat_interpolation 6-24"_s}},
        {"template string", u"Text $\"Сумма: ${sum(v)}\""_s, {}},
        {"no Latin name", u"Text \"Нажмите {ОК}\""_s, {}},
        {"empty braces", u"Text \"{}\""_s, {}},
        {"commented out", u"// Text \"Итого: ${n}\""_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(FlatInterpolationValidator(), c.source), c.findings)
            << c.name;
}

TEST(NullAsStringValidatorTest, ReportsComparisonsWithTheTextNull)
{
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"double quotes", u"Text {v == \"null\" ? \"a\" : \"b\"}"_s, {u"null_as_string 8-17"_s}},
        {"single quotes", u"Text {v != 'null' ? \"a\" : \"b\"}"_s, {u"null_as_string 8-17"_s}},
        {"null literal", u"Text {v == null ? \"a\" : \"b\"}"_s, {}},
        {"plain text", u"Text \"null\""_s, {}},
        {"longer text", u"Text {v == \"nullable\" ? \"a\" : \"b\"}"_s, {}},
        {"continuation line", u"Text {a +\n  v == \"null\"}"_s, {}},
        {"quoted null first", u"Text {\"null\" == v}"_s, {u"null_as_string 6-15"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(NullAsStringValidator(), c.source), c.findings) << c.name;
}

} // namespace
} // namespace quorl
