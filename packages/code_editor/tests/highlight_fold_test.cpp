/*
 * Checks how a line of code gets its colours and which lines remain on screen when blocks are
 * folded. The highlighter is given the whole text through updateContent, then asked for one line
 * at a time together with an analysis; its token source can be replaced by a lambda, so most tests
 * choose the ranges themselves and count the computations. The fold tests toggle line indexes in a
 * FoldState and pass the document to each query, because the state is independent of any one
 * document. A contrast check between the two groups covers the light versions of the token
 * colours.
 */
#include "analyzer/analysis_result.h"
#include "code_editor/document_lines.h"
#include "code_editor/fold_state.h"
#include "code_editor/syntax_highlighter.h"
#include "design_tokens/quorl_colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// Lines and columns count from zero and the end column is exclusive: tokenOf(0, 0, 0, 4, ...)
// covers the four letters of "Text" and not the blank after them.
SemanticToken tokenOf(int startLine, int startColumn, int endLine, int endColumn,
                      SemanticTokenType type)
{
    SemanticToken token;
    token.range.start.line = startLine;
    token.range.start.column = startColumn;
    token.range.end.line = endLine;
    token.range.end.column = endColumn;
    token.type = type;
    return token;
}

// Each call returns a separate object although the parsed text is the same, so two results can be
// told apart by address.
std::shared_ptr<const AnalysisResult> anAnalysis()
{
    return std::make_shared<const AnalysisResult>(AnalyzingParser::parse(u"Text"_s));
}

constexpr std::uint32_t kString = 0xFFCE9178;
constexpr std::uint32_t kElement = 0xFF569CD6;

// The callback fails the test if it runs, so this proves both the plain run and that the token
// source is left alone while the analysis is null.
TEST(SyntaxHighlighterTest, WithoutAnAnalysisALineIsOnePlainRun)
{
    SyntaxHighlighter highlighter([](const AnalysisResult&, const QString&) {
        ADD_FAILURE() << "no tokens without an analysis";
        return std::vector<SemanticToken>();
    });
    highlighter.updateContent(u"Text \"a\""_s);
    EXPECT_EQ(highlighter.highlightLine(u"Text \"a\""_s, 0, nullptr),
              (std::vector<HighlightRun>{{u"Text \"a\""_s, std::nullopt}}));
}

TEST(SyntaxHighlighterTest, ATokenOverThreeLinesColoursEachPartAndTokensAreComputedOnce)
{
    SyntaxHighlighter highlighter([](const AnalysisResult&, const QString&) {
        return std::vector<SemanticToken>{tokenOf(0, 0, 0, 4, SemanticTokenType::element),
                                          tokenOf(0, 5, 2, 3, SemanticTokenType::string)};
    });
    const QString text = u"Text \"one\ntwo\nthr\" x"_s;
    highlighter.updateContent(text);
    const auto analysis = anAnalysis();
    EXPECT_EQ(highlighter.highlightLine(u"Text \"one"_s, 0, analysis),
              (std::vector<HighlightRun>{
                  {u"Text"_s, kElement}, {u" "_s, std::nullopt}, {u"\"one"_s, kString}}));
    EXPECT_EQ(highlighter.highlightLine(u"two"_s, 1, analysis),
              (std::vector<HighlightRun>{{u"two"_s, kString}}));
    EXPECT_EQ(highlighter.highlightLine(u"thr\" x"_s, 2, analysis),
              (std::vector<HighlightRun>{{u"thr"_s, kString}, {u"\" x"_s, std::nullopt}}));
    // Three lines were asked for with one text and one analysis, so the tokens of the first
    // request have to serve the other two.
    EXPECT_EQ(highlighter.tokenComputations(), 1);
}

TEST(SyntaxHighlighterTest, UntilTheNextAnalysisTheOldRangesColourTheNewText)
{
    // The element name's range comes from the analysis, whatever the text.
    const auto before = anAnalysis();
    const auto after = anAnalysis();
    // The lambda tells the results apart by address, so both have to stay alive for the whole
    // test. The old one yields a range of 4 columns, the new one a range of 5.
    SyntaxHighlighter highlighter([&](const AnalysisResult& result, const QString&) {
        const int length = &result == before.get() ? 4 : 5;
        return std::vector<SemanticToken>{tokenOf(0, 0, 0, length, SemanticTokenType::element)};
    });
    highlighter.updateContent(u"Text a"_s);
    ASSERT_EQ(highlighter.highlightLine(u"Text a"_s, 0, before).front().text, u"Text"_s);

    // "XText a": the view asks with the old result until the new one arrives.
    highlighter.updateContent(u"XText a"_s);
    EXPECT_EQ(highlighter.highlightLine(u"XText a"_s, 0, before),
              (std::vector<HighlightRun>{{u"XTex"_s, kElement}, {u"t a"_s, std::nullopt}}))
        << "the old token ranges over the new text";
    EXPECT_EQ(highlighter.highlightLine(u"XText a"_s, 0, after).front().text, u"XText"_s);
    // One computation for the first text, one after updateContent changed the text under the same
    // analysis, and one when the analysis changed under the same text. Tokens kept from an earlier
    // pair would make this number smaller.
    EXPECT_EQ(highlighter.tokenComputations(), 3);
}

TEST(SyntaxHighlighterTest, TheRealTokenProviderColoursAnElementLine)
{
    SyntaxHighlighter highlighter;
    const QString text = u"Text \"hello\""_s;
    highlighter.updateContent(text);
    const auto analysis = std::make_shared<const AnalysisResult>(AnalyzingParser::parse(text));
    const std::vector<HighlightRun> runs = highlighter.highlightLine(text, 0, analysis);
    QString joined;
    for (const HighlightRun& run : runs)
        joined += run.text;
    // The runs have to add up to the line exactly: a lost or doubled character would put the drawn
    // text out of step with the document.
    EXPECT_EQ(joined, text);
    EXPECT_EQ(runs.front(), (HighlightRun{u"Text"_s, kElement}));
}

TEST(SyntaxHighlighterTest, LeadingWordColours)
{
    SyntaxHighlighter highlighter;
    struct Case {
        QString line;
        std::uint32_t colour;
    };
    // These colours come from the line alone, with neither content nor analysis supplied. After a
    // dollar sign the next letter decides: a capital as in $Card gets the colour of @card, while
    // $count and a bare $ share another. Indentation is skipped, and a blank or empty line gets a
    // colour too.
    const Case cases[] = {
        {u"   "_s, 0xFFD4D4D4},        {QString(), 0xFFD4D4D4},     {u"  @card x"_s, 0xFFC586C0},
        {u"  $Card"_s, 0xFFC586C0},    {u"  $count"_s, 0xFF4EC9B0}, {u"$"_s, 0xFF4EC9B0},
        {u"  #header:"_s, 0xFFD4D4D4}, {u":#slot"_s, 0xFFD4D4D4},   {u"import \"a\""_s, 0xFFC586C0},
        {u"  Column"_s, kElement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(highlighter.leadingTokenColor(c.line), c.colour);
    }
}

// ---- Folding

DocumentLines foldLines()
{
    // 0..2 above the block, 3..7 the block, 8..9 blank, 10 at the indentation of line 3.
    return DocumentLines::fromText(u"Root\n  A\n\n  Block\n    a\n    b\n      c\n    d\n\n  \n"
                                   u"  Next\n  Last\n"_s);
}

// WCAG's contrast ratio of two opaque colours.
double contrast(std::uint32_t a, std::uint32_t b)
{
    // The mask inside channel drops the bits above the wanted byte, so alpha plays no part in the
    // result. That is why both colours have to be opaque.
    const auto luminance = [](std::uint32_t argb) {
        const auto channel = [](std::uint32_t value) {
            const double c = double(value & 0xFF) / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant. The result runs
    // from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(SyntaxHighlighterTest, EveryTokenColourReadsOnTheLightEditor)
{
    const std::uint32_t page = QuorlColors::light().backgroundPage.value();
    // The cast relies on the token types being numbered from 0 without gaps up to the count. A new
    // type is then checked here without a change to the test.
    for (int type = 0; type < kSemanticTokenTypeCount; ++type) {
        SCOPED_TRACE(type);
        const std::uint32_t dark = semanticTokenColor(SemanticTokenType(type));
        // 4.5 is the least contrast WCAG's AA level accepts for text of normal size.
        EXPECT_GE(contrast(lightCodeColor(dark), page), 4.5);
    }
    EXPECT_GE(contrast(lightCodeColor(kPlainCodeColor), page), 4.5);
    EXPECT_EQ(lightCodeColor(0xFF123456), 0xFF123456u) << "other colours stay";
}

TEST(FoldStateTest, WhichLinesCanFold)
{
    const DocumentLines lines = foldLines();
    FoldState folds;
    struct Case {
        int line;
        bool canFold;
        int end;
    };
    const Case cases[] = {
        {0, true, 12}, {1, false, 2}, {2, false, 12},  {3, true, 9},
        {5, true, 6},  {6, false, 6}, {11, false, 12}, {12, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(folds.canFold(c.line, lines), c.canFold);
        EXPECT_EQ(folds.foldEndLine(c.line, lines), c.end);
    }
    // Blank lines between a line and its deeper child do not stop it folding.
    EXPECT_TRUE(folds.canFold(0, DocumentLines::fromText(u"a\n\n  b"_s)));
    EXPECT_FALSE(folds.canFold(0, DocumentLines::fromText(u"a\n\n"_s)));
}

TEST(FoldStateTest, CollapsingHidesTheBlockAndTheBlankLinesAfterIt)
{
    const DocumentLines lines = foldLines();
    FoldState folds;
    int notified = 0;
    Subscription listening = folds.addListener([&] { ++notified; });
    folds.toggleFold(3, lines);
    EXPECT_EQ(folds.computeVisibleLines(lines), (std::vector<int>{0, 1, 2, 3, 10, 11, 12}));
    // A fold inside a collapsed one changes nothing of what is shown.
    folds.toggleFold(5, lines);
    EXPECT_EQ(folds.computeVisibleLines(lines), (std::vector<int>{0, 1, 2, 3, 10, 11, 12}));
    folds.toggleFold(3, lines);
    EXPECT_EQ(folds.computeVisibleLines(lines),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}));
    // A line that cannot fold is not collapsed, but listeners still hear of it.
    folds.toggleFold(1, lines);
    EXPECT_FALSE(folds.isCollapsed(1));
    EXPECT_EQ(notified, 4);
}

TEST(FoldStateTest, AFoldStaysAtItsIndexWhenLinesAreInsertedAbove)
{
    DocumentLines lines = DocumentLines::fromText(u"a\n  b\nc\n\nd"_s);
    FoldState folds;
    folds.toggleFold(0, lines);
    lines.insert(0, {u"x"_s});
    EXPECT_TRUE(folds.isCollapsed(0));
    // Line 0 ("x") can no longer fold: only the blank lines right below it would hide.
    EXPECT_EQ(folds.computeVisibleLines(lines), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    DocumentLines blanks = DocumentLines::fromText(u"x\n\n\ny"_s);
    FoldState other;
    other.toggleFold(0, DocumentLines::fromText(u"x\n  y"_s));
    EXPECT_EQ(other.computeVisibleLines(blanks), (std::vector<int>{0, 3}));
}

} // namespace
} // namespace quorl
