/*
 * Checks the rules at two levels. The parameterised table calls a row's check function directly,
 * so neither blank skipping nor rule order plays a part in it. The catalogue test then pins the
 * names, their order and which rules see blank values, and the last two tests go through
 * validateFieldValue, which adds the skipping, the first-failure order, the unknown names and the
 * late reading of the form. An expected message of none means that the value passes.
 */
#include "form_validation/quorl_validators.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// One row of the table. A value of none stands for a field without a value, which is not the same
// as an empty text.
struct Case {
    const char* name;
    const char* rule;
    std::optional<QString> value;
    ValueList arguments;
    std::optional<QString> message;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Case; a failing row is then printed by its name.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ValidatorCheckTest : public ::testing::TestWithParam<Case> {};

// The age is held as a number on purpose: the row "match number field" compares the text "42" with
// it and expects them to be equal.
const QuorlFormValues kForm{{u"password"_qs, Value(u"secret1"_qs)}, {u"age"_qs, Value(42)}};

TEST_P(ValidatorCheckTest, GivesTheRulesMessageOrNothing)
{
    const Case& c = GetParam();
    const QuorlValidator* validator = findValidator(QString::fromLatin1(c.rule));
    // A misspelt rule name gives null, and the assertion ends the test before the next line would
    // dereference it.
    ASSERT_TRUE(validator);
    // The check runs here even for a blank value, since the skipping belongs to
    // validateFieldValue.
    EXPECT_EQ(validator->check(c.value, c.arguments, kForm), c.message);
}

// Limits appear both as numbers and as text: "11" against the text "10" is too large. A missing or
// unreadable limit fails the value with the rule's ordinary message, and so does a value that is
// no number, as "ten" for max. An invalid pattern is the exception to custom messages: the row
// passes "Mine" and still expects the text that names the pattern.
const Case kCases[] = {
    {"email plain", "email", u"ann@example.org"_qs, {}, std::nullopt},
    {"email non-ascii", "email", u"анна@пример.рф"_qs, {}, std::nullopt},
    {"email without dotted domain",
     "email",
     u"ann@example"_qs,
     {},
     u"Enter a valid email address"_qs},
    {"email with a space", "email", u"ann @example.org"_qs, {}, u"Enter a valid email address"_qs},
    {"email custom message", "email", u"nope"_qs, {Value(u"Bad mail"_qs)}, u"Bad mail"_qs},
    {"email empty custom message",
     "email",
     u"nope"_qs,
     {Value(u""_qs)},
     u"Enter a valid email address"_qs},
    {"isEmpty blank", "isEmpty", u"   "_qs, {}, u"This field is required"_qs},
    {"isEmpty none", "isEmpty", std::nullopt, {}, u"This field is required"_qs},
    {"isEmpty text", "isEmpty", u"x"_qs, {}, std::nullopt},
    {"match equal", "match", u"secret1"_qs, {Value(u"password"_qs)}, std::nullopt},
    {"match different",
     "match",
     u"secret2"_qs,
     {Value(u"password"_qs), Value(u"Differs"_qs)},
     u"Differs"_qs},
    {"match number field", "match", u"42"_qs, {Value(u"age"_qs)}, std::nullopt},
    {"match unknown field", "match", u""_qs, {Value(u"nothere"_qs)}, u"The values do not match"_qs},
    {"match no argument", "match", u"a"_qs, {}, u"The values do not match"_qs},
    {"max within", "max", u" 10 "_qs, {Value(10)}, std::nullopt},
    {"max text limit", "max", u"11"_qs, {Value(u"10"_qs)}, u"Value is too large"_qs},
    {"max not a number", "max", u"ten"_qs, {Value(10)}, u"Value is too large"_qs},
    {"max infinity", "max", u"Infinity"_qs, {Value(1e308)}, u"Value is too large"_qs},
    {"max missing limit", "max", u"1"_qs, {}, u"Value is too large"_qs},
    {"min below", "min", u"2"_qs, {Value(3), Value(u"Too few"_qs)}, u"Too few"_qs},
    {"min not a number", "min", u"abc"_qs, {Value(3)}, u"Value is too small"_qs},
    {"minLength counts code points", "minLength", u"😀😀😀"_qs, {Value(3)}, std::nullopt},
    {"minLength short", "minLength", u"ab"_qs, {Value(3)}, u"Value is too short"_qs},
    {"maxLength long", "maxLength", u"abcd"_qs, {Value(3)}, u"Value is too long"_qs},
    {"maxLength unreadable limit",
     "maxLength",
     u"a"_qs,
     {Value(u"many"_qs)},
     u"Value is too long"_qs},
    {"numeric leading point", "numeric", u".5"_qs, {}, std::nullopt},
    {"numeric sign", "numeric", u"-3"_qs, {}, std::nullopt},
    {"numeric trailing point", "numeric", u"4."_qs, {}, std::nullopt},
    {"numeric decimal comma", "numeric", u"3,5"_qs, {}, u"Enter a number"_qs},
    {"pattern matches anywhere",
     "pattern",
     u"xx AB-12"_qs,
     {Value(u"[A-Z]{2}-\\d{2}"_qs)},
     std::nullopt},
    {"pattern anchored",
     "pattern",
     u"xx AB-12"_qs,
     {Value(u"^[A-Z]{2}-\\d{2}$"_qs)},
     u"Wrong format"_qs},
    {"pattern invalid",
     "pattern",
     u"a"_qs,
     {Value(u"([a"_qs), Value(u"Mine"_qs)},
     u"Invalid pattern: ([a"_qs},
    {"pattern missing", "pattern", u"a"_qs, {}, u"Wrong format"_qs},
    {"phone long", "phone", u"+1 (555) 123-45-67"_qs, {}, std::nullopt},
    {"phone six digits", "phone", u"123-456"_qs, {}, u"Enter a valid phone number"_qs},
    {"phone letters", "phone", u"555-CALL-NOW"_qs, {}, u"Enter a valid phone number"_qs},
    {"url https upper case with path", "url", u"HTTPS://Example.COM/a/b"_qs, {}, std::nullopt},
    {"url javascript", "url", u"javascript:alert(1)"_qs, {}, u"Enter a valid link"_qs},
    {"url ftp", "url", u"ftp://example.org"_qs, {}, u"Enter a valid link"_qs},
};

// Each row becomes a test of its own, so one failing row does not keep the rest from running.
INSTANTIATE_TEST_SUITE_P(Catalogue, ValidatorCheckTest, ::testing::ValuesIn(kCases));

TEST(ValidatorCatalogueTest, OrderNamesAndBlankPolicy)
{
    EXPECT_EQ(
        validatorNames(),
        (QStringList{u"email"_qs, u"isEmpty"_qs, u"match"_qs, u"max"_qs, u"maxLength"_qs, u"min"_qs,
                     u"minLength"_qs, u"numeric"_qs, u"pattern"_qs, u"phone"_qs, u"url"_qs}));
    for (const QuorlValidator& validator : quorlValidators()) {
        // These two must see blanks: isEmpty in order to refuse them, and match because an empty
        // confirmation of a filled field has to fail.
        const bool runsOnBlank = validator.name == u"isEmpty" || validator.name == u"match";
        EXPECT_EQ(validator.blankPasses, !runsOnBlank) << validator.name.toStdString();
        // The custom message follows the rule's own arguments directly. For min, which takes one
        // argument, it is at index 1, as in the row {3, "Too few"}.
        EXPECT_EQ(validator.argumentCount, validator.messageIndex);
        EXPECT_FALSE(validator.webTest.isEmpty());
        EXPECT_FALSE(validator.description.isEmpty());
    }
    EXPECT_EQ(findValidator(u"Email"), nullptr);
}

TEST(ValidateFieldTest, RulesRunInOrderAndBlankValuesSkipOptionalRules)
{
    // Both rules refuse "x", so the message that comes back shows which of them ran first.
    const QuorlFieldValidators rules{
        {{findValidator(u"min"), {Value(3)}, {}}, {findValidator(u"numeric"), {}, {}}}, {}};
    // The third argument is an empty function, which would throw if called; these rules must give
    // their answer without the form.
    EXPECT_EQ(validateFieldValue(rules, u"  "_qs, {}), std::nullopt);
    EXPECT_EQ(validateFieldValue(rules, u"x"_qs, {}), u"Value is too small"_qs);
    EXPECT_EQ(validateFieldValue(rules, u"5"_qs, {}), std::nullopt);

    int formReads = 0;
    const auto form = [&formReads] {
        ++formReads;
        return kForm;
    };
    // With isEmpty first, a blank value fails before match is reached, so the counter must stay at
    // 0 until a non-blank value comes.
    const QuorlFieldValidators confirm{{{findValidator(u"isEmpty"), {}, {}},
                                        {findValidator(u"match"), {Value(u"password"_qs)}, {}}},
                                       {}};
    EXPECT_EQ(validateFieldValue(confirm, u""_qs, form), u"This field is required"_qs);
    EXPECT_EQ(formReads, 0) << "the form is read only when a match rule runs";
    EXPECT_EQ(validateFieldValue(confirm, u"secret1"_qs, form), std::nullopt);
    EXPECT_EQ(formReads, 1);

    // The value "x" would pass isEmpty, yet the unknown name decides the result.
    const QuorlFieldValidators unknown{{{findValidator(u"isEmpty"), {}, {}}}, {u"Email"_qs}};
    EXPECT_EQ(validateFieldValue(unknown, u"x"_qs, {}),
              u"No such validator: \"Email\". Available: email, isEmpty, match, max, maxLength, "
              "min, minLength, numeric, pattern, phone, url."_qs);
}

TEST(ValidateFieldTest, APreparedPatternMatchesAsTheUnpreparedOneWithAsciiDigitsOnly)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* value;
        std::optional<QString> message;
    };
    // The Arabic-Indic digits U+0661 to U+0663 and the accented letters show that \d and \w take
    // ASCII only, while a literal accented letter in a pattern still matches. An empty pattern
    // gives the same message as a missing one.
    const Case cases[] = {
        {u"^\\d{3}$", u"123", std::nullopt},
        {u"^\\d{3}$", u"\u0661\u0662\u0663", u"Wrong format"_qs},
        {u"^\\w+$", u"\u00e9t\u00e9", u"Wrong format"_qs},
        {u"caf\u00e9", u"un caf\u00e9", std::nullopt},
        {u"(", u"x", u"Invalid pattern: ("_qs},
        {u"", u"x", u"Wrong format"_qs},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.pattern).toStdString());
        QuorlFieldRule rule{
            findValidator(u"pattern"), {Value(QString::fromUtf16(row.pattern))}, {}};
        // The copy has to be taken before prepareFieldRule, or both sets would hold the compiled
        // expression and the comparison would prove nothing.
        const QuorlFieldValidators unprepared{{rule}, {}};
        prepareFieldRule(rule);
        // This holds for the broken pattern "(" and for the empty one too: preparing stores an
        // expression whether or not it is valid.
        ASSERT_TRUE(rule.pattern);
        const QuorlFieldValidators prepared{{rule}, {}};
        const QString value = QString::fromUtf16(row.value);
        EXPECT_EQ(validateFieldValue(prepared, value, {}), row.message);
        EXPECT_EQ(validateFieldValue(unprepared, value, {}), row.message);
    }
}

} // namespace
} // namespace quorl
