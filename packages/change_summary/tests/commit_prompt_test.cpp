/*
 * Pins down the text sent to a language model for a commit message, the cleaning of its reply, and
 * the message built by rule without a model. The prompt has a system part that depends on the
 * locale and a user part that lists the change facts. Expected texts are compared exactly in most
 * places, so a change of wording or spacing in the builder has to be repeated here.
 */
#include "change_summary/commit_prompt.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Fills only the fields a test always needs; counts, excerpt and the binary flag keep their
// defaults, which the prompt shows as a bare "path (kind, category)".
ChangeFacts fact(const QString& path, const QString& kind, const QString& category)
{
    ChangeFacts facts;
    facts.path = path;
    facts.kind = kind;
    facts.category = category;
    return facts;
}

TEST(CommitPromptTest, WritesTheSystemTextInTheLocalesLanguage)
{
    // Only the part before "-" or "_" counts, in any letter case. Russian and English are spelled
    // out, while other languages appear as their bare code, so "pt_BR" gives "pt".
    const std::vector<std::pair<QString, QString>> cases = {
        {u"ru-RU"_qs, u"Write in Russian."_qs},
        {u"EN"_qs, u"Write in English."_qs},
        {u"pt_BR"_qs, u"Write in pt."_qs},
        {u"de-AT"_qs, u"Write in de."_qs},
    };
    for (const auto& [locale, expected] : cases) {
        const CommitPrompt prompt = buildCommitPrompt({}, locale, {}, u"shop");
        EXPECT_TRUE(prompt.system.contains(expected)) << locale.toStdString();
    }
    const CommitPrompt prompt = buildCommitPrompt({}, u"en", {}, u"shop");
    EXPECT_TRUE(prompt.system.startsWith(
        u"You write commit messages for a QUORL project — a UI described in .quorl screens, "));
    EXPECT_TRUE(prompt.system.endsWith(
        u"Reply with the message alone: no quotes, no code fences, no preface."));
}

TEST(CommitPromptTest, ListsEveryFactWithItsShape)
{
    // The four facts cover the four shapes of an entry: key counts, line counts with an excerpt,
    // binary, and nothing after the brackets.
    ChangeFacts keys = fact(u"data/strings/app_en.arb"_qs, u"modified"_qs, u"translations"_qs);
    keys.keysAdded = 2;
    keys.keysRemoved = 1;
    keys.keys = {u"a"_qs, u"b"_qs, u"c"_qs};
    ChangeFacts lines = fact(u"quorl/home.quorl"_qs, u"renamed"_qs, u"screens"_qs);
    // The original path is written before the colon, ahead of the counts.
    lines.origPath = u"quorl/start.quorl"_qs;
    lines.linesAdded = 3;
    lines.linesRemoved = 1;
    lines.excerpt = u"- old\n+ new"_qs;
    ChangeFacts binary = fact(u"data/images/logo.png"_qs, u"added"_qs, u"assets"_qs);
    binary.binary = true;
    const ChangeFacts nothing = fact(u"notes.txt"_qs, u"modified"_qs, u"other"_qs);
    const CommitPrompt prompt = buildCommitPrompt({keys, lines, binary, nothing}, u"en",
                                                  u"  fix the cart\nand totals \n", u"shop");
    // The note is trimmed, and its lines and those of the excerpt are indented by four spaces,
    // which sets them apart from the entries that start with "- ". The text ends without a line
    // break.
    EXPECT_EQ(prompt.user, u"Project: shop\n"
                           u"Author's own note about this change:\n"
                           u"    fix the cart\n"
                           u"    and totals\n"
                           u"Changed files: 4\n"
                           u"- data/strings/app_en.arb (modified, translations): keys +2 ~0 -1 "
                           u"[a, b, c]\n"
                           u"- quorl/home.quorl (renamed, screens) from quorl/start.quorl: lines "
                           u"+3 -1\n"
                           u"    - old\n"
                           u"    + new\n"
                           u"- data/images/logo.png (added, assets): binary\n"
                           u"- notes.txt (modified, other)");
    // A note of nothing but white space drops its heading too.
    EXPECT_FALSE(buildCommitPrompt({}, u"en", u"  \n ", u"shop").user.contains(u"note"));
}

TEST(CommitPromptTest, CleansRepliesIntoAMessage)
{
    // 60 + 1 + 29 makes 90 characters, over the limit of 72. The cut falls inside the b's, so the
    // subject goes back to the space and keeps the 60 a's.
    const QString ninety = QString(60, u'a') + u' ' + QString(29, u'b');
    // Also 90 characters, but its only space comes after four. Going back that far would lose
    // nearly everything, so the subject is cut hard at 72.
    const QString unbroken = u"aaaa "_qs + QString(85, u'c');
    // Wrappers come off in layers: code fence, quotes, subject label, bullet or heading sign,
    // final full stop. "Subject: - Fix header." needs three of these in one pass. Runs of blank
    // lines shrink to one, and a reply with nothing left gives an empty message.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"```text\nFix header\n```"_qs, u"Fix header"_qs},
        {u"\"Fix header\""_qs, u"Fix header"_qs},
        {u"«Fix header»"_qs, u"Fix header"_qs},
        {u"\"\""_qs, u""_qs},
        {u"   \n\t\n"_qs, u""_qs},
        {u"Subject: - Fix header."_qs, u"Fix header"_qs},
        {u"ТЕМА : Исправить шапку"_qs, u"Исправить шапку"_qs},
        {u"## Fix header"_qs, u"Fix header"_qs},
        {u"\n\nFix header  \n\n\n\n- one  \n- two\n\n\n"_qs, u"Fix header\n\n- one\n- two"_qs},
        {ninety, QString(60, u'a')},
        {unbroken, unbroken.left(72)},
        {u"```\nFix\n\nbody\n```"_qs, u"Fix\n\nbody"_qs},
    };
    for (const auto& [reply, message] : cases)
        EXPECT_EQ(parseCommitReply(reply), message) << reply.toStdString();
    // A ten-megabyte reply is cleaned without trouble: one long subject.
    EXPECT_EQ(parseCommitReply(QString(10 << 20, u'x')).size(), 72);
}

TEST(CommitPromptTest, FallsBackToAMessageByRule)
{
    struct Case {
        std::vector<ChangeFacts> facts;
        const char16_t* english;
        const char16_t* russian;
    };
    // A single fact gives a verb chosen by its kind and the bare file name. Several facts give the
    // update verb with their categories, each named once in order of first appearance, then the
    // file count: two screens and one translation read "screens, translations" and 3. The hidden
    // category is worded as plain files.
    const std::vector<Case> cases = {
        {{}, u"Changes", u"Изменения"},
        {{fact(u"quorl/home.quorl"_qs, u"added"_qs, u"screens"_qs)},
         u"Add home.quorl",
         u"Добавлено: home.quorl"},
        {{fact(u"quorl/home.quorl"_qs, u"deleted"_qs, u"screens"_qs)},
         u"Remove home.quorl",
         u"Удалено: home.quorl"},
        {{fact(u"screens/home.quorl"_qs, u"renamed"_qs, u"screens"_qs)},
         u"Rename home.quorl",
         u"Переименовано: home.quorl"},
        {{fact(u"a.txt"_qs, u"modified"_qs, u"other"_qs)}, u"Update a.txt", u"Обновлено: a.txt"},
        {{fact(u"quorl/a.quorl"_qs, u"modified"_qs, u"screens"_qs),
          fact(u"quorl/b.quorl"_qs, u"modified"_qs, u"screens"_qs),
          fact(u"data/strings/app.arb"_qs, u"modified"_qs, u"translations"_qs)},
         u"Update screens, translations\n\nFiles changed: 3",
         u"Обновлены экраны, переводы\n\nФайлов изменено: 3"},
        {{fact(u"project.json"_qs, u"modified"_qs, u"project"_qs),
          fact(u"brandkit.json"_qs, u"modified"_qs, u"brandkit"_qs),
          fact(u"x"_qs, u"modified"_qs, u"hidden"_qs)},
         u"Update project settings, brand kit, files\n\nFiles changed: 3",
         u"Обновлены настройки проекта, бренд, файлы\n\nФайлов изменено: 3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fallbackCommitMessage(c.facts, u"en"), QString::fromUtf16(c.english));
        // "ru-RU" must pick the Russian wording, so the region is ignored here as well.
        EXPECT_EQ(fallbackCommitMessage(c.facts, u"ru-RU"), QString::fromUtf16(c.russian));
    }
}

} // namespace
} // namespace quorl
