/*
 * Checks how a parameter's name and value are found in source text and returned as ranges.
 * scanValueEnd finds where a single value stops, locateParamValue searches one range, and
 * locateParamValueDeep goes on to the parameter lines below the element. The table-driven cases
 * carry their expected ranges as markers in the source, which AnnotatedLocatorSource strips and
 * turns into offsets. The remaining tests spell offsets out by hand to cover lines, columns and
 * ranges that do not fit the text.
 */
#include "analyzer/param_locator.h"
#include "diagnostics/source_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorl {
namespace {

// A source annotated with markers that are removed before the search: "<<" and ">>" enclose the
// searched range (the whole source without them), the first "[[" "]]" pair the expected name and
// the second the expected value. Without "[[" the parameter must not be found.
struct AnnotatedLocatorSource {
    // The source without its markers. The offsets in this struct count into this string, not into
    // the annotated one.
    QString text;
    int rangeStart = 0;
    // Stays -1 until a ">>" is met; the constructor then replaces a remaining -1 with the text
    // length.
    int rangeEnd = -1;
    // Start and exclusive end of each marked stretch, in the order in which the closing markers
    // appear. The test reads the first as the name and the second as the value.
    std::vector<std::pair<int, int>> marked;

    explicit AnnotatedLocatorSource(const QString& annotated)
    {
        // Starts of the "[[" markers still open. Each "]]" has to follow an open "[[", because it
        // takes the last entry from here.
        std::vector<int> opened;
        for (qsizetype i = 0; i < annotated.size(); ++i) {
            const QStringView rest = QStringView(annotated).mid(i);
            // The length of the stripped text so far is the offset of the next real character. For
            // "Box [[x]]: [[5]]" the markers give (4, 5) for x and (7, 8) for 5.
            const int here = int(text.size());
            if (rest.startsWith(u"<<")) {
                rangeStart = here;
            } else if (rest.startsWith(u">>")) {
                rangeEnd = here;
            } else if (rest.startsWith(u"[[")) {
                opened.push_back(here);
            } else if (rest.startsWith(u"]]")) {
                marked.emplace_back(opened.back(), here);
                opened.pop_back();
            } else {
                text.append(annotated[i]);
                continue;
            }
            // Markers are two characters wide: this skips the second one after the loop's own
            // step. Ordinary characters have already left through continue and advance by one.
            ++i;
        }
        // Done after the loop because the length of the stripped text is known only now.
        if (rangeEnd < 0)
            rangeEnd = int(text.size());
    }
};

struct LocateParamCase {
    // Becomes part of the generated test name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char16_t* source;
    const char16_t* param;
};

class LocateParamValueTest : public ::testing::TestWithParam<LocateParamCase> {};

TEST_P(LocateParamValueTest, FindsTheNameAndTheValueAsWritten)
{
    const AnnotatedLocatorSource source(QString::fromUtf16(GetParam().source));
    const SourceMap map = SourceMap::fromString(source.text);
    const std::optional<ParamValueSpan> span =
        locateParamValue(map, source.text, map.rangeOf(source.rangeStart, source.rangeEnd),
                         QString::fromUtf16(GetParam().param));
    if (source.marked.empty()) {
        EXPECT_FALSE(span.has_value());
        return;
    }
    // Fatal, because marked[1] is read below; a source with a single marked pair stops here.
    ASSERT_EQ(source.marked.size(), 2u);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->nameRange, map.rangeOf(source.marked[0].first, source.marked[0].second))
        << span->nameRange.toString().toStdString();
    EXPECT_EQ(span->valueRange, map.rangeOf(source.marked[1].first, source.marked[1].second))
        << span->valueRange.toString().toStdString();
}

// A name matches literally and in its exact case, at the range start or after white space, with
// its colon inside the range. Only the start of the search is bound to the range, not the value:
// an unclosed quote or brace runs on to the end of the source. A backslash does not escape a
// quote, so "a\" is a complete value. When nothing but blanks follows the colon, the value is an
// empty range at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateParamValueTest,
    ::testing::Values(
        LocateParamCase{"afterASpace", u"Box [[x]]: [[5]] y: 6", u"x"},
        LocateParamCase{"atTheRangeStart", u"Box <<[[x]]: [[5]]>>", u"x"},
        LocateParamCase{"firstMatchWins", u"Box [[a]]: [[1]] a: 2", u"a"},
        LocateParamCase{"afterALineBreak", u"Box a: 1\n[[b]]: [[2]]", u"b"},
        LocateParamCase{"afterANoBreakSpace", u"Box\u00A0[[x]]: [[1]]", u"x"},
        LocateParamCase{"notTheTailOfALongerName", u"Box maxWidth: 10", u"Width"},
        LocateParamCase{"notTheTailOfAShortName", u"Box max: 10", u"x"},
        LocateParamCase{"laterAfterALongerName", u"Box maxWidth: 10 [[Width]]: [[4]]", u"Width"},
        LocateParamCase{"caseSensitive", u"Box Width: 1", u"width"},
        LocateParamCase{"theNameWithoutItsColonFirst", u"Box x y [[x]]: [[1]]", u"x"},
        LocateParamCase{"theNameTwiceBeforeItsColon", u"Box xx: 1 [[x]]: [[2]]", u"x"},
        LocateParamCase{"theColonPastTheRange", u"<<Box x>>: 1", u"x"},
        LocateParamCase{"dottedNameLiterally", u"Text [[style.color]]: [[red]]", u"style.color"},
        LocateParamCase{"dotIsNoWildcard", u"Text styleXcolor: red", u"style.color"},
        LocateParamCase{"metacharactersLiterally", u"Box [[a+b]]: [[1]]", u"a+b"},
        LocateParamCase{"outsideTheRange", u"<<Box a: 1>>\nText w: 2", u"w"},
        LocateParamCase{"doubleQuotedWithSpace", u"Text [[text]]: [[\"a b\"]] x: 1", u"text"},
        LocateParamCase{"singleQuoted", u"Text [[text]]: [['a b']] x: 1", u"text"},
        LocateParamCase{"quoteWithoutEscapes", u"Text [[t]]: [[\"a\\\"]]b\" x", u"t"},
        LocateParamCase{"unclosedQuotePastTheRange", u"<<Text [[v]]: [[\"open>>\nBox x: 1]]", u"v"},
        LocateParamCase{"nestedBraces", u"Text [[text]]: [[{a {b} c}]] next: 1", u"text"},
        LocateParamCase{"unclosedBrace", u"Text [[v]]: [[{a {b}\nBox]]", u"v"},
        LocateParamCase{"bareEndsAtSpace", u"Box [[w]]: [[12px]] h: 3", u"w"},
        LocateParamCase{"bareEndsAtLineBreak", u"Box [[w]]: [[12px]]\n  Text", u"w"},
        LocateParamCase{"tabsSkippedAndEnding", u"Box [[w]]:\t [[12]]\tx", u"w"},
        LocateParamCase{"colonLastInSource", u"Box [[w]]:[[]]", u"w"},
        LocateParamCase{"onlyBlanksAfterColon", u"Box [[w]]:   [[]]", u"w"}),
    [](const ::testing::TestParamInfo<LocateParamCase>& info) { return info.param.name; });

TEST(LocateParamValueTest, RangesCarryLinesAndColumns)
{
    const QString source = QStringLiteral("Box\n  Text size: 12\n");
    const SourceMap map = SourceMap::fromString(source);
    // Offsets 6 to 19 cover "Text size: 12". The second line starts at 4, so the name at offset 11
    // has column 7 and the value's end at 19 has column 15, with lines and columns counted from
    // zero.
    const std::optional<ParamValueSpan> span =
        locateParamValue(map, source, map.rangeOf(6, 19), QStringLiteral("size"));
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->nameRange.start.line, 1);
    EXPECT_EQ(span->nameRange.start.column, 7);
    EXPECT_EQ(span->valueRange.end.line, 1);
    EXPECT_EQ(span->valueRange.end.column, 15);
}

TEST(LocateParamValueTest, ARangeOutsideTheSourceFindsNothing)
{
    // Eight characters long, so 8 is the first offset past the text: the calls below start before
    // it, exactly at its end, and beyond it.
    const QString source = QStringLiteral("Box a: 1");
    const SourceMap map = SourceMap::fromString(source);
    const QString name = QStringLiteral("a");
    EXPECT_FALSE(locateParamValue(map, source, map.rangeOf(-1, 8), name));
    EXPECT_FALSE(locateParamValue(map, source, map.rangeOf(8, 8), name));
    EXPECT_FALSE(locateParamValue(map, source, map.rangeOf(20, 30), name));
    EXPECT_FALSE(locateParamValue(map, source, map.rangeOf(4, 2), name)); // end before start
    // An end past the source is clamped to it.
    EXPECT_TRUE(locateParamValue(map, source, map.rangeOf(0, 100), name));
    // An empty map, text and range together must also give no result.
    EXPECT_FALSE(locateParamValue(SourceMap(), QString(), SourceRange(), name));
}

TEST(LocateParamValueDeepTest, LooksThroughTheParameterLinesAfterTheElementLine)
{
    // Parameter lines start at 11 ("b: 2 c") and 20 ("c: {x}").
    const QString source = QStringLiteral("Box a: 1\n  b: 2 c\n  c: {x}\nText c: 9");
    const SourceMap map = SourceMap::fromString(source);
    // Covers "Box a: 1" alone, without the line break, so that b and c can be reached only through
    // paramLines.
    const SourceRange elementLine = map.rangeOf(0, 8);
    const std::vector<int> paramLines{11, 20};

    // The plain search stays within the range it is given; the deep search below finds the same
    // name.
    EXPECT_FALSE(locateParamValue(map, source, elementLine, QStringLiteral("b")));
    const std::optional<ParamValueSpan> b =
        locateParamValueDeep(map, source, paramLines, elementLine, QStringLiteral("b"));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->nameRange, map.rangeOf(11, 12));
    // The value is just the 2 at offset 14: it ends at the space, and the c behind it is left out.
    EXPECT_EQ(b->valueRange, map.rangeOf(14, 15));

    // "c" on the first parameter line is a value, not a name: the second line has it.
    const std::optional<ParamValueSpan> c =
        locateParamValueDeep(map, source, paramLines, elementLine, QStringLiteral("c"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->nameRange, map.rangeOf(20, 21));
    // Ends are exclusive, so 23 to 26 includes both braces of {x}.
    EXPECT_EQ(c->valueRange, map.rangeOf(23, 26));

    // The element's own line comes first.
    const std::optional<ParamValueSpan> a =
        locateParamValueDeep(map, source, paramLines, elementLine, QStringLiteral("a"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->nameRange, map.rangeOf(4, 5));

    // Lines of other elements are not searched.
    EXPECT_FALSE(locateParamValueDeep(map, source, {}, elementLine, QStringLiteral("c")));
    // The last parameter line runs to the end of the source.
    EXPECT_TRUE(locateParamValueDeep(map, source, {27}, elementLine, QStringLiteral("c")));
}

TEST(ScanValueEndTest, StopsWhereTheValueEnds)
{
    const struct {
        const char16_t* text;
        // Offset of the value's first character, which need not be the start of the text.
        int start;
        // Exclusive limit of the scan. An unclosed quote or brace ends here, and when the limit
        // lies before the start, the start comes back.
        int end;
        // Offset just past the value. In "{a{b}}c}" the inner pair is counted, so the value ends
        // at 6, behind the brace that closes the first one. A carriage return does not end a bare
        // value: "a\rb c" runs to the space at 3.
        int expected;
    } cases[] = {
        {u"abc def", 0, 7, 3},  {u"abc", 0, 3, 3},     {u"abc def", 0, 2, 2},    {u"abc", 2, 2, 2},
        {u"abc", 3, 1, 3},      {u"'a b' c", 0, 7, 5}, {u"\"a' b\" c", 0, 8, 6}, {u"'abc", 0, 4, 4},
        {u"{a{b}}c}", 0, 8, 6}, {u"{a}}", 0, 4, 3},    {u"{{a}", 0, 4, 4},       {u"a\tb", 0, 3, 1},
        {u"a\nb", 0, 3, 1},     {u"a\rb c", 0, 5, 3},  {u"x 'a b'", 2, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanValueEnd(QString::fromUtf16(c.text), c.start, c.end), c.expected)
            << QString::fromUtf16(c.text).toStdString() << " " << c.start << ".." << c.end;
    }
}

} // namespace
} // namespace quorl
