/*
 * Checks the Markdown helpers by exact text: the three result builders are compared as whole JSON
 * strings, and the smaller formatting pieces run through one table of got and expected values.
 */
#include "mcp_tools/md.h"

#include "mcp_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::jsonText;

TEST(MdTest, ResultsAlwaysCarryTheErrorFlag)
{
    EXPECT_EQ(jsonText(mdResult(u"hi"_qs)),
              u"{\"content\":[{\"type\":\"text\",\"text\":\"hi\"}],\"isError\":false}");
    EXPECT_EQ(jsonText(mdErrorResult(u"bad"_qs)),
              u"{\"content\":[{\"type\":\"text\",\"text\":\"**Error:** bad\"}],\"isError\":true}");
    // The image bytes travel as base64: the three bytes of "PNG" become the four characters
    // "UE5H".
    EXPECT_EQ(jsonText(mdImageResult(QByteArray("PNG"))),
              u"{\"content\":[{\"type\":\"image\",\"data\":\"UE5H\",\"mimeType\":\"image/"
              u"png\"}],\"isError\":false}");
}

TEST(MdTest, TextPieces)
{
    // Edge cases held here: blank sections drop out while kept ones are not trimmed, a table
    // without rows is an empty string, a short row is not padded, and in a cell a pipe is escaped
    // and a line break becomes a space.
    const struct {
        QString got;
        QString expected;
    } cases[] = {
        {mdCodeSpan(u"a`b"_qs), u"`a`b`"_qs},
        {mdLoc(std::nullopt, u"3"_qs, u"7"_qs), u"3:7"_qs},
        {mdLoc(u"a.quorl"_qs, u"3"_qs, u"7"_qs), u"a.quorl:3:7"_qs},
        {mdCode(u"x"_qs), u"```quorl\nx\n```"_qs},
        {mdCode(u"{}"_qs, u"json"_qs), u"```json\n{}\n```"_qs},
        {mdUsage(u"t"_qs, {u"a"_qs, u"b"_qs}), u"**Usage:** `t` — `a` | `b`"_qs},
        {mdSections({u"x"_qs, u"   "_qs, QString(), u"y"_qs}), u"x\n\ny"_qs},
        {mdSections({u" x "_qs}), u" x "_qs},
        {mdBullets({u"a"_qs, u"b"_qs}), u"- a\n- b"_qs},
        {mdH(u"T"_qs), u"## T"_qs},
        {mdH(u"T"_qs, 3), u"### T"_qs},
        {mdTable({u"a"_qs}, {}), QString()},
        {mdTable({u"a"_qs, u"b"_qs}, {{u"x|y"_qs, u"1\n2"_qs}, {u"z"_qs}}),
         u"| a | b |\n| --- | --- |\n| x\\|y | 1 2 |\n| z |"_qs},
        {mdTable({u"a"_qs}, {{u"ends "_qs}}), u"| a |\n| --- |\n| ends  |"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

} // namespace
} // namespace quorl
