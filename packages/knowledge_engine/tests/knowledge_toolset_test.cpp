// The knowledge toolset: dispatch, the outline text, read and grep over their arguments, the
// finishing tools, and the grounding check of answers with its refusal texts.

#include "knowledge_engine/grounding.h"
#include "knowledge_engine/knowledge_toolset.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Decodes a literal from a test. Text that is not valid JSON fails the test here, and the call
// goes on with an empty value.
Value json(const char* text)
{
    const Result<Value> decoded = decodeJsonUtf8(QByteArrayView(text));
    EXPECT_TRUE(decoded.has_value()) << text;
    return decoded.value_or(Value());
}

// Long enough for a quote to share its first forty characters and then part from it, well past the
// 24 that a divergence note needs.
const QString kSentence =
    u"The Column element lays its children out vertically, one below the other, in the order "
    u"they are written."_qs;

// In guide.md the sentence about Row breaks across two lines and the second is indented, which
// tests white space in hits and quotes. In docs/more.md the title Options occurs twice, which
// makes it ambiguous without its parent.
DocCorpusRef toolsetCorpus()
{
    QHash<QString, QString> table;
    table.insert(u"guide.md"_qs,
                 u"# Guide\nIntro text.\n## Layout\n"_qs + kSentence +
                     u"\nA Row lays them out\n  side by side.\n## Getting Started\nOpen a "
                     u"project first.\n# Other\nSee [layout](guide.md#layout).\n"_qs);
    table.insert(u"docs/more.md"_qs,
                 u"# Build\n## Options\nfast\n# Install\n## Options\nslow\n"_qs);
    return std::make_shared<InMemoryDocCorpus>(table);
}

// Calls tools the way a model would, by name and JSON arguments. The toolset remembers what was
// read and which claims were kept, so the order of calls within a test matters; each test starts
// with a fresh one.
class KnowledgeToolsetTest : public ::testing::Test {
protected:
    KnowledgeToolResult call(const QString& tool, const char* args)
    {
        return toolset.invoke(tool, json(args));
    }
    QString text(const QString& tool, const char* args) { return call(tool, args).text; }

    // Search mode, in which an answer may hold quoted statements only. The solve mode test builds
    // its own toolset.
    KnowledgeToolset toolset{KnowledgeOps(toolsetCorpus(), std::make_shared<ServedLedger>()),
                             KnowledgeMode::search};
};

TEST_F(KnowledgeToolsetTest, DefinitionsAndDispatch)
{
    QStringList names;
    for (const Value& definition : KnowledgeToolset::definitions())
        names.append(definition.toMap()->value(Value(u"name"_qs)).toString());
    // The tools are listed by name in alphabetical order; the index 4 below relies on that to
    // reach read.
    EXPECT_EQ(names,
              (QStringList{u"answer"_qs, u"grep"_qs, u"not_found"_qs, u"outline"_qs, u"read"_qs}));
    const QString readSchema =
        encodeJson(KnowledgeToolset::definitions()[4].toMap()->value(Value(u"inputSchema"_qs)))
            .value_or(QString());
    // Comparing the start of the encoded text also pins the order of the keys.
    EXPECT_TRUE(readSchema.startsWith(uR"({"type":"object","properties":{"paths":{"type":"array")"))
        << readSchema.toStdString();
    // Nothing is marked as required, since a call may give either "path" or "paths".
    EXPECT_FALSE(readSchema.contains(u"required"));
    // An unknown tool comes back as an error text naming those that exist, so the model can
    // correct itself.
    const KnowledgeToolResult unknown = call(u"write"_qs, "{}");
    EXPECT_TRUE(unknown.isError);
    EXPECT_EQ(unknown.text,
              u"No tool called \"write\". Available: answer, grep, not_found, outline, read."_qs);
}

TEST_F(KnowledgeToolsetTest, OutlineText)
{
    // Documents are sorted by path. Headings all have the same indent and show their level by the
    // number of "#", and a section's links follow its title after an arrow.
    EXPECT_EQ(text(u"outline"_qs, "{}"),
              u"docs/more.md\n  # Build\n  ## Options\n  # Install\n  ## Options\nguide.md\n"
              u"  # Guide\n  ## Layout\n  ## Getting Started\n  # Other  → guide.md#layout"_qs);
    KnowledgeToolset empty(
        KnowledgeOps(std::make_shared<InMemoryDocCorpus>(QHash<QString, QString>()),
                     std::make_shared<ServedLedger>()),
        KnowledgeMode::search);
    // An empty corpus is a valid answer, not an error; the text leads the model to finish with
    // not_found.
    const KnowledgeToolResult nothing = empty.invoke(u"outline"_qs, Value::map());
    EXPECT_FALSE(nothing.isError);
    EXPECT_EQ(nothing.text, u"The documentation is empty — no documents are configured. Report "
                            u"not_found and say so."_qs);
}

// Shows which arguments read puts up with, which it refuses, and when a mixed result counts as an
// error.
TEST_F(KnowledgeToolsetTest, ReadArguments)
{
    struct Case {
        const char* args;
        QString text;
        bool isError;
    };
    // Entries of "paths" that are empty or not text are skipped. The first case has one section
    // found and one missing: both texts are returned, parted by a rule, and the call is no error
    // because something was read. It is one when everything failed. An empty "paths" falls back to
    // "path", but a "paths" that is plain text is not taken as a single path.
    const Case cases[] = {
        {R"({"paths": ["guide.md#getting-started", "", 7, "guide.md#Nope"]})",
         u"guide.md § Getting Started\n\nOpen a project first.\n\n---\n\nNo section \"Nope\" in "
         u"guide.md. It has: Guide, Layout, Getting Started, Other."_qs,
         false},
        {R"({"paths": ["none.md"]})",
         u"\"none.md\" is not a document in the corpus. Call the outline to see what is."_qs, true},
        {R"({"paths": [1, 2, ""]})", u"read needs a \"path\" or a non-empty \"paths\"."_qs, true},
        {R"({"paths": [], "path": "guide.md", "section": "Other"})",
         u"guide.md § Other\n\nSee [layout](guide.md#layout)."_qs, false},
        {R"({"path": "more.md#Build/Options", "from": "docs/x.md"})",
         u"docs/more.md § Options\n\nfast"_qs, false},
        {R"({"path": 5})", u"read needs a \"path\" or \"paths\"."_qs, true},
        {R"({"paths": "guide.md"})", u"read needs a \"path\" or \"paths\"."_qs, true},
        {R"({"path": "docs/more.md#Options"})",
         u"\"Options\" names more than one section in docs/more.md. Ask for one of: "
         u"Build/Options, Install/Options."_qs,
         true},
    };
    for (const Case& c : cases) {
        const KnowledgeToolResult result = call(u"read"_qs, c.args);
        EXPECT_EQ(result.text, c.text) << c.args;
        // The flag is checked apart from the text, since a failure message can be part of a
        // successful result.
        EXPECT_EQ(result.isError, c.isError) << c.args;
    }
}

TEST_F(KnowledgeToolsetTest, GrepArguments)
{
    // The line in the document starts with two blanks of its own. They are trimmed, and the two
    // seen here are the indent every hit gets.
    EXPECT_EQ(text(u"grep"_qs, R"({"query": "side by"})"),
              u"guide.md:6 § Layout\n  side by side."_qs);
    EXPECT_EQ(text(u"grep"_qs, R"({"query": "intro", "limit": "3"})"),
              u"guide.md:2 § Guide\n  Intro text."_qs);
    // Finding nothing is a normal result with advice on what to try, while a missing, empty or
    // non-text query is refused.
    const KnowledgeToolResult none = call(u"grep"_qs, R"({"query": "zebra"})");
    EXPECT_FALSE(none.isError);
    EXPECT_EQ(none.text, u"No line contains \"zebra\". Try the outline, or a shorter phrase."_qs);
    for (const char* bad : {R"({})", R"({"query": ""})", R"({"query": 3})"}) {
        const KnowledgeToolResult refused = call(u"grep"_qs, bad);
        EXPECT_TRUE(refused.isError);
        EXPECT_EQ(refused.text, u"grep needs a \"query\"."_qs);
    }
    // A limit given as text reads as 50 (all ten lines with an "o"); an integer one counts, and
    // one below 1 still gives the first hit.
    const auto hits = [&](const char* args) { return text(u"grep"_qs, args).count(u'\n') / 2 + 1; };
    // A hit prints as two lines, so ten hits hold 19 line breaks, and 19 / 2 + 1 gives 10 in whole
    // numbers.
    EXPECT_EQ(hits(R"({"query": "o", "limit": "2"})"), 10);
    EXPECT_EQ(hits(R"({"query": "o", "limit": 2})"), 2);
    EXPECT_EQ(hits(R"({"query": "o", "limit": -5})"), 1);
}

TEST_F(KnowledgeToolsetTest, NotFoundIsRecordedWithTheOutline)
{
    // The reason is a number, which is read as an empty text; a badly formed reason does not keep
    // the model from finishing.
    const KnowledgeToolResult result = call(u"not_found"_qs, R"({"reason": 4})");
    EXPECT_FALSE(result.isError);
    EXPECT_EQ(result.text, u"Recorded as not found."_qs);
    ASSERT_TRUE(toolset.notFound().has_value());
    EXPECT_EQ(toolset.notFound()->reason, QString());
    // Both documents are listed, so whoever gets the outcome can see what there was to search.
    EXPECT_EQ(toolset.notFound()->outline.size(), 2u);
    EXPECT_TRUE(toolset.isFinished());
    // No claim was kept, so there is no partial answer to fall back on.
    EXPECT_FALSE(toolset.partial().has_value());
}

TEST_F(KnowledgeToolsetTest, AnswerShapesRefused)
{
    const QString needsClaims =
        u"answer needs \"claims\": one entry per statement, each with text, document, section and "
        u"quote. If the documentation supports none, call not_found instead."_qs;
    // Missing, empty, not a list, or a list without a single object: all four get the same text.
    // The empty list is refused here only because no claim has been kept yet.
    for (const char* bad : {R"({})", R"({"claims": []})", R"({"claims": {"text": "x"}})",
                            R"({"claims": [7, "text"]})"}) {
        const KnowledgeToolResult refused = call(u"answer"_qs, bad);
        EXPECT_TRUE(refused.isError) << bad;
        EXPECT_EQ(refused.text, needsClaims) << bad;
    }
    // The shape is refused before any claim is checked: the unread section is not mentioned.
    const KnowledgeToolResult inference = call(
        u"answer"_qs,
        R"({"claims": [{"text": "t", "document": "guide.md", "section": "Layout", "quote": "x"}],
            "inference": "so it stacks"})");
    // Layout has not been read and "x" is not in it, yet neither is reported.
    EXPECT_TRUE(inference.isError);
    EXPECT_EQ(inference.text, u"This is a search answer: it may carry only statements quoted from "
                              u"the documentation. Drop the reasoning, or ask for solve mode."_qs);
    // A claim without a quote and one that is no object.
    (void)call(u"read"_qs, R"({"path": "guide.md#Layout"})");
    // Layout was read just before, so the missing quote is the one thing left to refuse. The entry
    // 7 is passed over without a word, because another entry is an object.
    EXPECT_EQ(
        text(u"answer"_qs,
             R"({"claims": [7, {"text": "t", "document": "guide.md", "section": "Layout"}]})"),
        u"Claim \"t\" has an empty quote. Quote the sentence in \"Layout\" that carries it.\n"
        u"Fix these and call answer again."_qs);
}

// Pins the refusals in full, since their wording is what tells the model how to repair a claim.
TEST_F(KnowledgeToolsetTest, GroundingRefusalsWordForWord)
{
    (void)call(u"read"_qs, R"({"paths": ["guide.md#Layout"]})");
    struct Case {
        const char* claim;
        QString refusal;
    };
    // The checks run in a fixed order: the document exists, the section exists, its name is
    // unique, it was read, the quote occurs. The first to fail is the only one reported; Options,
    // for instance, is unread as well but is refused as ambiguous. Quotes are compared with regard
    // to case, so "the column element lays" fails at its first letter. In the last case the
    // section's continuation is cut after 60 characters, hence "writt…".
    const Case cases[] = {
        {R"({"text": "t", "document": "missing.md", "section": "X", "quote": "q"})",
         u"Claim \"t\" cites missing.md, which is not a document in the corpus."_qs},
        {R"({"text": "t", "document": "guide.md", "section": "Nope", "quote": "q"})",
         u"Claim \"t\" cites section \"Nope\", which is not in guide.md."_qs},
        {R"({"text": "t", "document": "docs/more.md", "section": "Options", "quote": "q"})",
         u"Claim \"t\" cites \"Options\", which names more than one section in docs/more.md. Use "
         u"one of: Build/Options, Install/Options."_qs},
        {R"({"text": "t", "document": "guide.md", "section": "Getting Started", "quote": "Open"})",
         u"Claim \"t\" cites \"Getting Started\" in guide.md, which was not read in this session. "
         u"Read a section before citing it."_qs},
        // The parent of a read section was not read.
        {R"({"text": "t", "document": "guide.md", "section": "Guide", "quote": "Intro"})",
         u"Claim \"t\" cites \"Guide\" in guide.md, which was not read in this session. Read a "
         u"section before citing it."_qs},
        // Too little matches for a divergence note; the closest lines follow.
        {R"({"text": "t", "document": "guide.md", "section": "Layout", "quote": "A Row puts children in a line"})",
         u"Claim \"t\" quotes text that does not appear in \"Layout\" of guide.md. The quote must "
         u"be copied from the section, not paraphrased. Lines from that section you can copy:\n"
         u"  The Column element lays its children out vertically, one below the other, in the "
         u"order they are written.\n  A Row lays them out\n  side by side."_qs},
        {R"({"text": "t", "document": "guide.md", "section": "Layout", "quote": "the column element lays"})",
         u"Claim \"t\" quotes text that does not appear in \"Layout\" of guide.md. The quote must "
         u"be copied from the section, not paraphrased. Lines from that section you can copy:\n"
         u"  The Column element lays its children out vertically, one below the other, in the "
         u"order they are written.\n  A Row lays them out\n  side by side."_qs},
        // Forty matching characters, then a paraphrase: the note says where the section goes on.
        {R"({"text": "t", "document": "guide.md", "section": "Layout", "quote": "The Column element lays its children out in a stack from top to bottom."})",
         u"Claim \"t\" quotes text that does not appear in \"Layout\" of guide.md. The quote must "
         u"be copied from the section, not paraphrased. Your quote matches the section up to "
         u"\"…element lays its children out\" — there the section goes on \"vertically, one "
         u"below the other, in the order they are writt…\", your quote goes on \"in a stack from "
         u"top to bottom.\". Lines from that section you can copy:\n  The Column element lays its "
         u"children out vertically, one below the other, in the order they are written.\n  A Row "
         u"lays them out\n  side by side."_qs},
    };
    for (const Case& c : cases) {
        // The case is spliced into the list as it stands, so it must be valid JSON: the decoded
        // result is dereferenced unchecked.
        const QString args = u"{\"claims\": ["_qs + QString::fromUtf8(c.claim) + u"]}";
        const KnowledgeToolResult result = toolset.invoke(u"answer"_qs, *decodeJson(args));
        EXPECT_TRUE(result.isError) << c.claim;
        // The instruction to try again follows every refusal.
        EXPECT_EQ(result.text, c.refusal + u"\nFix these and call answer again.") << c.claim;
    }
    // Eight refused answers in a row neither end the session nor leave a claim behind.
    EXPECT_FALSE(toolset.isFinished());
    EXPECT_TRUE(toolset.keptClaims().empty());
}

// Follows one session from a half accepted answer to a complete one.
TEST_F(KnowledgeToolsetTest, KeptClaimsAndTheFinishingCall)
{
    (void)call(u"read"_qs, R"({"paths": ["guide.md#Layout"]})");
    // White space differs only: passes. One bad claim beside it keeps the good one.
    const KnowledgeToolResult first =
        call(u"answer"_qs,
             R"({"claims": [{"text": "Column stacks", "document": "guide.md", "section": "layout",
                        "quote": "lays its   children\n out vertically"},
                       {"text": "Row", "document": "guide.md", "section": "Layout",
                        "quote": "A Row puts them in a line"}]})");
    // One bad claim makes the whole call an error, so the model goes on, although the good one is
    // already stored.
    EXPECT_TRUE(first.isError);
    // Only the end is compared; the refusal of the Row claim stands before it.
    EXPECT_TRUE(first.text.endsWith(
        u"\n1 claim(s) passed and are kept — do not send them again. Send only the fixed claims; "
        u"or, if they cannot be fixed, call answer with an empty claims list to finish with the "
        u"kept ones.\nFix these and call answer again."))
        << first.text.toStdString();
    ASSERT_EQ(toolset.keptClaims().size(), 1u);
    // From the first kept claim on there is something to return should the session stop early, and
    // it is marked as partial.
    ASSERT_TRUE(toolset.partial().has_value());
    EXPECT_TRUE(toolset.partial()->partial);
    // The same good claim again is kept once; the row quote fixed (across a line break) passes.
    const KnowledgeToolResult again =
        call(u"answer"_qs,
             R"({"claims": [{"text": "Column stacks", "document": "guide.md", "section": "layout",
                        "quote": "lays its   children\n out vertically"}],
            "inference": " "})");
    // Search mode refuses an inference, but one of blanks alone counts as none.
    EXPECT_FALSE(again.isError) << again.text.toStdString();
    ASSERT_TRUE(toolset.answer().has_value());
    EXPECT_EQ(toolset.answer()->claims.size(), 1u);
    // The slug citation comes back with the heading's own title.
    EXPECT_EQ(again.text, u"Answer accepted: 1 claim(s).\n- Column stacks (guide.md § Layout)"_qs);
    // Once an answer is accepted, the partial one is no longer offered.
    EXPECT_FALSE(toolset.partial().has_value());
}

TEST_F(KnowledgeToolsetTest, EmptyClaimsFinishWithTheKeptOnes)
{
    (void)call(u"grep"_qs, R"({"query": "project first"})");
    (void)call(u"answer"_qs,
               R"({"claims": [{"text": "Open first", "document": "guide.md",
                               "section": "getting-started", "quote": "Open a project first."},
                              {"text": "bad", "document": "guide.md", "section": "Getting Started",
                               "quote": "Close it"}]})");
    // The section was never read, only hit by grep; that is enough to cite it, even for a sentence
    // longer than the phrase searched.
    ASSERT_EQ(toolset.keptClaims().size(), 1u);
    // In search mode the finishing call may not carry an inference either.
    EXPECT_TRUE(call(u"answer"_qs, R"({"claims": [], "inference": "therefore"})").isError);
    // With a claim kept, an empty list means "finish with what passed"; with none kept, the same
    // call is refused.
    const KnowledgeToolResult finished = call(u"answer"_qs, R"({"claims": []})");
    EXPECT_FALSE(finished.isError);
    EXPECT_EQ(finished.text,
              u"Answer accepted: 1 claim(s).\n- Open first (guide.md § Getting Started)"_qs);
    // The model ended the session itself, so the answer is complete even though one claim was
    // dropped.
    EXPECT_FALSE(toolset.answer()->partial);
    EXPECT_EQ(toolset.answer()->stopReason, StopReason::answered);
}

TEST(KnowledgeSolveModeTest, KeepsTheInference)
{
    // The counterpart of the refusal in search mode: here the reasoning is accepted next to the
    // quoted claims.
    KnowledgeToolset solve(KnowledgeOps(toolsetCorpus(), std::make_shared<ServedLedger>()),
                           KnowledgeMode::solve);
    (void)solve.invoke(u"read"_qs, json(R"({"path": "guide.md"})"));
    // The whole document was read, which allows citing any of its sections. The quote is only part
    // of a line, and that is enough.
    const KnowledgeToolResult result =
        solve.invoke(u"answer"_qs, json(R"({"claims": [{"text": "t", "document": "guide.md",
                                           "section": "Other", "quote": "See [layout]"}],
                               "inference": "Links lead to layout."})"));
    EXPECT_FALSE(result.isError) << result.text.toStdString();
    EXPECT_EQ(solve.answer()->inference, u"Links lead to layout."_qs);
}

TEST(GroundingTest, DivergenceNoteBounds)
{
    // The alphabet makes the match length easy to read off: a quote that is right up to "w"
    // matches 23 characters, up to "x" 24.
    const QString body = u"abcdefghijklmnopqrstuvwxyz 0123456789 and more text here"_qs;
    // 23 characters match: no note.
    EXPECT_EQ(divergenceNote(body, u"abcdefghijklmnopqrstuvw!!"_qs), QString());
    // From 24 on there is a note. What remains of the section is short enough to be shown in full,
    // so no ellipsis ends it.
    EXPECT_EQ(
        divergenceNote(body, u"abcdefghijklmnopqrstuvwx!!"_qs),
        u" Your quote matches the section up to \"…abcdefghijklmnopqrstuvwx\" — there the "
        u"section goes on \"yz 0123456789 and more text here\", your quote goes on \"!!\"."_qs);
    // A quote without any word has nothing to compare lines by.
    EXPECT_EQ(closeLines(u"# Head\n\n  x\n"_qs, u"?? !!"_qs), QString());
    // Heading lines are not offered for copying, so a section text with nothing else gives an
    // empty result.
    EXPECT_EQ(closeLines(u"# Head\n"_qs, u"some words"_qs), QString());
}

} // namespace
} // namespace quorl
