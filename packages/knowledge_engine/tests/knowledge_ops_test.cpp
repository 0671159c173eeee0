// The Markdown outline (headings, fences, sections, links, slugs, finding sections), the three
// operations over a corpus (outline, read with link resolution, grep) and the served ledger.

#include "knowledge_engine/knowledge_ops.h"
#include "knowledge_engine/markdown_outline.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Builds the corpus from path and text pairs. The hash drops the order in which they are written,
// so no test may expect documents back in that order.
DocCorpusRef corpusOf(std::initializer_list<std::pair<QString, QString>> documents)
{
    QHash<QString, QString> table;
    for (const auto& [path, text] : documents)
        table.insert(path, text);
    return std::make_shared<InMemoryDocCorpus>(table);
}

// Flattens each section to "level:title", for example "2:Row", so that one list comparison checks
// the level, the title, the order and the number of headings found.
QStringList titles(const QString& text)
{
    QStringList found;
    for (const DocSection& section : parseSections(text))
        found.append(QString::number(section.level) + u':' + section.title);
    return found;
}

// Each case is a whole document and the headings that must come out of it; an empty list means the
// line is plain text or code.
TEST(MarkdownOutlineTest, HeadingFormsAndFences)
{
    struct Case {
        const char* name;
        QString text;
        QStringList expected;
    };
    // A heading without a title yields no section: of "#   \n## #" only the second line counts,
    // and its lone "#" is the title, not a closing run. A fence closes only on the same character
    // in a run at least as long as the opening one, and one left open swallows the document to its
    // end.
    const Case cases[] = {
        {"closing run", u"# Title #"_qs, {u"1:Title"_qs}},
        {"closing run with blanks", u"## Title ##   "_qs, {u"2:Title"_qs}},
        {"hash inside the title stays", u"# C# notes"_qs, {u"1:C# notes"_qs}},
        {"no blank after the hashes", u"#Title"_qs, {}},
        {"seven hashes", u"####### Seven"_qs, {}},
        {"empty title", u"#   \n## #"_qs, {u"2:#"_qs}},
        {"three blanks of indent", u"   # Indented"_qs, {u"1:Indented"_qs}},
        {"four blanks of indent", u"    # Code"_qs, {}},
        {"tab after the hashes", u"#\tTabbed"_qs, {u"1:Tabbed"_qs}},
        {"inside backticks", u"```\n# Not\n```\n# Yes"_qs, {u"1:Yes"_qs}},
        {"tildes do not close backticks", u"```\n~~~\n# Not\n```\n# Yes"_qs, {u"1:Yes"_qs}},
        {"a shorter run does not close", u"````\n```\n# Not\n````\n# Yes"_qs, {u"1:Yes"_qs}},
        {"a fence never closed", u"# A\n```\n# Not\n# Neither"_qs, {u"1:A"_qs}},
        {"carriage returns", u"# One\r\ntext\r\n## Two\r\n"_qs, {u"1:One"_qs, u"2:Two"_qs}},
    };
    // The name goes into the message, because the loop would otherwise not tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(titles(c.text), c.expected) << c.name;
}

// Pins where a section starts and ends, and that a parent's body and links cover its children.
TEST(MarkdownOutlineTest, SectionsHoldTheirSubSections)
{
    // By index the lines are 0 intro, 1 "# A", 2 blank, 3 text a, 4 "## B", 5 text b, 6 and 7
    // blank, 8 "# C". The next heading of level 1 is at 8, so A reaches to 7 and then steps back
    // over the blanks to 5.
    const std::vector<DocSection> sections =
        parseSections(u"intro\n# A\n\ntext a\n## B\ntext b [x](b.md) ![i](i.png)\n\n\n# C\n\n"_qs);
    ASSERT_EQ(sections.size(), 3u);
    // The body starts on the line after the heading and keeps a leading blank line; only trailing
    // blank lines are cut.
    EXPECT_EQ(sections[0].body, u"\ntext a\n## B\ntext b [x](b.md) ![i](i.png)"_qs);
    EXPECT_EQ(sections[0].startLine, 1);
    EXPECT_EQ(sections[0].endLine, 5);
    EXPECT_EQ(sections[1].path, (QStringList{u"A"_qs, u"B"_qs}));
    // B shares its last line with A, since both are ended by the same heading C.
    EXPECT_EQ(sections[1].body, u"text b [x](b.md) ![i](i.png)"_qs);
    // Images are no links; a section's links include those of its sub-sections.
    EXPECT_EQ(sections[0].links, std::vector<DocLink>{DocLink{u"b.md"_qs}});
    EXPECT_EQ(sections[1].links, std::vector<DocLink>{DocLink{u"b.md"_qs}});
    // A heading followed only by blank lines ends on itself with an empty body.
    EXPECT_EQ(sections[2].body, QString());
    EXPECT_EQ(sections[2].endLine, sections[2].startLine);
    EXPECT_EQ(sections[2].path, QStringList{u"C"_qs});
}

// Checks how a link's target is cut out of its brackets, then how a heading becomes a slug.
TEST(MarkdownOutlineTest, LinkTargetsAndSlugs)
{
    // The blank before guide.md and the quoted title after it are dropped, a link with empty text
    // still counts, and angle brackets stay part of the target.
    const std::vector<DocSection> links =
        parseSections(u"# L\n[a]( guide.md \"Title\") [b](http://x.io/y) [](#top) [c](<x>)"_qs);
    ASSERT_EQ(links.size(), 1u);
    std::vector<QString> targets;
    for (const DocLink& link : links[0].links)
        targets.push_back(link.target);
    EXPECT_EQ(targets,
              (std::vector<QString>{u"guide.md"_qs, u"http://x.io/y"_qs, u"#top"_qs, u"<x>"_qs}));

    struct Slug {
        QString heading;
        QString slug;
    };
    // Runs of blanks and hyphens collapse to one hyphen, with none left at either end: "  A -- B
    // " gives "a-b". Other punctuation goes, while underscores, digits and the letters of any
    // script shown here stay. A heading of punctuation alone has an empty slug.
    const Slug slugs[] = {
        {u"Getting Started!"_qs, u"getting-started"_qs},
        {u"  A -- B  "_qs, u"a-b"_qs},
        {u"snake_case\tand tabs"_qs, u"snake_case-and-tabs"_qs},
        {u"Привет, Мир"_qs, u"привет-мир"_qs},
        {u"Ünïcödé 2"_qs, u"ünïcödé-2"_qs},
        {u"?!"_qs, QString()},
    };
    for (const Slug& s : slugs)
        EXPECT_EQ(slugifyHeading(s.heading), s.slug) << s.heading.toStdString();
}

// Each query below can match only at one tier, which shows that the later tiers are reached when
// the earlier ones find nothing.
TEST(MarkdownOutlineTest, FindingSectionsTierByTier)
{
    const std::vector<DocSection> sections = parseSections(
        u"# Install\n## Options\na\n# Build\n## Options\nb\n# Getting Started!\nc"_qs);
    // The results point into the sections vector, so it has to outlive them. Paths are returned
    // because titles alone could not tell the two Options apart.
    const auto paths = [&](const QString& query) {
        QStringList found;
        for (const DocSection* section : findSections(sections, query))
            found.append(section->path.join(u'/'));
        return found;
    };
    EXPECT_EQ(paths(u"Options"_qs), (QStringList{u"Install/Options"_qs, u"Build/Options"_qs}));
    // The blanks around the query are trimmed before it is compared; the full path then picks one
    // of the two Options.
    EXPECT_EQ(paths(u" Install/Options "_qs), QStringList{u"Install/Options"_qs});
    // The title ends in "!", so neither path nor title is equal; the query is slugged too, and
    // "getting-started" matches.
    EXPECT_EQ(paths(u"getting started"_qs), QStringList{u"Getting Started!"_qs});
    // Only the last tier fits: the path Build, Options joined with a blank has the slug
    // "build-options".
    EXPECT_EQ(paths(u"build-options"_qs), QStringList{u"Build/Options"_qs});
    // A blank query names nothing; it doesn't match everything.
    EXPECT_TRUE(paths(u"   "_qs).isEmpty());
    EXPECT_TRUE(paths(u"nothing"_qs).isEmpty());
}

// Runs the parser over very many headings and over one very long line; the results are checked,
// not the time taken.
TEST(MarkdownOutlineTest, LargeAndHostileDocuments)
{
    QString many;
    for (int i = 0; i < 10000; ++i)
        many += u"## H" + QString::number(i) + u"\nline\n";
    // Every H section lies inside Top, which makes 10001 sections, and the last one's path must
    // still hold two titles, not those of its siblings.
    const std::vector<DocSection> sections = parseSections(u"# Top\n"_qs + many);
    ASSERT_EQ(sections.size(), 10001u);
    EXPECT_EQ(sections.back().path, (QStringList{u"Top"_qs, u"H9999"_qs}));
    // 5 << 20 is 5242880 characters without a line break. Comparing sizes keeps a failure message
    // down to two numbers.
    const QString longLine(5 << 20, u'x');
    const std::vector<DocSection> wide = parseSections(u"# W\n"_qs + longLine);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].body.size(), longLine.size());
}

// Resolution works on the path text alone, against the folder of the document that holds the link;
// no corpus is involved.
TEST(LinkResolutionTest, AgainstTheDocumentItWasWrittenIn)
{
    struct Case {
        QString path;
        std::optional<QString> from;
        std::optional<QString> expected;
    };
    // From docs/a.md the start is "docs": "../x.md" steps up to the root and gives "x.md", while
    // "../../x.md" would step above it and gives nullopt. A leading slash starts at the root, "."
    // and empty segments vanish, and a path with nothing to name, such as "" or "/", gives
    // nullopt. A folder like "docs" is a valid result, so the caller still has to look the
    // document up.
    const Case cases[] = {
        {u"b.md"_qs, u"docs/a.md"_qs, u"docs/b.md"_qs},
        {u"/b.md"_qs, u"docs/a.md"_qs, u"b.md"_qs},
        {u"../../x.md"_qs, u"docs/a.md"_qs, std::nullopt},
        {u"../x.md"_qs, u"docs/a.md"_qs, u"x.md"_qs},
        {u"./sub//c.md"_qs, u"docs/a.md"_qs, u"docs/sub/c.md"_qs},
        {u"b.md"_qs, std::nullopt, u"b.md"_qs},
        {u".."_qs, u"a.md"_qs, std::nullopt},
        {u"."_qs, u"docs/a.md"_qs, u"docs"_qs},
        {QString(), u"docs/a.md"_qs, std::nullopt},
        {u"/"_qs, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveDocLink(c.path, c.from), c.expected) << c.path.toStdString();
}

// Runs the operations over a small corpus. GoogleTest builds a new fixture for each test, so one
// test's reads never show up in another's ledger.
class KnowledgeOpsTest : public ::testing::Test {
protected:
    // The documents are picked for their clashes: b.md exists at the root and under docs, so a
    // wrongly resolved link reads the wrong text, and guide.md repeats Install and Options, so a
    // bare title can be ambiguous. Its first line stands before any heading.
    DocCorpusRef corpus = corpusOf({
        {u"docs/a.md"_qs, u"# A\nSee [b](b.md).\n"_qs},
        {u"docs/b.md"_qs, u"# B\nbee text\n"_qs},
        {u"b.md"_qs, u"# Top B\n"_qs},
        {u"guide.md"_qs, u"lead line\n# Guide\nintro\n## Install\nrun setup\n## Setup\n"
                         u"set things\n# Install\n## Options\nopt one\n# Build\n## Options\n"
                         u"opt two\n# Getting Started!\nstart here\n"_qs},
        {u"crlf.md"_qs, u"# Windows\r\nsaved with crlf\r\n"_qs},
    });
    // Shared with the operations, so a test can look at what they recorded. It must stay declared
    // above ops, as must the corpus, because members are initialised in order of declaration.
    std::shared_ptr<ServedLedger> ledger = std::make_shared<ServedLedger>();
    KnowledgeOps ops{corpus, ledger};

    // Turns either outcome of a read into one string: "path | section | text", with "-" for a
    // whole document, or "failed: " and the message. The table below can then hold successes and
    // failures alike.
    QString readText(const QString& path, std::optional<QString> from = {},
                     std::optional<QString> section = {})
    {
        const ReadResult result = ops.read(path, from, section);
        if (const auto* ok = std::get_if<ReadOk>(&result))
            return ok->path + u" | " + ok->section.value_or(u"-"_qs) + u" | " + ok->text;
        return u"failed: "_qs + std::get<ReadFailed>(result).message;
    }
};

TEST_F(KnowledgeOpsTest, OutlineListsEveryDocumentWithoutServingIt)
{
    // The documents come back sorted by path: b.md, crlf.md, docs/a.md, docs/b.md, guide.md. The
    // indices below depend on that.
    const std::vector<DocumentOutline> outline = ops.outline();
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_EQ(outline[0].path, u"b.md"_qs);
    EXPECT_EQ(outline[1].path, u"crlf.md"_qs);
    // A carriage return left on the line would show up here as part of the title.
    EXPECT_EQ(outline[1].sections, (std::vector<SectionRef>{SectionRef{u"Windows"_qs, 1, {}}}));
    EXPECT_EQ(outline[2].sections,
              (std::vector<SectionRef>{SectionRef{u"A"_qs, 1, {DocLink{u"b.md"_qs}}}}));
    // Seeing a heading in the outline is no ground for citing it, so listing must leave the ledger
    // empty.
    EXPECT_TRUE(ledger->sources().empty());
}

// Covers path, link base, fragment and section argument together, and the exact wording of each
// failure, which tells the model what to try next.
TEST_F(KnowledgeOpsTest, ReadsDocumentsSectionsAndLinks)
{
    struct Case {
        QString path;
        std::optional<QString> from;
        std::optional<QString> section;
        QString expected;
    };
    // A section argument wins over the fragment: "guide.md#Setup" with Guide/Install reads
    // Install. An empty fragment means the whole document. Targets with a scheme or a leading "//"
    // are refused as outside the corpus, unlike a single leading slash, which means its root.
    // "#only" has no path part and no document to start from. An unknown section is answered with
    // all titles, repeats included; an ambiguous one with full paths, since those can be asked
    // for.
    const Case cases[] = {
        {u"guide.md#Setup"_qs, {}, {}, u"guide.md | Setup | set things"_qs},
        {u"guide.md#Setup"_qs, {}, u"Guide/Install"_qs, u"guide.md | Install | run setup"_qs},
        {u"guide.md"_qs, {}, u"getting started"_qs, u"guide.md | Getting Started! | start here"_qs},
        {u"guide.md#"_qs, {}, {}, u"guide.md | - | "_qs + *corpus->read(u"guide.md"_qs)},
        {u"b.md"_qs, u"docs/a.md"_qs, {}, u"docs/b.md | - | # B\nbee text\n"_qs},
        {u"/b.md"_qs, u"docs/a.md"_qs, {}, u"b.md | - | # Top B\n"_qs},
        {u"../../x.md"_qs,
         u"docs/a.md"_qs,
         {},
         u"failed: \"../../x.md\" escapes the corpus. Only documents listed by the outline can be "
         u"read."_qs},
        {u"#only"_qs,
         {},
         {},
         u"failed: \"#only\" escapes the corpus. Only documents listed by the outline can be read."_qs},
        {u"https://example.com/a.md"_qs,
         {},
         {},
         u"failed: \"https://example.com/a.md\" points outside the corpus. Only documents listed "
         u"by the outline can be read."_qs},
        {u"mailto:a@b.c"_qs,
         {},
         {},
         u"failed: \"mailto:a@b.c\" points outside the corpus. Only documents listed by the "
         u"outline can be read."_qs},
        {u"//host/a.md"_qs,
         {},
         {},
         u"failed: \"//host/a.md\" points outside the corpus. Only documents listed by the "
         u"outline can be read."_qs},
        {u"none.md"_qs,
         {},
         {},
         u"failed: \"none.md\" is not a document in the corpus. Call the outline to see what "
         u"is."_qs},
        {u"guide.md#Missing"_qs,
         {},
         {},
         u"failed: No section \"Missing\" in guide.md. It has: Guide, Install, Setup, Install, "
         u"Options, Build, Options, Getting Started!."_qs},
        {u"crlf.md#Nothing"_qs,
         {},
         {},
         u"failed: No section \"Nothing\" in crlf.md. It has: Windows."_qs},
        {u"guide.md#Options"_qs,
         {},
         {},
         u"failed: \"Options\" names more than one section in guide.md. Ask for one of: "
         u"Install/Options, Build/Options."_qs},
        {u"guide.md#Install/Options"_qs, {}, {}, u"guide.md | Options | opt one"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readText(c.path, c.from, c.section), c.expected) << c.path.toStdString();
    // A document without headings has nothing to offer in place of the wrong name, so the list is
    // replaced by a fixed remark.
    const ReadResult none =
        KnowledgeOps(corpusOf({{u"n.md"_qs, u"plain"_qs}}), ledger).read(u"n.md"_qs, {}, u"X"_qs);
    // std::get throws when the read succeeded after all, which fails the test.
    EXPECT_EQ(std::get<ReadFailed>(none).message,
              u"No section \"X\" in n.md. It has: (no headings)."_qs);
}

TEST_F(KnowledgeOpsTest, ReadsRecordWhatWasServed)
{
    (void)ops.read(u"guide.md#Setup"_qs);
    (void)ops.read(u"docs/b.md"_qs);
    (void)ops.read(u"guide.md#Missing"_qs);
    // The title is recorded as the heading has it, under the document's path.
    EXPECT_TRUE(ledger->wasServed(u"guide.md"_qs, u"Setup"_qs));
    // Setup lies inside Guide, yet reading the child does not count as reading the parent.
    EXPECT_FALSE(ledger->wasServed(u"guide.md"_qs, u"Guide"_qs));
    // A document read whole covers every title asked about, even one it does not contain.
    EXPECT_TRUE(ledger->wasServed(u"docs/b.md"_qs, u"anything"_qs));
    const std::vector<KnowledgeSource> sources = ledger->sources();
    // Three reads but two sources: the one that failed to find its section records nothing.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], (KnowledgeSource{u"guide.md"_qs, u"Setup"_qs, u"set things"_qs}));
    // No section marks a text as the whole document.
    EXPECT_EQ(sources[1].section, std::nullopt);
}

// A hit carries a line number counted from 1 and the innermost heading above the line, and that
// section counts as served from then on.
TEST_F(KnowledgeOpsTest, GrepFindsLinesAndServesTheDeepestSection)
{
    // The search ignores case. "opt one" is the tenth line of guide.md.
    const std::vector<GrepHit> hits = ops.grep(u"OPT ONE"_qs, 50);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], (GrepHit{u"guide.md"_qs, 10, u"Options"_qs, u"opt one"_qs}));
    // Heading lines are lines too.
    EXPECT_EQ(ops.grep(u"opt"_qs, 50).size(), 4u);
    EXPECT_TRUE(ledger->wasServed(u"guide.md"_qs, u"Options"_qs));
    // The hits lie in Install/Options, and only that deepest section is recorded, not the one
    // around it.
    EXPECT_FALSE(ledger->wasServed(u"guide.md"_qs, u"Install"_qs));
    // A line before the first heading has no section.
    const std::vector<GrepHit> lead = ops.grep(u"lead"_qs, 50);
    ASSERT_EQ(lead.size(), 1u);
    EXPECT_EQ(lead[0].section, std::nullopt);
    // The carriage return is gone from the hit's text as well.
    EXPECT_EQ(ops.grep(u"crlf"_qs, 50).front().text, u"saved with crlf"_qs);
    // A limit of 0 or below still gives the first hit; an empty query gives none.
    EXPECT_EQ(ops.grep(u"e"_qs, 0).size(), 1u);
    EXPECT_EQ(ops.grep(u"e"_qs, -5).size(), 1u);
    EXPECT_EQ(ops.grep(u"e"_qs, 3).size(), 3u);
    EXPECT_TRUE(ops.grep(QString(), 50).empty());
    EXPECT_TRUE(ops.grep(u"absent"_qs, 50).empty());
}

// The ceiling holds whatever limit the caller asks for.
TEST(KnowledgeOpsBoundsTest, GrepReturnsAtMostAThousandHits)
{
    QString text = u"# Many\n"_qs;
    for (int i = 0; i < 1500; ++i)
        text += u"word\n";
    KnowledgeOps ops(corpusOf({{u"m.md"_qs, text}}), std::make_shared<ServedLedger>());
    // 1500 lines match and 5000 are allowed, so only the ceiling can explain 1000.
    EXPECT_EQ(ops.grep(u"word"_qs, 5000).size(), 1000u);
    // All the hits share one section, which the ledger merges into a single source.
    EXPECT_EQ(ops.ledger()->sources().size(), 1u);
}

// Exercises the ledger alone, with sections and documents recorded in mixed order.
TEST(ServedLedgerTest, KeepsOneSourceWithTheLongerText)
{
    ServedLedger ledger;
    ledger.recordSection(u"a.md"_qs, u"S"_qs, u"short"_qs);
    ledger.recordDocument(u"b.md"_qs, u"whole"_qs);
    ledger.recordSection(u"a.md"_qs, u"S"_qs, u"a longer text"_qs);
    ledger.recordSection(u"a.md"_qs, u"S"_qs, u"tiny"_qs);
    ledger.recordDocument(u"a.md"_qs, u"the whole of a"_qs);
    // For section S the text goes from "short" to "a longer text", and "tiny" is ignored as
    // shorter. The whole of a.md is a source of its own beside its section S, so three remain, in
    // the order they were first recorded.
    const std::vector<KnowledgeSource> sources = ledger.sources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0], (KnowledgeSource{u"a.md"_qs, u"S"_qs, u"a longer text"_qs}));
    EXPECT_EQ(sources[1].path, u"b.md"_qs);
    EXPECT_EQ(sources[2], (KnowledgeSource{u"a.md"_qs, std::nullopt, u"the whole of a"_qs}));
    // "Other" was never recorded, but a.md was served whole.
    EXPECT_TRUE(ledger.wasServed(u"a.md"_qs, u"Other"_qs));
    // The title S was served, though only for a.md; the path is part of the key.
    EXPECT_FALSE(ledger.wasServed(u"c.md"_qs, u"S"_qs));
}

} // namespace
} // namespace quorl
