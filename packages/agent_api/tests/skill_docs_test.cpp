/*
 * Follows skill guides from file to answer: splitting off the front matter, loading a project's
 * skill folder, finding a reference by name and rendering what a `load_skill` call returns. The
 * loader tests use real files and links in a temporary project, while the later ones build skills
 * in memory. Rendering shares a `served` set between calls, which makes a repeated request come
 * back as a short reminder, so in those tests the order of calls and the choice of set are part of
 * what is checked.
 */
#include "agent_api/skill_docs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorl {
namespace {

// Creates the missing parent folders, so tests can name nested paths directly. It takes bytes and
// not text, which lets a test write content that is not valid UTF-8.
void writeSkillFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Builds a skill as the loader would deliver it, with `refs` and `referenceTexts` describing the
// same files in the same order.
SkillDoc skillWith(const QString& name, std::vector<std::pair<QString, QString>> references,
                   const QString& body = u"Guide body."_qs)
{
    SkillDoc doc;
    doc.name = name;
    doc.body = body;
    for (const auto& [path, text] : references)
        doc.refs.push_back(SkillRef{path, text.size()});
    // Moved only after the loop above has read the paths and sizes; the vector must not be used
    // after this.
    doc.referenceTexts = std::move(references);
    return doc;
}

// ---- Front matter

TEST(SkillFrontmatterTest, ReadsTheDescriptionInEachOfItsForms)
{
    struct Case {
        const char* name;
        QString text;
        QString description;
        QString body;
    };
    // Both block styles are joined into one line, so "a", a blank line and "b" give "a b". Quotes
    // come off only as a matching pair. The description must start its line, and without a closing
    // marker the whole text counts as body.
    const std::vector<Case> cases = {
        {"no front matter", u"# Guide\n\nText.\n"_qs, QString(), u"# Guide\n\nText."_qs},
        {"plain", u"---\nname: x\ndescription: Layout rules\n---\nBody\n"_qs, u"Layout rules"_qs,
         u"Body"_qs},
        {"folded block ends at an unindented key",
         u"---\ndescription: >-\n  first line\n  second line\nname: x\n---\nBody"_qs,
         u"first line second line"_qs, u"Body"_qs},
        {"literal block is folded too", u"---\ndescription: |\n  a\n\n  b\n---\nBody"_qs,
         u"a b"_qs, u"Body"_qs},
        {"single quotes are removed", u"---\ndescription: 'quoted'\n---\nB"_qs, u"quoted"_qs,
         u"B"_qs},
        {"one quote character is kept", u"---\ndescription: '\n---\nB"_qs, u"'"_qs, u"B"_qs},
        {"mismatched quotes are kept", u"---\ndescription: \"mixed'\n---\nB"_qs, u"\"mixed'"_qs,
         u"B"_qs},
        {"Windows line ends", u"---\r\ndescription: crlf\r\n---\r\nBody\r\n"_qs, u"crlf"_qs,
         u"Body"_qs},
        {"no closing marker", u"---\ndescription: open\nBody"_qs, QString(),
         u"---\ndescription: open\nBody"_qs},
        {"empty block", u"---\n---\nBody"_qs, QString(), u"Body"_qs},
        {"closing line is the last one", u"---\ndescription: d\n---"_qs, u"d"_qs, QString()},
        {"key not at the line start", u"---\n  description: no\n---\nB"_qs, QString(), u"B"_qs},
    };
    for (const Case& c : cases) {
        const SkillFrontmatter front = parseSkillFrontmatter(c.text);
        EXPECT_EQ(front.description, c.description) << c.name;
        EXPECT_EQ(front.body, c.body) << c.name;
    }
}

// ---- Loading

class SkillsLoaderTest : public ::testing::Test {
protected:
    QString skills() const { return m_project.path() + u"/.claude/skills"_qs; }
    QTemporaryDir m_project;
};

// Files are written out of order to show that the result is sorted by path: quorl-format comes
// before quorl-screen, and the nested `deep` reference before `syntax.md`. The .txt file is
// ignored, and so is a folder that has no SKILL.md.
TEST_F(SkillsLoaderTest, LoadsSkillsAndNestedReferencesInPathOrder)
{
    writeSkillFile(skills() + u"/quorl-screen/SKILL.md"_qs,
              "---\ndescription: Screens\n---\nHow screens are built.\n");
    writeSkillFile(skills() + u"/quorl-format/SKILL.md"_qs, "Just a body.");
    writeSkillFile(skills() + u"/quorl-format/references/syntax.md"_qs, "Syntax.");
    writeSkillFile(skills() + u"/quorl-format/references/deep/examples.quorl"_qs, "Text \"hi\"");
    writeSkillFile(skills() + u"/quorl-format/references/notes.txt"_qs, "not a reference");
    writeSkillFile(skills() + u"/no-guide/references/a.md"_qs, "skipped: no SKILL.md");

    const std::vector<SkillDoc> loaded = defaultSkillsLoader(m_project.path());
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].name, u"quorl-format");
    EXPECT_EQ(loaded[0].description, QString());
    EXPECT_EQ(loaded[0].body, u"Just a body.");
    ASSERT_EQ(loaded[0].refs.size(), 2u);
    EXPECT_EQ(loaded[0].refs[0].path, u"references/deep/examples.quorl");
    // `Text "hi"` has nine characters, quotes included.
    EXPECT_EQ(loaded[0].refs[0].size, 9);
    EXPECT_EQ(loaded[0].refs[1].path, u"references/syntax.md");
    EXPECT_EQ(loaded[1].name, u"quorl-screen");
    EXPECT_EQ(loaded[1].description, u"Screens");
}

// No project, an empty path and a project without the folder are ordinary cases and give an empty
// list.
TEST_F(SkillsLoaderTest, NoFolderGivesNoSkills)
{
    EXPECT_TRUE(defaultSkillsLoader(std::nullopt).empty());
    EXPECT_TRUE(defaultSkillsLoader(QString()).empty());
    EXPECT_TRUE(defaultSkillsLoader(m_project.path()).empty());
}

TEST_F(SkillsLoaderTest, OneUnreadableReferenceGivesNoSkillsAtAll)
{
    writeSkillFile(skills() + u"/good/SKILL.md"_qs, "Good.");
    writeSkillFile(skills() + u"/bad/SKILL.md"_qs, "Bad.");
    // The byte E9 begins a longer UTF-8 sequence that never follows, so the file cannot be
    // decoded. Loading is all or nothing here: the intact skill `good` is lost too.
    writeSkillFile(skills() + u"/bad/references/latin1.md"_qs, "caf\xe9");
    EXPECT_TRUE(defaultSkillsLoader(m_project.path()).empty());
}

TEST_F(SkillsLoaderTest, AReferenceLinkLeadingOutOfTheSkillIsSkipped)
{
    QTemporaryDir outside;
    writeSkillFile(outside.path() + u"/secret.md"_qs, "outside the project");
    writeSkillFile(skills() + u"/s/SKILL.md"_qs, "Guide.");
    writeSkillFile(skills() + u"/s/references/inside.md"_qs, "Inside.");
    // One link leads to a file and the next to a whole folder, since a check on files alone would
    // still let the loader walk into the second.
    ASSERT_EQ(::symlink((outside.path() + u"/secret.md"_qs).toLocal8Bit().constData(),
                        (skills() + u"/s/references/leak.md"_qs).toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::symlink(outside.path().toLocal8Bit().constData(),
                        (skills() + u"/s/references/dir"_qs).toLocal8Bit().constData()),
              0);
    QStringList notes;
    const std::vector<SkillDoc> loaded =
        defaultSkillsLoader(m_project.path(), [&](const QString& note) { notes << note; });
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0].refs.size(), 1u);
    EXPECT_EQ(loaded[0].refs[0].path, u"references/inside.md");
    // One note per skipped link. Unlike an undecodable reference, a link that leads outside does
    // not stop the rest from loading.
    EXPECT_EQ(notes.size(), 2);
}

TEST_F(SkillsLoaderTest, ManyReferencesLoad)
{
    writeSkillFile(skills() + u"/big/SKILL.md"_qs, "Guide.");
    // Numbers are padded to four digits so that order by path equals order by number and
    // `r0000.md` comes first.
    for (int i = 0; i < 5000; ++i)
        writeSkillFile(skills() + u"/big/references/r%1.md"_qs.arg(i, 4, 10, QChar(u'0')), "x");
    const std::vector<SkillDoc> loaded = defaultSkillsLoader(m_project.path());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].refs.size(), 5000u);
    EXPECT_EQ(loaded[0].refs.front().path, u"references/r0000.md");
}

// ---- Reference lookup

TEST(SkillReferenceTest, FindsExactNormalisedAndBareNames)
{
    // Two references share the bare name `layout.md`, and one key is itself a bare name, so the
    // lookups below show which match wins.
    const SkillDoc doc = skillWith(u"s"_qs, {{u"references/a/layout.md"_qs, u"nested"_qs},
                                             {u"references/b/layout.md"_qs, u"second"_qs},
                                             {u"references/top.md"_qs, u"top"_qs},
                                             {u"top.md"_qs, u"bare key"_qs}});
    EXPECT_EQ(doc.reference(u"references/top.md"_qs), u"top");
    // Backslashes and the leading dot segment are normalised before comparing.
    EXPECT_EQ(doc.reference(u".\\references\\top.md"_qs), u"top");
    // With two candidates, the first in list order is returned.
    EXPECT_EQ(doc.reference(u"layout.md"_qs), u"nested");
    // An exact key beats a match on the file name, although `references/top.md` stands earlier in
    // the list.
    EXPECT_EQ(doc.reference(u"top.md"_qs), u"bare key");
    EXPECT_EQ(doc.reference(u"missing.md"_qs), std::nullopt);
    EXPECT_EQ(doc.reference(QString()), std::nullopt);
}

// ---- Answers

QString sectioned(int length, int sections, const QString& lineEnd = u"\n"_qs)
{
    // Builds the headed sections and then pads with x, so the last section takes the filling.
    // `length` is a minimum: two sections with plain line ends already take 30 characters.
    QString text;
    for (int i = 0; i < sections; ++i)
        text += u"## Part %1"_qs.arg(i + 1) + lineEnd + u"body"_qs + lineEnd;
    while (text.size() < length)
        text += u'x';
    return text;
}

TEST(SkillPayloadTest, FindsSkillsInOtherCaseAndListsThemWhenNoneMatches)
{
    const std::vector<SkillDoc> skills = {skillWith(u"quorl-format"_qs, {})};
    QSet<QString> served;
    // The name is trimmed and compared without case, and the answer shows it as the skill spells
    // it.
    const SkillPayload found =
        renderSkillPayload(skills, u" QUORL-Format "_qs, std::nullopt, served, std::nullopt);
    EXPECT_FALSE(found.isError);
    EXPECT_EQ(found.text, u"# skill: quorl-format\n\nGuide body."_qs);

    const SkillPayload missing =
        renderSkillPayload(skills, u"nope"_qs, std::nullopt, served, std::nullopt);
    EXPECT_TRUE(missing.isError);
    EXPECT_EQ(missing.text, u"**Error:** no skill `nope`. Available: `quorl-format`."_qs);
    const SkillPayload none = renderSkillPayload({}, u"x"_qs, std::nullopt, served, std::nullopt);
    EXPECT_EQ(none.text, u"**Error:** no skill `x`. Available: (none installed)."_qs);
}

TEST(SkillPayloadTest, GuideListsReferencesWithRoundedSizes)
{
    // The sizes sit on both sides of the limits. Below 1024 the size is given in characters, from
    // there in rounded KB: 1535 / 1024 is just under 1.5 and gives 1, while 1536 / 1024 is 1.5 and
    // gives 2.
    const std::vector<SkillDoc> skills = {
        skillWith(u"s"_qs, {{u"references/a.md"_qs, QString(2048, u'a')},
                            {u"references/b.md"_qs, QString(1023, u'b')},
                            {u"references/c.md"_qs, QString(1535, u'c')},
                            {u"references/d.md"_qs, QString(1536, u'd')}})};
    QSet<QString> served;
    const SkillPayload guide =
        renderSkillPayload(skills, u"s"_qs, std::nullopt, served, std::nullopt);
    EXPECT_EQ(guide.text, u"# skill: s\n\nGuide body.\n\n"
                          u"## References (not loaded — pull only what you need)\n\n"
                          u"Call `load_skill` with `{\"skill\":\"s\",\"reference\":\"<file>\"}`:\n\n"
                          u"- `references/a.md` (~2 KB)\n"
                          u"- `references/b.md` (~1023 chars)\n"
                          u"- `references/c.md` (~1 KB)\n"
                          u"- `references/d.md` (~2 KB)"_qs);
}

TEST(SkillPayloadTest, EachPieceIsServedOnce)
{
    const std::vector<SkillDoc> skills = {
        skillWith(u"s"_qs, {{u"references/long.md"_qs, sectioned(4001, 2)}})};
    QSet<QString> served;
    EXPECT_FALSE(renderSkillPayload(skills, u"s"_qs, std::nullopt, served, std::nullopt)
                     .text.contains(u"already loaded"_qs));
    EXPECT_EQ(renderSkillPayload(skills, u"s"_qs, std::nullopt, served, std::nullopt).text,
              u"`s` was already loaded earlier in this conversation — scroll up rather than "
              u"re-reading it."_qs);
    const SkillPayload menu =
        renderSkillPayload(skills, u"s"_qs, u"long.md"_qs, served, std::nullopt);
    EXPECT_TRUE(menu.text.contains(u"Sections (not loaded"_qs));
    // The menu counts as serving the reference, so asking for it again without a section gives the
    // reminder, even though no section has been read.
    EXPECT_TRUE(renderSkillPayload(skills, u"s"_qs, u"long.md"_qs, served, std::nullopt)
                    .text.startsWith(u"`s/long.md` was already loaded"_qs));
    // A blank section reads the whole reference, remembered under its own key.
    const SkillPayload blank = renderSkillPayload(skills, u"s"_qs, u"long.md"_qs, served, u" "_qs);
    EXPECT_TRUE(blank.text.contains(u"Sections (not loaded"_qs));
    EXPECT_TRUE(served.contains(u"s/long.md#"_qs));
}

TEST(SkillPayloadTest, LongReferencesAnswerWithASectionMenu)
{
    struct Case {
        const char* name;
        QString text;
        bool menu;
    };
    // A menu needs both more than 4000 characters and at least two `## ` headings. Each case
    // misses or meets one of these by the smallest step; `###` headings do not count, and Windows
    // line ends make no difference.
    const std::vector<Case> cases = {
        {"4000 characters whole", sectioned(4000, 2), false},
        {"4001 characters with two sections", sectioned(4001, 2), true},
        {"4001 characters with one section", sectioned(4001, 1), false},
        {"4001 characters with Windows line ends", sectioned(4001, 2, u"\r\n"_qs), true},
        {"### is not a section heading", u"### A\nx\n### B\n"_qs + QString(4001, u'y'), false},
    };
    for (const Case& c : cases) {
        const std::vector<SkillDoc> skills = {skillWith(u"s"_qs, {{u"references/r.md"_qs, c.text}})};
        // A new set for each case, because all of them use the same skill and reference name and
        // would otherwise get the reminder from the second case on.
        QSet<QString> served;
        const SkillPayload payload =
            renderSkillPayload(skills, u"s"_qs, u"r.md"_qs, served, std::nullopt);
        EXPECT_FALSE(payload.isError) << c.name;
        EXPECT_EQ(payload.text.contains(u"Sections (not loaded"_qs), c.menu) << c.name;
    }

    const std::vector<SkillDoc> skills = {
        skillWith(u"s"_qs, {{u"references/r.md"_qs, sectioned(4001, 2)}})};
    QSet<QString> served;
    const SkillPayload menu =
        renderSkillPayload(skills, u"s"_qs, u"r.md"_qs, served, std::nullopt);
    // Tokens are estimated as characters divided by four, rounded up: 4001 gives 1001. A section
    // counts without its heading and trimmed, so "body" gives 1. Part 2 has 4001 - 15 for part 1 -
    // 10 for its heading line = 3976 characters, which gives 994.
    EXPECT_EQ(menu.text,
              u"# s — r.md\n\n"
              u"Sections (not loaded — pull the one you need; the whole document is ~1001 tokens "
              u"and stays in context for the rest of the turn):\n\n"
              u"Call `load_skill` with "
              u"`{\"skill\":\"s\",\"reference\":\"r.md\",\"section\":\"<title>\"}`:\n\n"
              u"- `Part 1` (~1 tokens)\n"
              u"- `Part 2` (~994 tokens)"_qs);
}

TEST(SkillPayloadTest, SectionsAreMatchedByTitleAndRefusedWhenMissing)
{
    const QString text = u"Intro\n## Layout and spacing\nRows.\n### Detail\nMore.\n## Colors\nRed."_qs;
    const std::vector<SkillDoc> skills = {
        skillWith(u"s"_qs, {{u"references/r.md"_qs, text}, {u"references/plain.md"_qs, u"x"_qs}})};
    QSet<QString> served;
    // The asked title may carry heading marks, differ in case and be only a part of the real one.
    // The section runs up to the next `## ` heading, so the `### Detail` part stays inside it.
    EXPECT_EQ(renderSkillPayload(skills, u"s"_qs, u"r.md"_qs, served, u"## layout"_qs).text,
              u"# s — r.md › Layout and spacing\n\nRows.\n### Detail\nMore."_qs);
    // Matches in the middle of "Colors". Another section of the same reference is not refused, as
    // each is remembered separately.
    EXPECT_EQ(renderSkillPayload(skills, u"s"_qs, u"r.md"_qs, served, u"lor"_qs).text,
              u"# s — r.md › Colors\n\nRed."_qs);
    const SkillPayload missing =
        renderSkillPayload(skills, u"s"_qs, u"r.md"_qs, served, u" motion "_qs);
    EXPECT_TRUE(missing.isError);
    EXPECT_EQ(missing.text,
              u"**Error:** `r.md` has no section `motion`. It has: `Layout and spacing`, `Colors`"_qs);
    // A failed lookup must not be remembered, or a later request for it would be told that it was
    // already loaded.
    EXPECT_FALSE(served.contains(u"s/r.md#motion"_qs));
    // Asking for a section of a text that has none is an error that tells the caller how to get
    // the text instead.
    EXPECT_EQ(renderSkillPayload(skills, u"s"_qs, u"plain.md"_qs, served, u"x"_qs).text,
              u"**Error:** `plain.md` has no sections; omit `section` to read it."_qs);
    // The error lists the full reference paths, so the caller can repeat the request with a name
    // that exists.
    const SkillPayload noReference =
        renderSkillPayload(skills, u"s"_qs, u"other.md"_qs, served, std::nullopt);
    EXPECT_EQ(noReference.text, u"**Error:** `s` has no reference `other.md`. It has: "
                                u"`references/r.md`, `references/plain.md`"_qs);
}

} // namespace
} // namespace quorl
