/*
 * Pins how one element of a quorl page is cut out into a component file of its own: which lines
 * are refused, what the new file and the rewritten host contain, how names and paths are chosen,
 * and when a long page gets split. Most single extractions go through two helpers that reduce the
 * outcome to either the extraction or a refusal text, so a case reads as source, line and expected
 * strings. Lines passed in count from 0, while the line range in a result counts from 1. The later
 * tests repeat extraction against a size budget and check the advice that the document analyzer
 * words from such a plan.
 */
#include "analyzer/document_analyzer.h"
#include "analyzer/document_measures.h"
#include "analyzer/refactoring/component_extractor.h"
#include "analyzer/refactoring/macro_index.h"
#include "analyzer/refactoring/subtree_lines.h"
#include "analyzer_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

class ComponentExtractorTest : public testing::AnalyzerTest {};

// The reference does not own the instance, so it stays valid only while the object behind shared()
// lives.
const ComponentExtractor& extractor()
{
    return *ComponentExtractor::shared();
}

// A refusal is recorded as a test failure with its reason, and an empty extraction comes back. The
// caller's expectations then still run against empty values, where a bare std::get would throw and
// hide the reason.
ComponentExtraction extracted(const QString& source, int line,
                              const QString& path = u"quorl/home.quorl"_s,
                              const ExtractOptions& options = {}, const QSet<QString>& taken = {},
                              const MacroIndex* index = nullptr)
{
    ExtractOutcome outcome = extractor().extract(source, taken, path, line, index, options);
    if (const auto* refused = std::get_if<ExtractRefused>(&outcome)) {
        ADD_FAILURE() << "refused: " << refused->reason.toStdString();
        return {};
    }
    return std::get<ComponentExtraction>(outcome);
}

// The counterpart of extracted() for cases that must fail. An extraction that goes through yields
// the marker "(extracted)", so an unexpected success shows up as a readable string mismatch. No
// paths are taken and the options keep their defaults.
QString refusal(const QString& source, int line, const MacroIndex* index = nullptr,
                const QString& path = u"quorl/home.quorl"_s)
{
    ExtractOutcome outcome = extractor().extract(source, {}, path, line, index);
    if (const auto* refused = std::get_if<ExtractRefused>(&outcome))
        return refused->reason;
    return u"(extracted)"_s;
}

const QString kCard = u"Column\n"
                      u"  // Шапка профиля\n"
                      u"  Row\n"
                      u"    Text {user.name}\n"
                      u"\n"
                      u"    Text $title\n"
                      u"  Text \"end\"\n"_s;

TEST(SubtreeLinesTest, EndsAtTheFirstLineNoDeeperAndSkipsBlanks)
{
    const QStringList lines = splitSourceLines(u"A\n  B\n\n    C\n\n  D\nE"_s);
    EXPECT_EQ(subtreeEndLine(lines, 0), 5);
    EXPECT_EQ(subtreeEndLine(lines, 1), 3);
    EXPECT_EQ(subtreeEndLine(lines, 5), 5);
    // The list has seven lines, so index 7 is past its end and comes back unchanged.
    EXPECT_EQ(subtreeEndLine(lines, 7), 7);
    // Indentation counts leading spaces only: the tab in front stops the count at 0.
    EXPECT_EQ(indentOf(u"\t  x"), 0);
    EXPECT_EQ(splitSourceLines(u"a\r\nb"_s), (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(ComponentExtractorTest, RefusesUnusableTargetsInOrder)
{
    const QString source = u"import components/x\n"
                           u"@Card\n"
                           u"  Text\n"
                           u"Column\n"
                           u"  #padding all:4\n"
                           u"  spacing: 4\n"
                           u"  // note\n"
                           u"   \n"
                           u"  importantThing\n"
                           u"  Text\n"_s;
    const struct {
        int line;
        QString reason;
    } cases[] = {
        {-1, u"no such line"_s},
        {11, u"no such line"_s},
        {10, u"the line is blank — point at an element"_s},
        {99, u"no such line"_s},
        {7, u"the line is blank — point at an element"_s},
        {6, u"the line is a comment — point at an element"_s},
        {4, u"the line is an object parameter (`#…`) of its element, not an element"_s},
        {5,
         u"the line continues the parameters of the element above (`name:value`), not an element"_s},
        {8, u"the line is an import"_s},
        {0, u"the line is an import"_s},
        {1, u"the line is a declaration, not an element"_s},
        {3, u"this is a root of the file — extract one of its children instead"_s},
    };
    // The line number is streamed into the failure because several cases share the same reason.
    for (const auto& c : cases)
        EXPECT_EQ(refusal(source, c.line), c.reason) << c.line;
}

TEST_F(ComponentExtractorTest, MovesThePieceWithItsReadsAndNamesItFromTheComment)
{
    const ComponentExtraction result = extracted(kCard, 2);
    EXPECT_EQ(result.componentName, u"ShapkaProfilya"_s);
    EXPECT_EQ(result.componentPath, u"quorl/components/shapka_profilya.quorl"_s);
    // Parameters are the root names that the piece reads, in order of first use: {user.name} gives
    // user and $title gives title. The host passes each one on under the same name.
    EXPECT_EQ(result.params, (QStringList{u"user"_s, u"title"_s}));
    // The Row keeps its indent of 2, which already fits a body under a declaration at column 0.
    // The comment loses its indent, since it now stands above that declaration.
    EXPECT_EQ(result.componentSource, u"// Шапка профиля\n"
                                      u"@ShapkaProfilya user:null title:null\n"
                                      u"  Row\n"
                                      u"    Text {user.name}\n"
                                      u"\n"
                                      u"    Text $title\n"_s);
    // The import is written relative to the host, so quorl/home.quorl names
    // components/shapka_profilya without the quorl/ folder or the extension.
    EXPECT_EQ(result.newSource, u"import components/shapka_profilya\n"
                                u"Column\n"
                                u"  $ShapkaProfilya user:$user title:$title\n"
                                u"  Text \"end\"\n"_s);
    EXPECT_EQ(result.startLine, 3);
    EXPECT_EQ(result.endLine, 6);
    EXPECT_EQ(result.movedCommentLines, 1);
    EXPECT_EQ(result.summary(),
              u"home.quorl:3–6 → components/shapka_profilya.quorl  "
              u"($ShapkaProfilya user: title:), комментарий (1 стр.) перенесён"_s);
}

// A wished name takes the place of the one from the comment, so the modes differ only in where the
// comment ends up. The count of moved lines stays 0 for a copy as well, because the host keeps its
// comment.
TEST_F(ComponentExtractorTest, CommentModesDecideWhereTheCommentGoes)
{
    const ComponentExtraction keep =
        extracted(kCard, 2, u"quorl/home.quorl"_s, {CommentMove::keep, u"Header"_s});
    EXPECT_FALSE(keep.componentSource.contains(u"Шапка"_s));
    EXPECT_TRUE(keep.newSource.contains(u"  // Шапка профиля\n  $Header"_s));
    EXPECT_EQ(keep.movedCommentLines, 0);
    const ComponentExtraction copy =
        extracted(kCard, 2, u"quorl/home.quorl"_s, {CommentMove::copy, u"Header"_s});
    EXPECT_TRUE(copy.componentSource.startsWith(u"// Шапка профиля\n@Header"_s));
    EXPECT_TRUE(copy.newSource.contains(u"  // Шапка профиля\n  $Header"_s));
    EXPECT_EQ(copy.movedCommentLines, 0);
}

TEST_F(ComponentExtractorTest, NamesComeOutSafeAndUnique)
{
    const QString source = u"@Row2\n  Text\nColumn\n  Row\n    Text\n"_s;
    const struct {
        const char* what;
        std::optional<QString> wished;
        QSet<QString> taken;
        QString name;
        QString path;
    } cases[] = {
        {"from the element", std::nullopt, {}, u"Row"_s, u"components/row.quorl"_s},
        {"file taken",
         std::nullopt,
         {u"components/row.quorl"_s},
         u"Row3"_s,
         u"components/row_3.quorl"_s}, // Row2 is declared by the host
        {"path characters dropped", u"../../x"_s, {}, u"X"_s, u"components/x.quorl"_s},
        {"Russian transliterated", u"Кнопка"_s, {}, u"Knopka"_s, u"components/knopka.quorl"_s},
        {"empty", u""_s, {}, u"Part"_s, u"components/part.quorl"_s},
        {"words joined",
         u"user card row"_s,
         {},
         u"UserCardRow"_s,
         u"components/user_card_row.quorl"_s},
    };
    for (const auto& c : cases) {
        const ComponentExtraction result =
            extracted(source, 3, u"home.quorl"_s, {CommentMove::move, c.wished}, c.taken);
        EXPECT_EQ(result.componentName, c.name) << c.what;
        EXPECT_EQ(result.componentPath, c.path) << c.what;
    }
    // Control for the next check: the same source and line extract under a derived name, so the
    // refusal below comes from the wished name alone. The first 10 characters of the marker leave
    // out its closing bracket.
    EXPECT_EQ(refusal(source, 3).left(10), u"(extracted"_s);
    // A name of 300 characters is refused rather than cut short.
    ExtractOutcome tooLong = extractor().extract(source, {}, u"home.quorl"_s, 3, nullptr,
                                                 {CommentMove::move, QString(300, u'a')});
    ASSERT_TRUE(std::holds_alternative<ExtractRefused>(tooLong));
    // A trailing number becomes a word of its own, which is why Row3 is stored as row_3.
    EXPECT_EQ(snakeFileStem(u"CardRow2"_s), u"card_row_2"_s);
    EXPECT_EQ(snakeFileStem(u"Part"_s), u"part"_s);
}

TEST_F(ComponentExtractorTest, AHostInComponentsImportsByTheBareStemAndKeepsCrlf)
{
    // The host already lies in a components folder, so the new file goes beside it instead of into
    // a nested one, and the import needs only the stem. The last host line has no line break and
    // must not gain one.
    const ComponentExtraction result =
        extracted(u"Column\r\n  Row\r\n    Text\r\n  Text"_s, 1, u"quorl/components/panel.quorl"_s);
    EXPECT_EQ(result.componentPath, u"quorl/components/row.quorl"_s);
    EXPECT_EQ(result.newSource, u"import row\r\nColumn\r\n  $Row\r\n  Text"_s);
    EXPECT_EQ(result.componentSource, u"@Row\r\n  Row\r\n    Text\r\n"_s);
    // An import already there is left alone.
    const ComponentExtraction again =
        extracted(u"import row\nColumn\n  Row\n    Text\n"_s, 2, u"quorl/components/panel.quorl"_s,
                  {CommentMove::move, u"Row"_s});
    // The match runs on into Column, so a second import line or a repeated name on the first one
    // would fail it.
    EXPECT_TRUE(again.newSource.startsWith(u"import row\nColumn"_s));
}

TEST_F(ComponentExtractorTest, MacrosTheComponentCallsAreImportedOrRefused)
{
    // No index is passed here: the clash is found from the @Card declaration in the host source
    // itself.
    const QString sameFile = u"@Card\n  Text\nColumn\n  Row\n    $Card\n"_s;
    EXPECT_EQ(
        refusal(sameFile, 3),
        u"the piece calls `$Card`, and `@Card` is declared in this same file — a component is "
        u"a separate file and cannot see it. Move the declaration into its own file under "
        u"`components/` first"_s);

    // Two declaring files, one inside components/ and one outside. The first can be reached from a
    // new component by its bare stem, the second only through `..`, which imports do not allow.
    const MacroIndex index = MacroIndex::fromFiles({
        {u"quorl/components/card.quorl"_s, u"@Card\n  Text\n"_s},
        {u"quorl/shared/badge.quorl"_s, u"@Badge\n  Text\n"_s},
    });
    const QString host = u"import components/card shared/badge\nColumn\n  Row\n    $Card\n"_s;
    // The host imports components/card, but the component sits next to that file, so the path is
    // rewritten to card. The unused shared/badge import is not carried along.
    const ComponentExtraction carried = extracted(host, 2, u"quorl/home.quorl"_s, {}, {}, &index);
    EXPECT_TRUE(carried.componentSource.startsWith(u"import card\n@Row\n"_s))
        << carried.componentSource.toStdString();
    EXPECT_EQ(
        refusal(u"import components/card shared/badge\nColumn\n  Row\n    $Badge\n"_s, 2, &index),
        u"the piece calls a macro from `shared/badge`, and a component in `components/` "
        u"cannot import that file: imports are relative to the importing file and `..` is "
        u"not allowed. Move `shared/badge` under `components/` first"_s);
}

TEST(MacroIndexTest, ListsDeclaringFilesWithComponentsFirst)
{
    // Only a declaration at column 0 counts, so the commented @Not and the indented one are
    // ignored. The second @Card in z.quorl adds no second entry, and the one in a.quorl counts
    // without a final newline.
    const MacroIndex index = MacroIndex::fromFiles({
        {u"quorl/z.quorl"_s, u"@Card\n@Card\n"_s},
        {u"quorl/components/card.quorl"_s, u"// @Not\n@Card x:1\n"_s},
        {u"quorl/a.quorl"_s, u"  @Indented\n@Card"_s},
    });
    // The files go in as z, components/card, a. They come out with the components folder first and
    // the rest in alphabetical order, without the extension.
    EXPECT_EQ(index.pathsFor(u"Card"_s),
              (QStringList{u"quorl/components/card"_s, u"quorl/a"_s, u"quorl/z"_s}));
    EXPECT_TRUE(index.pathsFor(u"Not"_s).isEmpty());
    EXPECT_TRUE(index.pathsFor(u"Indented"_s).isEmpty());
}

// Builds count lines, each with its own newline. Placed after an element at a smaller indent they
// become its children, so that element's subtree is count + 1 lines long.
QString lines(int count, int indent, const QString& text)
{
    QString result;
    for (int i = 0; i < count; ++i)
        result += QString(indent, u' ') + text + u'\n';
    return result;
}

TEST_F(ComponentExtractorTest, TheReplyBudgetIsInclusive)
{
    // The final newline does not count as one more line: 250 lines still fit and 251 do not.
    EXPECT_TRUE(quorlFitsOneReply(lines(250, 0, u"T"_s)));
    EXPECT_FALSE(quorlFitsOneReply(lines(251, 0, u"T"_s)));
    // 12287 characters plus the newline make 12288, the largest size that fits. The extra
    // character below makes 12289 while the line count stays far under its own limit.
    const QString exact = QString(12287, u'a') + u'\n';
    EXPECT_TRUE(quorlFitsOneReply(exact));
    EXPECT_FALSE(quorlFitsOneReply(exact + u'a'));
}

TEST_F(ComponentExtractorTest, ExtractsTheLargestChildrenUntilTheTextFits)
{
    // One root looked through to its single child; three pieces of 200, 90 and 20 lines.
    const QString source = u"Scaffold\n  Column\n"_s + u"    Row\n"_s + lines(199, 6, u"Text"_s) +
                           u"    Stack\n"_s + lines(89, 6, u"Text"_s) + u"    Card\n"_s +
                           lines(19, 6, u"Text"_s) + u"    Text\n"_s;
    // The page has 2 + 200 + 90 + 20 + 1 = 313 lines. Were it to fit, nothing would be extracted
    // and the checks below would lose their point.
    ASSERT_FALSE(quorlFitsOneReply(source));
    const ExtractUntilFitsResult result =
        extractor().extractUntilFits(source, {}, u"quorl/home.quorl"_s, nullptr);
    // One extraction is enough: the 200 lines of the Row shrink to one call and one import line is
    // added, which leaves 313 - 200 + 2 = 115 lines.
    ASSERT_EQ(result.extractions.size(), 1u);
    EXPECT_EQ(result.extractions[0].componentName, u"Row"_s);
    EXPECT_TRUE(quorlFitsOneReply(result.finalSource));
    // The plan must agree with the real run on the choice of piece. Its lineCount is the Row
    // itself plus its 199 children.
    const std::vector<ExtractCandidate> plan =
        extractor().planUntilFits(source, u"quorl/home.quorl"_s);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].name, u"Row"_s);
    EXPECT_EQ(plan[0].lineCount, 200);

    // A text that fits, or that has nothing of 15 lines, stays as it is.
    const QString flat = lines(300, 0, u"Text"_s);
    EXPECT_EQ(extractor().extractUntilFits(flat, {}, u"a.quorl"_s, nullptr).finalSource, flat);
    EXPECT_TRUE(extractor().planUntilFits(flat, u"a.quorl"_s).empty());
}

TEST_F(ComponentExtractorTest, ARefusedCandidateIsSkippedAndNamesStayApart)
{
    // The largest piece calls a macro of the same file; the next ones are taken instead.
    const QString source = u"@Card\n  Text\nColumn\n  Row\n    $Card\n"_s +
                           lines(200, 4, u"Text"_s) + u"  Row\n"_s + lines(40, 4, u"Text"_s) +
                           u"  Row\n"_s + lines(40, 4, u"Text"_s);
    const ExtractUntilFitsResult result =
        extractor().extractUntilFits(source, {}, u"quorl/home.quorl"_s, nullptr);
    // The first Row, 202 lines with its $Card call, is refused. The page has 287 lines, and taking
    // one of the 41-line Rows leaves 287 - 41 + 2 = 248, just inside 250. The refused piece does
    // not use up the name Row.
    ASSERT_EQ(result.extractions.size(), 1u);
    EXPECT_EQ(result.extractions[0].componentName, u"Row"_s);
    EXPECT_TRUE(quorlFitsOneReply(result.finalSource));

    // Three equal pieces of 151 lines make a page of 454. The first extraction leaves 305 lines,
    // still too many; the second leaves 155, as its import joins the existing line, so the third
    // Row stays in place.
    const QString twice = u"Column\n  Row\n"_s + lines(150, 4, u"Text"_s) + u"  Row\n"_s +
                          lines(150, 4, u"Text"_s) + u"  Row\n"_s + lines(150, 4, u"Text"_s);
    const ExtractUntilFitsResult split =
        extractor().extractUntilFits(twice, {}, u"quorl/home.quorl"_s, nullptr);
    ASSERT_EQ(split.extractions.size(), 2u);
    // Nothing was passed as taken, so row_2 shows that each extraction takes the earlier ones into
    // account. Among pieces of equal size the one higher up goes first.
    EXPECT_EQ(split.extractions[0].componentPath, u"quorl/components/row.quorl"_s);
    EXPECT_EQ(split.extractions[1].componentPath, u"quorl/components/row_2.quorl"_s);
    EXPECT_TRUE(split.finalSource.startsWith(
        u"import components/row components/row_2\nColumn\n  $Row\n  $Row2\n  Row\n"_s));
}

TEST_F(ComponentExtractorTest, AnOverLongPageNamesTheComponentsItWouldExtract)
{
    const QString page = u"Column\n  // Profile header\n  Row\n"_s + lines(200, 4, u"Text"_s) +
                         u"  Stack\n"_s + lines(200, 4, u"Text"_s);
    QuorlDocumentAnalyzer::Options options;
    // Handing the extractor to the validator chain is what lets the message name concrete
    // components; the default analyzer further down gets none.
    options.validators = defaultValidatorChain(ComponentExtractor::shared());
    const AnalysisResult result = QuorlDocumentAnalyzer(options).analyze(page);
    const auto found = std::find_if(result.diagnostics.begin(), result.diagnostics.end(),
                                    [](const Diagnostic& d) { return d.code == u"file_too_long"; });
    ASSERT_NE(found, result.diagnostics.end());
    // The 202 lines are the Row, its 200 children and the comment that moves with it. Taking them
    // out of 404 leaves 204, so the Stack need not be named.
    EXPECT_TRUE(found->message.contains(u"extracts ProfileHeader (202 lines) into `components/`"_s))
        << found->message.toStdString();
    // Without an extractor the same finding still appears, but its advice is to split the page by
    // hand.
    const AnalysisResult unplanned = QuorlDocumentAnalyzer().analyze(page);
    const auto advice =
        std::find_if(unplanned.diagnostics.begin(), unplanned.diagnostics.end(),
                     [](const Diagnostic& d) { return d.code == u"file_too_long"; });
    ASSERT_NE(advice, unplanned.diagnostics.end());
    EXPECT_TRUE(advice->message.contains(u"by hand"_s));
}

} // namespace
} // namespace quorl
