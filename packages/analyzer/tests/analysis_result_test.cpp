/*
 * Tests the positions kept beside a parsed tree, from the parse that records them to the questions
 * asked of them. The fixture tests parse short sources and compare ranges, parameter lines and
 * indentation findings with offsets counted by hand. The plain tests fill the tables directly, to
 * reach spans, repeated writes and address patterns that a parse would not readily give. Offsets,
 * lines and columns count from zero, and a range ends just before its end offset.
 */
#include "analyzer/analysis_result.h"
#include "analyzer/analyzing_observer.h"
#include "analyzer/param_locator.h"

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace quorl {
namespace {

// An engine made current for the test, as markup parsing needs one.
class AnalysisResultTest : public ::testing::Test {
protected:
    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and they are destroyed in reverse, so the scope ends while its engine still
    // exists.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

std::shared_ptr<QuorlElement> namedElement(const QString& name)
{
    auto made = std::make_shared<QuorlSingleElement>();
    made->setName(name);
    return made;
}

// The end is exclusive, so the length is the plain difference: offsets 7 to 15 cover eight
// characters.
QString coveredSourceText(const QString& source, const SourceRange& range)
{
    return source.mid(range.start.offset, range.end.offset - range.start.offset);
}

// One "name 'covered text'" line per recorded element, in recording order.
QStringList recordedElementTexts(const AnalysisResult& result, const QString& source)
{
    QStringList lines;
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& recorded, const SourceRange& range) {
            lines.append(recorded->name() + QStringLiteral(" '") +
                         coveredSourceText(source, range) + u'\'');
        });
    return lines;
}

// One "text of the line from the offset -> owner name" line per parameter line.
QStringList paramLineTexts(const AnalysisResult& result, const QString& source)
{
    QStringList lines;
    for (const ParamLineOwners::Entry& entry : result.paramLineOwners().entries()) {
        // The last line may have no line break; the length of -1 then takes everything up to the
        // end of the source.
        const qsizetype lineBreak = source.indexOf(u'\n', entry.offset);
        const QString text =
            source.mid(entry.offset, lineBreak < 0 ? -1 : lineBreak - entry.offset);
        lines.append(text + QStringLiteral(" -> ") + entry.element->name());
    }
    return lines;
}

// Returns the first match in recording order, or null. The pointer is not an owning one, so the
// result must stay alive while a test uses it.
const QuorlElement* recordedElementNamed(const AnalysisResult& result, const QString& name)
{
    for (const ElementRanges::Entry& entry : result.ranges().entries()) {
        if (entry.element->name() == name)
            return entry.element.get();
    }
    return nullptr;
}

// ---- The positioned parse

TEST_F(AnalysisResultTest, RecordsEachElementLineAndItsParameterLines)
{
    const QString source = QStringLiteral("Page\n"
                                          "  Box a: 1\n"
                                          "    width: 2\n"
                                          "    Text 'hi'\n"
                                          "    #style\n"
                                          "      color: red\n"
                                          "  Row\n"
                                          "    height: 3");
    const AnalysisResult result = AnalyzingParser::parse(source);
    // An element's range covers its own line without the indentation: parameters on that line
    // belong to it, while those on lines below do not. That is why Box shows "a: 1" but not
    // "width: 2".
    EXPECT_EQ(recordedElementTexts(result, source),
              (QStringList{QStringLiteral("Page 'Page'"), QStringLiteral("Box 'Box a: 1'"),
                           QStringLiteral("Text 'Text 'hi''"), QStringLiteral("#style '#style'"),
                           QStringLiteral("Row 'Row'")}));
    // The owner is the nearest element the line is indented under, so "color" goes to #style and
    // not to the Box around it.
    EXPECT_EQ(paramLineTexts(result, source), (QStringList{QStringLiteral("width: 2 -> Box"),
                                                           QStringLiteral("color: red -> #style"),
                                                           QStringLiteral("height: 3 -> Row")}));
    EXPECT_TRUE(result.diagnostics.empty());
    ASSERT_TRUE(result.root());
    EXPECT_EQ(result.sourceMap().lineCount(), 8);

    const std::optional<SourceRange> box =
        result.rangeOfElement(recordedElementNamed(result, u"Box"_qs));
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->start.line, 1);
    EXPECT_EQ(box->start.column, 2);
    EXPECT_EQ(box->end.line, 1);
    // The text "Box a: 1" is eight characters long and starts at column 2, so it ends at column
    // 10.
    EXPECT_EQ(box->end.column, 10);
    EXPECT_EQ(result.locationForOffset(box->end.offset).line, 1);
}

TEST_F(AnalysisResultTest, TheLastLineEndsAtTheEndOfTheSource)
{
    const QString source = QStringLiteral("Box\n  Text 'hi'");
    const AnalysisResult result = AnalyzingParser::parse(source);
    // No line break closes the Text line, so its end has to come from the length of the source: it
    // starts at 6 and ends at 15.
    EXPECT_EQ(recordedElementTexts(result, source),
              (QStringList{QStringLiteral("Box 'Box'"), QStringLiteral("Text 'Text 'hi''")}));
}

TEST_F(AnalysisResultTest, ExpansionCopiesHaveNoRange)
{
    const QString source = QStringLiteral("@Card\n  Box\nPage\n  $Card");
    const AnalysisResult result = AnalyzingParser::parse(source);
    // The use "$Card" stays in the record although the tree no longer holds it, and Box appears
    // once, from the declaration.
    EXPECT_EQ(recordedElementTexts(result, source),
              (QStringList{QStringLiteral("@Card '@Card'"), QStringLiteral("Box 'Box'"),
                           QStringLiteral("Page 'Page'"), QStringLiteral("$Card '$Card'")}));

    // The use was replaced by its expansion, which holds a copy of the body.
    const std::vector<QuorlElementRef> pageChildren =
        result.root()->children().at(1)->childElements();
    ASSERT_EQ(pageChildren.size(), 1u);
    const QuorlElementRef& expansion = pageChildren.front();
    EXPECT_EQ(expansion->name(), QStringLiteral("Macros"));
    EXPECT_FALSE(result.rangeOfElement(expansion.get()));
    const std::vector<QuorlElementRef> body = expansion->childElements();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body.front()->name(), QStringLiteral("Box"));
    // Ranges are looked up by the element's address, so the copy has none even though its name
    // equals that of the recorded Box.
    EXPECT_FALSE(result.rangeOfElement(body.front().get()));
    // The definition's own body was recorded.
    EXPECT_TRUE(result.rangeOfElement(recordedElementNamed(result, u"Box"_qs)));
    EXPECT_FALSE(result.rangeOfElement(nullptr));
}

TEST_F(AnalysisResultTest, AParameterOnAContinuationLineIsFoundThroughItsLines)
{
    const QString source = QStringLiteral("Box a: 1\n  Text\n  maxWidth: 200\n");
    const AnalysisResult result = AnalyzingParser::parse(source);
    const QuorlElement* box = recordedElementNamed(result, u"Box"_qs);
    const SourceRange boxLine = *result.rangeOfElement(box);
    const QString name = QStringLiteral("maxWidth");

    EXPECT_FALSE(locateParamValue(result.sourceMap(), source, boxLine, name));
    const std::optional<ParamValueSpan> span = locateParamValueDeep(
        result.sourceMap(), source, result.paramLineOffsetsOf(box), boxLine, name);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(coveredSourceText(source, span->nameRange), name);
    EXPECT_EQ(coveredSourceText(source, span->valueRange), QStringLiteral("200"));
    EXPECT_EQ(span->valueRange.start.line, 2);
}

// ---- Questions about places

TEST_F(AnalysisResultTest, ParameterLinesAnswerForTheirOwnerOnly)
{
    // Lines start at 0, 9, 16, 23, 30 and 34; the parameter text at 11, 25 and 36.
    const QString source = QStringLiteral("Box a: 1\n  b: 2\n  Text\n  c: 3\nRow\n  d: 4");
    const AnalysisResult result = AnalyzingParser::parse(source);
    const QuorlElement* box = recordedElementNamed(result, u"Box"_qs);
    const QuorlElement* text = recordedElementNamed(result, u"Text"_qs);
    const QuorlElement* row = recordedElementNamed(result, u"Row"_qs);
    ASSERT_TRUE(box && text && row);

    // The child Text between the two lines does not end Box's parameters: 11 and 25 both belong to
    // it.
    EXPECT_EQ(result.paramLineOffsetsOf(box), (std::vector<int>{11, 25}));
    EXPECT_EQ(result.paramLineOffsetsOf(row), (std::vector<int>{36}));
    EXPECT_TRUE(result.paramLineOffsetsOf(text).empty());

    // Any offset on the line counts, its indentation and its line break included.
    for (const int offset : {9, 11, 15})
        EXPECT_EQ(result.ownerElementForLine(offset), box) << offset;
    EXPECT_EQ(result.ownerElementForLine(38), row);
    EXPECT_EQ(result.ownerElementForLine(3), nullptr);  // the element's own line
    EXPECT_EQ(result.ownerElementForLine(18), nullptr); // a child's line

    EXPECT_TRUE(result.isParamLineOfElement(1, box));
    EXPECT_TRUE(result.isParamLineOfElement(3, box));
    EXPECT_FALSE(result.isParamLineOfElement(0, box));
    EXPECT_FALSE(result.isParamLineOfElement(1, text));
    EXPECT_FALSE(result.isParamLineOfElement(5, box));
    EXPECT_TRUE(result.isParamLineOfElement(5, row));
}

TEST(ElementAtOffsetTest, PicksTheInnermostRecordedElement)
{
    auto ranges = std::make_shared<ElementRanges>();
    const auto parent = namedElement(u"Parent"_qs);
    const auto child = namedElement(u"Child"_qs);
    const auto twin = namedElement(u"Twin"_qs);
    const auto empty = namedElement(u"Empty"_qs);
    const auto later = namedElement(u"Later"_qs);
    // The spans overlap on purpose. At 25 the parent (length 20), child and twin (10 each) and
    // later (28) all match, and the shortest recorded first is the answer.
    ranges->insert(parent, {10, 30});
    ranges->insert(child, {20, 30});
    ranges->insert(twin, {20, 30}); // same length as child: the earlier one wins
    // An empty span holds no offset, not even its own start, so it cannot win at 25 in spite of
    // being the shortest.
    ranges->insert(empty, {25, 25});
    ranges->insert(later, {12, 40}); // longer, recorded later: never replaces a shorter one
    // A second insert of the same element is refused and leaves the first span as it was.
    EXPECT_FALSE(ranges->insert(parent, {0, 1}));
    EXPECT_EQ(ranges->find(parent.get()), (ElementSpan{10, 30}));

    const AnalysisResult result(ranges, nullptr, SourceMap::fromString(QString(50, u' ')));
    EXPECT_EQ(result.elementAtOffset(25), child.get());
    EXPECT_EQ(result.elementAtOffset(20), child.get());
    EXPECT_EQ(result.elementAtOffset(15), parent.get());
    EXPECT_EQ(result.elementAtOffset(10), parent.get());
    // At 30 the parent and the child have just ended, which leaves the longer span from 12 to 40.
    // At 40 that one has ended too, and nothing is found.
    EXPECT_EQ(result.elementAtOffset(30), later.get());
    EXPECT_EQ(result.elementAtOffset(11), parent.get());
    EXPECT_EQ(result.elementAtOffset(40), nullptr);
    EXPECT_EQ(result.elementAtOffset(9), nullptr);
    EXPECT_EQ(result.elementAtOffset(-1), nullptr);
}

TEST(ElementRangesTest, EachElementKeepsItsFirstSpanAndParentWhateverIsRecordedAfterIt)
{
    ElementRanges ranges;
    const auto parent = namedElement(u"Parent"_qs);
    std::vector<std::shared_ptr<QuorlElement>> elements;
    for (int i = 0; i < 40; ++i)
        elements.push_back(namedElement(QString::number(i)));
    // A null element is refused and takes no entry, so the count below is exactly 40.
    EXPECT_FALSE(ranges.insert(nullptr, {0, 1}));
    for (int i = 0; i < 40; ++i) {
        // Odd elements get a parent and even ones none. The repeats offer a parent to both, so an
        // even element that picked one up later would show in the checks below.
        EXPECT_TRUE(ranges.insert(elements[std::size_t(i)], {i, i + 1}, i % 2 ? parent : nullptr));
        // Asked again at once and after others: the first span and parent stay.
        EXPECT_FALSE(ranges.insert(elements[std::size_t(i)], {100, 200}, parent));
        EXPECT_FALSE(ranges.insert(elements[std::size_t(i / 2)], {100, 200}, parent));
    }
    ASSERT_EQ(ranges.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const QuorlElement* element = elements[std::size_t(i)].get();
        EXPECT_TRUE(ranges.contains(element));
        EXPECT_EQ(ranges.find(element), (ElementSpan{i, i + 1}));
        EXPECT_EQ(ranges.parsedParentOf(element), i % 2 ? parent.get() : nullptr);
        EXPECT_EQ(ranges.entries()[std::size_t(i)].element.get(), element);
    }
    // Being named as a parent does not record an element: it has no span or parent until it is
    // inserted itself.
    EXPECT_FALSE(ranges.contains(parent.get()));
    EXPECT_EQ(ranges.find(parent.get()), std::nullopt);
    EXPECT_EQ(ranges.parsedParentOf(parent.get()), nullptr);
}

// The address index under the ranges: addresses packed close, spread by a page (alike in all low
// bits) and by odd strides, with and without room made first, through several growths.
TEST(ElementPositionsTest, EveryAddressKeepsItsPositionThroughGrowth)
{
    struct Case {
        std::size_t count;
        std::size_t stride;
        std::size_t reserved;
    };
    // Two of the cases reserve fewer places than they use, 8 for 3000 and 2500 for 5000, so the
    // index has to grow after a reservation as well.
    const Case cases[] = {{1, 16, 0},      {8, 16, 0},      {9, 16, 0},    {100, 320, 0},
                          {100, 320, 100}, {3000, 4096, 0}, {3000, 48, 8}, {5000, 24, 2500}};
    // Large enough for the widest case and the one address past its last: 3000 steps of 4096
    // bytes, and one more. The addresses serve as keys and are never read through as elements.
    static std::vector<char> memory(3001 * 4096);
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.count << " at " << test.stride);
        const auto at = [&](std::size_t i) {
            return reinterpret_cast<const QuorlElement*>(memory.data() + i * test.stride);
        };
        ElementPositions positions;
        if (test.reserved > 0)
            positions.reserve(test.reserved);
        // Zero means "not stored", which is why the loop below stores i + 1 and not i.
        EXPECT_EQ(positions.find(at(0)), 0u);
        for (std::size_t i = 0; i < test.count; ++i) {
            std::size_t& position = positions.positionFor(at(i));
            ASSERT_EQ(position, 0u) << i;
            // Written through the reference before the index is asked again, since a later call
            // may grow the table.
            position = i + 1;
            // Asked again: the stored position, not a new slot.
            ASSERT_EQ(positions.positionFor(at(i)), i + 1) << i;
        }
        for (std::size_t i = 0; i < test.count; ++i)
            ASSERT_EQ(positions.find(at(i)), i + 1) << i;
        // Three addresses that were never stored: one step past the last, null, and one byte into
        // the block, which no stride here lands on. A full index must still answer zero for them.
        EXPECT_EQ(positions.find(at(test.count)), 0u);
        EXPECT_EQ(positions.find(nullptr), 0u);
        EXPECT_EQ(positions.find(reinterpret_cast<const QuorlElement*>(memory.data() + 1)), 0u);
    }
}

TEST(AnalysisResultSharingTest, TheWalkGivesEachSpanTheRangeTheSourceMapGives)
{
    // Spans on one line, ending at a line break, running onto later lines, backwards, before the
    // text and past its end.
    const QString source = u"Page\n  Box a: 1\n\n    Text 'hi'\nRow"_qs;
    // The text is 34 characters long and its lines start at 0, 5, 16, 17 and 31. The starts also
    // fall back between entries, from 7 to 5 and from 36 to 9, so a walk that carries on from the
    // previous line must be able to return to an earlier one.
    const std::vector<ElementSpan> spans = {{0, 4},   {7, 15},   {5, 16},  {16, 17},
                                            {18, 31}, {20, 100}, {35, 38}, {36, 40},
                                            {9, 3},   {-4, 2},   {50, 60}};
    auto ranges = std::make_shared<ElementRanges>();
    // Every span gets an element of its own, as a repeated element would be refused.
    for (const ElementSpan& span : spans)
        ranges->insert(namedElement(u"E"_qs), span);
    const SourceMap map = SourceMap::fromString(source);
    const AnalysisResult result(ranges, nullptr, map);
    std::size_t visited = 0;
    result.forEachElement([&](const std::shared_ptr<QuorlElement>&, const SourceRange& range) {
        // Pairs the visits with the spans by position, which holds because the walk follows the
        // order of insertion.
        const ElementSpan& span = spans[visited++];
        const SourceRange expected = map.rangeOf(span.start, span.end);
        EXPECT_EQ(range.start.line, expected.start.line) << span.start << ".." << span.end;
        EXPECT_EQ(range.start.column, expected.start.column) << span.start << ".." << span.end;
        EXPECT_EQ(range.end.line, expected.end.line) << span.start << ".." << span.end;
        EXPECT_EQ(range.end.column, expected.end.column) << span.start << ".." << span.end;
        // Compares the ranges whole; the four checks before it show which part differs when this
        // one fails.
        EXPECT_EQ(range, expected);
    });
    // Without this count the test would pass if the walk visited nothing.
    EXPECT_EQ(visited, spans.size());
}

TEST(AnalysisResultSharingTest, CopiesShareTheTablesAndHoldTheirOwnDiagnostics)
{
    auto ranges = std::make_shared<ElementRanges>();
    auto owners = std::make_shared<ParamLineOwners>();
    const auto box = namedElement(u"Box"_qs);
    ranges->insert(box, {0, 3});
    // Offset 6 is where "a: 1" starts, after "Box", its line break and two spaces.
    owners->insert(6, box);
    const AnalysisResult result(ranges, nullptr, SourceMap::fromString(u"Box\n  a: 1"_qs), {},
                                owners);
    const Diagnostic finding{DiagnosticSeverity::warning, SourceRange(), u"m"_qs, u"c"_qs, {}};
    const AnalysisResult other = result.withDiagnostics({finding});

    // Compares pointers, not contents: a copy with equal entries would fail.
    EXPECT_EQ(other.rangesRef(), result.rangesRef());
    EXPECT_EQ(&other.paramLineOwners(), &result.paramLineOwners());
    EXPECT_EQ(other.sourceMap().lineStarts(), result.sourceMap().lineStarts());
    EXPECT_EQ(other.diagnostics.size(), 1u);
    EXPECT_TRUE(result.diagnostics.empty());
    // Offset 8 lies inside the parameter text, so the copy finds the line through the shared
    // tables and not by the exact offset 6.
    EXPECT_EQ(other.ownerElementForLine(8), box.get());

    // Without owners the result answers from an empty table.
    const AnalysisResult bare(ranges, nullptr, SourceMap());
    EXPECT_TRUE(bare.paramLineOwners().isEmpty());
    EXPECT_EQ(bare.ownerElementForLine(0), nullptr);
    EXPECT_TRUE(bare.paramLineOffsetsOf(box.get()).empty());
}

TEST(ParamLineOwnersTest, WritingAnOffsetAgainReplacesItsOwnerInPlace)
{
    ParamLineOwners owners;
    const auto first = namedElement(u"First"_qs);
    const auto second = namedElement(u"Second"_qs);
    owners.insert(5, first);
    owners.insert(9, first);
    owners.insert(5, second);
    // Three writes leave two entries, and the rewritten one keeps its first place.
    ASSERT_EQ(owners.entries().size(), 2u);
    EXPECT_EQ(owners.entries()[0].offset, 5);
    EXPECT_EQ(owners.find(5), second.get());
    EXPECT_EQ(owners.find(9), first.get());
    // The table answers for exact offsets; finding the line around an offset is left to the
    // result's ownerElementForLine.
    EXPECT_EQ(owners.find(7), nullptr);
}

TEST(ParamLineOwnersTest, EachElementsOffsetsFollowTheOrderOfTheLinesAcrossChangesOfOwner)
{
    ParamLineOwners owners;
    const auto first = namedElement(u"First"_qs);
    const auto second = namedElement(u"Second"_qs);
    owners.insert(5, first);
    owners.insert(9, second);
    owners.insert(12, first);
    owners.insert(20, second);
    // The line at 12 changes owner: it keeps its place between the second's lines at 9 and 20.
    owners.insert(12, second);
    EXPECT_EQ(owners.offsetsOf(first.get()), std::vector<int>{5});
    EXPECT_EQ(owners.offsetsOf(second.get()), (std::vector<int>{9, 12, 20}));
    // And back: the first's lines are again 5 and 12.
    owners.insert(12, first);
    EXPECT_EQ(owners.offsetsOf(first.get()), (std::vector<int>{5, 12}));
    EXPECT_EQ(owners.offsetsOf(second.get()), (std::vector<int>{9, 20}));
    EXPECT_TRUE(owners.offsetsOf(nullptr).empty());
}

// ---- The observer

struct ObserverIndentCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char16_t* source;
    const char16_t* expected;
};

// "odd offset spaces", "tab offset" and "root offset indentation" lines, in that order.
QString indentFindingsText(const AnalyzingObserver& observer)
{
    QStringList lines;
    for (const auto& [offset, spaces] : observer.oddIndents)
        lines.append(QStringLiteral("odd %1 %2").arg(offset).arg(spaces));
    for (const int offset : observer.tabIndents)
        lines.append(QStringLiteral("tab %1").arg(offset));
    for (const auto& [offset, indentation] : observer.indentedRoots)
        lines.append(QStringLiteral("root %1 %2").arg(offset).arg(indentation));
    return lines.join(QStringLiteral("; "));
}

class ObserverIndentFindingsTest : public AnalysisResultTest,
                                   public ::testing::WithParamInterface<ObserverIndentCase> {};

TEST_P(ObserverIndentFindingsTest, RecordsIndentationProblemsAtTheLinesText)
{
    // The findings land in the observer, so the parse result itself can be dropped.
    AnalyzingObserver observer;
    (void)AnalyzingParser::parse(QString::fromUtf16(GetParam().source), &observer);
    EXPECT_EQ(indentFindingsText(observer), QString::fromUtf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObserverIndentFindingsTest,
    ::testing::Values(ObserverIndentCase{"wellIndented", u"Page\n  Box\n    Text\n  Row", u""},
                      ObserverIndentCase{"indentedFirstLine", u"  Box\nText", u"root 2 2"},
                      ObserverIndentCase{"oddIndentation", u"Box\n   Text", u"odd 7 3"},
                      ObserverIndentCase{"oddIndentedFirstLine", u"   Box", u"odd 3 3; root 3 3"},
                      ObserverIndentCase{"tabAfterIndentation", u"Box\n  \tText", u"tab 6"},
                      ObserverIndentCase{"tabAtLineStart", u"Box\n\tText", u"tab 4"},
                      ObserverIndentCase{"blankLinesIgnored", u"Box\n   \n  Text", u""}),
    [](const ::testing::TestParamInfo<ObserverIndentCase>& info) { return info.param.name; });

TEST_F(AnalysisResultTest, AnObserverThatIsNotRecordingKeepsNothing)
{
    AnalyzingObserver observer;
    // Set before the parse, and the parse does not turn it back on. The source has an indented
    // root, an odd indentation and a tab, so an observer that recorded would have something to
    // show.
    observer.recording = false;
    const AnalysisResult result =
        AnalyzingParser::parse(u"  Box a: 1\n   b: 2\n\tText"_qs, &observer);
    EXPECT_TRUE(result.ranges().isEmpty());
    EXPECT_TRUE(result.paramLineOwners().isEmpty());
    EXPECT_EQ(indentFindingsText(observer), QString());
    // The flag affects the record alone: the tree is still built.
    ASSERT_TRUE(result.root());
    EXPECT_FALSE(result.root()->children().empty());
}

TEST(AnalyzingObserverTest, RecordsOnlyTheFirstDocumentOfAParse)
{
    AnalyzingObserver observer;
    EXPECT_TRUE(observer.recording);
    observer.onSource(u"main.quorl"_qs, QString());
    EXPECT_TRUE(observer.recording);
    EXPECT_TRUE(observer.started);
    // The second source switches recording off, which keeps offsets of an imported document from
    // mixing with those of the main one.
    observer.onSource(u"imported.quorl"_qs, QString());
    EXPECT_FALSE(observer.recording);

    // Missing imports and unresolved macros count whatever the flag says, each once.
    observer.onMissingImport(u"a.quorl"_qs);
    observer.onMissingImport(u"b.quorl"_qs);
    observer.onMissingImport(u"a.quorl"_qs);
    observer.onUnresolvedMacro(u"$Card"_qs);
    observer.onUnresolvedMacro(u"$Card"_qs);
    // The lists keep the order of first sight, so the repeated "a.quorl" neither moves nor appears
    // twice.
    EXPECT_EQ(observer.missingImports, (QStringList{u"a.quorl"_qs, u"b.quorl"_qs}));
    EXPECT_EQ(observer.unresolvedMacros, QStringList{u"$Card"_qs});

    // One call for the element record and one for each kind of indentation finding; with recording
    // off, none of them may leave a trace.
    observer.onElementParsed(namedElement(u"Box"_qs), 0, 3);
    observer.onTabIndent(4);
    observer.onOddIndent(5, 3);
    observer.onDetachedByIndent(6, 2);
    EXPECT_TRUE(observer.ranges->isEmpty());
    EXPECT_EQ(indentFindingsText(observer), QString());
}

} // namespace
} // namespace quorl
