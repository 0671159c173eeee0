#include "git/gitignore_entries.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QString kEntriesLf =
    u".quorl/\n.claude/skills/quorl-*/\n.claude/rules/quorl-*.md\n.claude/agents/quorl-*.md\n"
    u".mcp.json\n"_qs;

TEST(GitignoreEntries, CompletesTextsInTheirOwnLineBreak)
{
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    const QString entriesCrlf = QString(kEntriesLf).replace(u"\n"_qs, u"\r\n"_qs);
    const std::vector<Case> cases = {
        {"no file", std::nullopt, kEntriesLf},
        {"empty file", u""_qs, kEntriesLf},
        {"lines without a final break", u"a\nb"_qs, u"a\nb\n"_qs + kEntriesLf},
        {"CRLF anywhere makes CRLF", u"a\r\nb"_qs, u"a\r\nb\r\n"_qs + entriesCrlf},
        {"older skills line replaced", u"build/\r\n  .claude/skills/  \r\n.quorl/\r\n"_qs,
         u"build/\r\n.claude/skills/quorl-*/\r\n.quorl/\r\n.claude/rules/quorl-*.md\r\n"
         u".claude/agents/quorl-*.md\r\n.mcp.json\r\n"_qs},
        {"complete in any order and spacing",
         u" .mcp.json\n.claude/agents/quorl-*.md \n.claude/rules/quorl-*.md\n"
         u"\t.claude/skills/quorl-*/\n.quorl/\n"_qs,
         std::nullopt},
        {"one missing",
         u"node_modules/\n.quorl/\n.claude/skills/quorl-*/\n.claude/rules/quorl-*.md\n"
         u".claude/agents/quorl-*.md\n"_qs,
         u"node_modules/\n.quorl/\n.claude/skills/quorl-*/\n.claude/rules/quorl-*.md\n"
         u".claude/agents/quorl-*.md\n.mcp.json\n"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ensureGitignoreEntries(c.text), c.expected) << c.name;
}

TEST(GitignoreEntries, ACompletedTextNeedsNothingMore)
{
    const std::optional<QString> once = ensureGitignoreEntries(u"dist\r\n.claude/skills/"_qs);
    ASSERT_TRUE(once);
    EXPECT_EQ(ensureGitignoreEntries(*once), std::nullopt);
}

} // namespace
} // namespace quorl
