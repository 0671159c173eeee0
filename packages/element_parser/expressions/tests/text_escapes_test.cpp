/*
 * Checks quorlUnescapeValue against pairs of escaped and expected text, including inputs that must
 * come back unchanged, such as an unknown escape or a backslash at the end.
 */
#include "element_parser/expressions/text_escapes.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorl {
namespace {

TEST(UnescapeTest, ResolvesQuoteBackslashAndNewlineEscapesOnly)
{
    // In the last pair the two backslashes are used up together, so the n stays a letter.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"plain", u"plain"}, {u"a\\\"b", u"a\"b"}, {u"a\\'b", u"a'b"},   {u"a\\\\b", u"a\\b"},
        {u"a\\nb", u"a\nb"},  {u"a\\tb", u"a\\tb"}, {u"end\\", u"end\\"}, {u"\\\\n", u"\\n"},
    };
    for (const auto& [escaped, expected] : cases) {
        EXPECT_EQ(quorlUnescapeValue(QString::fromUtf16(escaped)), QString::fromUtf16(expected))
            << QString::fromUtf16(escaped).toStdString();
    }
}

} // namespace
} // namespace quorl
