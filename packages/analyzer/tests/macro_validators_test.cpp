/*
 * Checks macro calls against the declarations they refer to, and the template slot @Macros when it
 * is mistaken for a declaration. The call tests put declarations and a call into one source, run
 * the tree validator, and compare positions or message texts. The slot test works on raw text
 * instead and compares character spans.
 */
#include "analyzer/macro_call_validator.h"
#include "analyzer/macro_slot_declaration_validator.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingCodes;
using testing::findingsAt;

class MacroCallValidatorTest : public testing::AnalyzerTest {
protected:
    std::vector<Diagnostic> check(const QString& source)
    {
        return testing::runTreeValidator(MacroCallValidator(), source);
    }
};

const QString kCard = u"@Card title:\"\"\n  Text $title\n"_s;

TEST_F(MacroCallValidatorTest, ChecksNamedAndPositionalArgumentsAgainstTheDeclaration)
{
    const struct {
        const char* name;
        QString call;
        QStringList findings;
    } cases[] = {
        {"unknown name, no suggestion", u"$Card nope:1"_s, {u"macro_unknown_arg 5:8"_s}},
        {"type differs", u"$Card title:12"_s, {u"macro_arg_type 5:14"_s}},
        {"same type", u"$Card title:\"Hi\""_s, {}},
        {"positional without declaration", u"$Card \"Hi\""_s, {u"macro_positional_arg 5:2"_s}},
        {"id and if never reported", u"$Card id:a if:{true}"_s, {}},
        {"name the body reads", u"$Card2 subtitle:3"_s, {}},
    };
    for (const auto& c : cases) {
        const QString source =
            kCard + u"@Card2 title:\"\"\n  Text {subtitle}\nColumn\n  "_s + c.call + u'\n';
        EXPECT_EQ(findingsAt(check(source)), c.findings) << c.name;
    }
}

// The messages repeat the declaration with its default, so the reader can correct the call from
// the text alone. The default also supplies the expected type: title:"" makes 12 a mismatch. A
// close name such as "titel" brings a suggestion.
TEST_F(MacroCallValidatorTest, MessagesQuoteTheContract)
{
    const std::vector<Diagnostic> unknown = check(kCard + u"Column\n  $Card nope:1\n"_s);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].message,
              u"`$Card` has no parameter 'nope', so the argument is dropped and the macro renders "
              "its defaults; Available: title:\"\"."_s);
    EXPECT_EQ(unknown[0].severity, DiagnosticSeverity::warning);

    const std::vector<Diagnostic> near = check(kCard + u"Column\n  $Card titel:\"x\"\n"_s);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_TRUE(near[0].message.contains(u"did you mean 'title'?"_s))
        << near[0].message.toStdString();

    const std::vector<Diagnostic> typed = check(kCard + u"Column\n  $Card title:12\n"_s);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_TRUE(typed[0].message.contains(u"as \"\" (a string); this passes a number."_s))
        << typed[0].message.toStdString();

    const std::vector<Diagnostic> positional = check(kCard + u"Column\n  $Card \"Hi\"\n"_s);
    ASSERT_EQ(positional.size(), 1u);
    EXPECT_EQ(positional[0].message,
              u"`$Card` declares no positional parameter, so this positional argument is "
              "dropped. Pass it by name: title:\"\"."_s);
}

// Declared parameters come first with their defaults, then names the body reads without a
// declaration, which have no default to show.
TEST_F(MacroCallValidatorTest, ContractListsDefaultsAndBodyNames)
{
    const QString source =
        u"@Card title:\"\" count:0\n  Text $subtitle\nColumn\n  $Card nope:1\n"_s;
    const std::vector<Diagnostic> found = check(source);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].message.endsWith(u"Available: title:\"\" count:0 subtitle."_s))
        << found[0].message.toStdString();
}

// The finding sits on the second child, at 5:4, not on the call at 3:2. Wrapping both in a Column
// leaves the call with one child and silences it.
TEST_F(MacroCallValidatorTest, ACallTakesOneChild)
{
    const QString twoChildren = kCard + u"Column\n  $Card\n    Text \"a\"\n    Text \"b\"\n"_s;
    const std::vector<Diagnostic> found = check(twoChildren);
    EXPECT_EQ(findingsAt(found), QStringList{u"macro_call_children 5:4"_s});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].message.contains(u"With 2 the call"_s));

    const QString grouped =
        kCard + u"Column\n  $Card\n    Column\n      Text \"a\"\n      Text \"b\"\n"_s;
    EXPECT_TRUE(check(grouped).empty()) << findingsAt(check(grouped)).join(u", ").toStdString();
}

// Both calls pass an argument that would be reported for a real macro, so silence shows that
// neither an indented @Card nor a lower-case @card was taken as a declaration.
TEST_F(MacroCallValidatorTest, OnlyTopLevelUpperCaseDeclarationsAreMacros)
{
    const QString indented = u"Column\n  @Card title:\"\"\n    Text $title\n  $Card nope:1\n"_s;
    EXPECT_TRUE(findingCodes(check(indented)).isEmpty());
    const QString variable = u"@card title:\"\"\n  Text $title\nColumn\n  $card nope:1\n"_s;
    EXPECT_TRUE(findingCodes(check(variable)).isEmpty());
}

TEST(MacroSlotDeclarationValidatorTest, ReportsTheRepeatSlotWrittenAsADeclaration)
{
    const MacroSlotDeclarationValidator validator;
    // The span covers "@Macros Ball", characters 0 up to but not including 12, and leaves out the
    // parameters.
    EXPECT_EQ(testing::findingSpans(validator, u"@Macros Ball rad:1\n  Text \"o\"\n"_s),
              QStringList{u"macro_slot_as_declaration 0-12"_s});
    EXPECT_TRUE(
        testing::findingSpans(validator, u"*Repeat count:3\n  @Macros index:0\n    Text \"o\"\n"_s)
            .isEmpty());
    // No bare name follows the slot here, so it is accepted even at the top level; indentation is
    // not what decides.
    EXPECT_TRUE(testing::findingSpans(validator, u"@Macros index:0\n"_s).isEmpty());
    const std::vector<Diagnostic> found =
        testing::runTextValidator(validator, u"x\n@Macros Ball\n"_s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity, DiagnosticSeverity::error);
    EXPECT_EQ(found[0].message,
              u"`@Macros Ball` does not declare a macro — `@Macros` is the template slot of "
              "`*Repeat`/`itemBuilder`. Declare it as `@Ball …` and use it as `$Ball`."_s);
}

} // namespace
} // namespace quorl
