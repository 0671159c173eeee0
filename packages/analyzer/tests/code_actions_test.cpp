/*
 * Checks the suggestions offered for a diagnostic, which are worked out from its code and the
 * quoted names in its message. The diagnostics are built by hand, so the wording of the messages
 * is part of what is tested: moving or dropping a quoted name changes the result. The last tests
 * cover the JSON form of an action and the helper that picks quoted texts out of a message.
 */
#include "analyzer/actions/code_action_provider.h"
#include "analyzer_test_support.h"
#include "base/value.h"
#include "language_test_support.h"
#include "vocabulary/builder_registry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

class CodeActionsTest : public AnalyzerTest {
protected:
    // Code and message are the sole inputs that vary; titles keep the provider's order, so
    // comparisons check ranking too.
    QStringList titles(const QString& code, const QString& message) const
    {
        const Diagnostic diagnostic{DiagnosticSeverity::error, {}, message, code, std::nullopt};
        QStringList result;
        for (const CodeAction& action : m_provider.getActions(diagnostic))
            result.append(action.title);
        return result;
    }

    CodeActionProvider m_provider{languageVocabulary()};
};

TEST_F(CodeActionsTest, SuggestsNearNamesPerCode)
{
    // Nearest comes first: colr is 1 edit from color and 2 from bold, and centr is 1 from center
    // and 3 from end, while start at 5 is left out. A parameter needs its element's name as the
    // second quoted text, and that element must be registered, or there is nothing to choose from.
    const struct {
        const char* what;
        QString code;
        QString message;
        QStringList titles;
    } cases[] = {
        {"element, near builder names in registry order",
         u"unknown_element"_s,
         u"Unknown element 'Tex' — no close match; Fix comments out its subtree."_s,
         {u"Did you mean 'Text'?"_s}},
        {"element without a quoted name", u"unknown_element"_s, u"Unknown element"_s, {}},
        {"named parameters of the element only",
         u"unknown_param"_s,
         u"Unknown parameter 'colr' on element 'Text' — did you mean 'color'? Fix renames it."_s,
         {u"Did you mean 'color'?"_s, u"Did you mean 'bold'?"_s}},
        {"parameter of an unregistered element",
         u"unknown_param"_s,
         u"Unknown parameter 'colr' on element 'Nope'"_s,
         {}},
        {"parameter without its element", u"unknown_param"_s, u"Unknown parameter 'colr'"_s, {}},
        {"value among the allowed list",
         u"invalid_param_value"_s,
         u"Invalid value 'centr' for 'mainAxisAlignment'. Allowed: start, center, end"_s,
         {u"Did you mean 'center'?"_s, u"Did you mean 'end'?"_s}},
        {"variant tag",
         u"invalid_variant_value"_s,
         u"Unknown variant tag 'fad'. Allowed: ellipsis, fade"_s,
         {u"Did you mean 'fade'?"_s}},
        {"value without an allowed list", u"invalid_param_value"_s, u"Invalid value 'x'"_s, {}},
        {"an exact name comes first",
         u"unknown_element"_s,
         u"Unknown element 'Text'"_s,
         {u"Did you mean 'Text'?"_s}},
        {"other codes have none", u"unknown_function"_s, u"Unknown function 'lenght'."_s, {}},
        {"pattern characters in names", u"unknown_element"_s, u"Unknown element 'a.b*('"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(c.code, c.message), c.titles) << c.what;
}

TEST_F(CodeActionsTest, ActionsSerialiseWithAnEmptyEditList)
{
    // An action without edits still writes the edits key, as an empty array.
    const CodeAction action{u"Did you mean 'Text'?"_s, {}};
    EXPECT_EQ(compactJson(action.toJson()), uR"({"title":"Did you mean 'Text'?","edits":[]})"_s);
}

TEST(QuotedTextTest, CountsSingleQuotedTextsFromZero)
{
    // The empty pair of quotes counts as text 0 and gives an empty string, which differs from the
    // nullopt returned for an index that is negative or past the last pair.
    const QString message = u"a '' b 'x' c 'y z'"_s;
    EXPECT_EQ(quotedText(message, 0), QString());
    EXPECT_EQ(quotedText(message, 1), u"x"_s);
    EXPECT_EQ(quotedText(message, 2), u"y z"_s);
    EXPECT_EQ(quotedText(message, 3), std::nullopt);
    EXPECT_EQ(quotedText(message, -1), std::nullopt);
    EXPECT_EQ(quotedText(u"no quotes"_s, 0), std::nullopt);
}

} // namespace
} // namespace quorl::testing
