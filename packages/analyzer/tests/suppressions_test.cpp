/*
 * Tests both directions of the quorl:ignore comments: DiagnosticSuppressions::parse reads them
 * into codes per line and codes for the whole file, and insertIgnoreDirective writes a new one or
 * extends one that is there. Tables of source and expected text drive the parameterised tests,
 * with the parsed result flattened to one string for comparison. A later test feeds written text
 * back to the parser, so that both sides must agree on the format. Line numbers count from zero
 * throughout.
 */
#include "analyzer/diagnostic_suppressions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace quorl {
namespace {

// "code=reason" items sorted by code, joined by ", ".
QString dumpSuppressedCodes(const QHash<QString, QString>& codes)
{
    QStringList items;
    for (auto it = codes.begin(); it != codes.end(); ++it)
        items.append(it.key() + u'=' + it.value());
    // QHash iterates in no fixed order, so without sorting the expected strings could not be
    // written down.
    std::sort(items.begin(), items.end());
    return items.join(QStringLiteral(", "));
}

// One "line: codes" item per covered line, then "file: codes"; "-" when there is no directive.
QString dumpSuppressions(const DiagnosticSuppressions& suppressions)
{
    QStringList parts;
    for (const auto& [line, codes] : suppressions.byLine())
        parts.append(QString::number(line) + QStringLiteral(": ") + dumpSuppressedCodes(codes));
    if (!suppressions.fileWide().isEmpty())
        parts.append(QStringLiteral("file: ") + dumpSuppressedCodes(suppressions.fileWide()));
    // The dash keeps "nothing recorded" apart from a code with an empty reason, which is written
    // "a=".
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral("; "));
}

// One row of the reading table. The name becomes part of the test's name, so it has to be unique
// within the table and made of letters, digits or underscores.
struct DirectiveReadCase {
    const char* name;
    const char16_t* source;
    const char16_t* expected;
};

class ReadDirectivesTest : public ::testing::TestWithParam<DirectiveReadCase> {};

TEST_P(ReadDirectivesTest, RecordsWhatEachDirectiveCovers)
{
    // fromUtf16 gets no length and reads up to the terminating zero, which the u"" literals
    // supply.
    const DiagnosticSuppressions suppressions =
        DiagnosticSuppressions::parse(QString::fromUtf16(GetParam().source));
    EXPECT_EQ(dumpSuppressions(suppressions), QString::fromUtf16(GetParam().expected));
    // isEmpty has to agree with the two collections: a directive that covers nothing, such as one
    // on the last line, leaves the result empty.
    EXPECT_EQ(suppressions.isEmpty(), dumpSuppressions(suppressions) == u"-");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDirectivesTest,
    ::testing::Values(
        DirectiveReadCase{
            "skipsBlankAndCommentLines",
            u"Page\n  // quorl:ignore unknown_param,type_mismatch legacy\n\n  // note\n  Text",
            u"4: type_mismatch=legacy, unknown_param=legacy"},
        DirectiveReadCase{"stackedDirectivesCoverTheSameLine",
                          u"// quorl:ignore a first\n// quorl:ignore b second\nText",
                          u"2: a=first, b=second"},
        DirectiveReadCase{"laterDirectiveReplacesTheReason",
                          u"// quorl:ignore a first\n  //quorl:ignore a second\nText",
                          u"2: a=second"},
        DirectiveReadCase{"reasonIsTrimmed", u"// quorl:ignore a    spaced out  \nText",
                          u"1: a=spaced out"},
        DirectiveReadCase{"noReason", u"//quorl:ignore a\nText", u"1: a="},
        DirectiveReadCase{"lastLineCoversNothing", u"Text\n// quorl:ignore a", u"-"},
        DirectiveReadCase{"onlyCommentsBelowCoverNothing",
                          u"Text\n// quorl:ignore a\n\n// end\n   ", u"-"},
        DirectiveReadCase{"fileDirectiveAtTheEnd", u"Page\n  Text\n// quorl:ignore-file a,b why",
                          u"file: a=why, b=why"},
        DirectiveReadCase{"laterFileDirectiveReplacesTheReason",
                          u"// quorl:ignore-file a one\nText\n// quorl:ignore-file a two",
                          u"file: a=two"},
        DirectiveReadCase{"fileDirectiveIsNoLineDirective", u"// quorl:ignore-file a\nText",
                          u"file: a="},
        DirectiveReadCase{"keywordWithoutCodes", u"// quorl:ignore\nText\n// quorl:ignore   \nBox",
                          u"-"},
        DirectiveReadCase{"emptyItemsDropped", u"// quorl:ignore a,,b,\nText", u"1: a=, b="},
        DirectiveReadCase{"keywordMustEndBeforeTheCodes",
                          u"// quorl:ignorex a\n// quorl:ignore-files a\nT", u"-"},
        DirectiveReadCase{"caseSensitive", u"// Quorl:Ignore a\nText", u"-"},
        DirectiveReadCase{"wholeLineOnly", u"Text // quorl:ignore a\nBox", u"-"},
        DirectiveReadCase{"codesAreAsciiWords", u"// quorl:ignore ёлка\nText", u"-"},
        DirectiveReadCase{"nonAsciiStartsTheReason", u"// quorl:ignore codeё why\nText",
                          u"1: code=ё why"},
        DirectiveReadCase{"carriageReturnEndings", u"// quorl:ignore a why\r\n\r\nText\r\n",
                          u"2: a=why"},
        DirectiveReadCase{
            "mixedLineAndFile",
            u"// quorl:ignore-file x\n// quorl:ignore a\nText\nBox\n// quorl:ignore b\nRow",
            u"2: a=; 5: b=; file: x="}),
    [](const ::testing::TestParamInfo<DirectiveReadCase>& info) { return info.param.name; });

TEST(DiagnosticSuppressionsTest, CoversCodesOnTheirLinesOrEverywhere)
{
    const DiagnosticSuppressions suppressions =
        DiagnosticSuppressions::parse(QStringLiteral("// quorl:ignore unknown_param\nText\nBox\n"
                                                     "// quorl:ignore-file odd\n"));
    EXPECT_TRUE(suppressions.suppresses(QStringLiteral("unknown_param"), 1));
    EXPECT_FALSE(suppressions.suppresses(QStringLiteral("unknown_param"), 2));
    EXPECT_FALSE(suppressions.suppresses(QStringLiteral("type_mismatch"), 1));
    // A file-wide code does not look at the line at all: it holds above its own directive and even
    // for numbers the text does not have.
    for (const int line : {-1, 0, 1, 2, 100})
        EXPECT_TRUE(suppressions.suppresses(QStringLiteral("odd"), line)) << line;
    EXPECT_FALSE(suppressions.isEmpty());
    EXPECT_TRUE(DiagnosticSuppressions::parse(QString()).isEmpty());
}

// One row of the writing table; expected is the complete text afterwards, so changes elsewhere in
// the source are caught too.
struct DirectiveInsertCase {
    const char* name;
    const char16_t* source;
    const char16_t* code;
    int line; // -1: the whole file
    // As a caller would pass it: untrimmed, and possibly with line breaks.
    const char16_t* reason;
    const char16_t* expected;
};

class InsertDirectiveTest : public ::testing::TestWithParam<DirectiveInsertCase> {};

TEST_P(InsertDirectiveTest, WritesOrExtendsADirective)
{
    const DirectiveInsertCase& c = GetParam();
    const Result<QString> result = insertIgnoreDirective(
        QString::fromUtf16(c.source), QString::fromUtf16(c.code),
        c.line < 0 ? std::nullopt : std::optional<int>(c.line), QString::fromUtf16(c.reason));
    // Must come before the dereference below; the error is read only when the check fails.
    ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
    EXPECT_EQ(*result, QString::fromUtf16(c.expected));
}

// An existing directive is extended only if it has the same kind and covers the same line, and
// then its own reason stays; the new reason is used only where there was none. A code already
// named leaves the text as it is. Otherwise a new line goes directly above the covered line with
// its indentation and line ending, or to the top for the whole file. In the last row every break
// character turns into one blank, so \n gives one and \r\n two.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertDirectiveTest,
    ::testing::Values(
        DirectiveInsertCase{
            "extendsTheDirectiveAboveKeepingItsReason",
            u"Page\n  // quorl:ignore unknown_param — legacy\n  Text", u"type_mismatch", 2, u"new",
            u"Page\n  // quorl:ignore unknown_param,type_mismatch — legacy\n  Text"},
        DirectiveInsertCase{"extendingAReasonlessDirectiveAddsTheReason",
                            u"// quorl:ignore unknown_param\nText", u"type_mismatch", 1, u"why",
                            u"// quorl:ignore unknown_param,type_mismatch — why\nText"},
        DirectiveInsertCase{"codeAlreadyNamed",
                            u"//quorl:ignore  type_mismatch,unknown_param\nText", u"unknown_param",
                            1, u"why", u"//quorl:ignore  type_mismatch,unknown_param\nText"},
        DirectiveInsertCase{"extendsAcrossBlankAndCommentLines",
                            u"// quorl:ignore unknown_param\n\n// note\nText", u"type_mismatch", 3,
                            u"", u"// quorl:ignore unknown_param,type_mismatch\n\n// note\nText"},
        DirectiveInsertCase{"extendingDropsEmptyItems", u"// quorl:ignore unknown_param,,\nText",
                            u"type_mismatch", 1, u"",
                            u"// quorl:ignore unknown_param,type_mismatch\nText"},
        DirectiveInsertCase{
            "directiveAboveAnotherElementIsNotExtended",
            u"// quorl:ignore unknown_param\nBox\nText", u"type_mismatch", 2, u"",
            u"// quorl:ignore unknown_param\nBox\n// quorl:ignore type_mismatch\nText"},
        DirectiveInsertCase{
            "fileDirectiveIsNotExtendedForALine", u"// quorl:ignore-file unknown_param\nText",
            u"type_mismatch", 1, u"",
            u"// quorl:ignore-file unknown_param\n// quorl:ignore type_mismatch\nText"},
        DirectiveInsertCase{"newLineTakesTheCoveredLinesIndentation", u"Page\n    Text",
                            u"type_mismatch", 1, u"legacy",
                            u"Page\n    // quorl:ignore type_mismatch — legacy\n    Text"},
        DirectiveInsertCase{"lineZero", u"  Text\nBox", u"type_mismatch", 0, u"",
                            u"  // quorl:ignore type_mismatch\n  Text\nBox"},
        DirectiveInsertCase{"blankReasonWritesNoDash", u"Text", u"type_mismatch", 0, u"  \t ",
                            u"// quorl:ignore type_mismatch\nText"},
        DirectiveInsertCase{"emptyLastLine", u"Text\n", u"type_mismatch", 1, u"",
                            u"Text\n// quorl:ignore type_mismatch\n"},
        DirectiveInsertCase{"fileDirectiveOnANewFirstLine", u"Page\n  Text", u"type_mismatch", -1,
                            u" why ", u"// quorl:ignore-file type_mismatch — why\nPage\n  Text"},
        DirectiveInsertCase{
            "fileDirectiveExtendedWhereItIs", u"Page\n  Text\n// quorl:ignore-file unknown_param",
            u"type_mismatch", -1, u"why",
            u"Page\n  Text\n// quorl:ignore-file unknown_param,type_mismatch — why"},
        DirectiveInsertCase{
            "lineDirectiveIsNotExtendedForTheFile", u"// quorl:ignore unknown_param\nText",
            u"type_mismatch", -1, u"",
            u"// quorl:ignore-file type_mismatch\n// quorl:ignore unknown_param\nText"},
        DirectiveInsertCase{"fileCodeAlreadyNamed", u"Text\n// quorl:ignore-file type_mismatch",
                            u"type_mismatch", -1, u"", u"Text\n// quorl:ignore-file type_mismatch"},
        DirectiveInsertCase{"emptySource", u"", u"type_mismatch", -1, u"",
                            u"// quorl:ignore-file type_mismatch\n"},
        DirectiveInsertCase{
            "carriageReturnEndingsKeptWhenExtending",
            u"Box\r\n  // quorl:ignore unknown_param — old\r\n  Text\r\n", u"type_mismatch", 2, u"",
            u"Box\r\n  // quorl:ignore unknown_param,type_mismatch — old\r\n  Text\r\n"},
        DirectiveInsertCase{"carriageReturnEndingsKeptWhenInserting", u"Box\r\n\r\n  Text\r\n",
                            u"type_mismatch", 1, u"",
                            u"Box\r\n// quorl:ignore type_mismatch\r\n\r\n  Text\r\n"},
        DirectiveInsertCase{
            "lineBreaksInTheReasonBecomeBlanks", u"Text", u"type_mismatch", 0,
            u"one\nBox evil: 1\r\n// quorl:ignore-file unknown_param",
            u"// quorl:ignore type_mismatch — one Box evil: 1  // quorl:ignore-file "
            u"unknown_param\nText"}),
    [](const ::testing::TestParamInfo<DirectiveInsertCase>& info) { return info.param.name; });

// A plain TEST without a parameter. The table tests are registered under the prefix Cases/, so the
// shared name does not mix the two.
TEST(InsertDirectiveTest, WrittenDirectivesAreReadBack)
{
    const QString source = QStringLiteral("Page\n  Box\n    Text\n");
    // The reason holds a line break followed by text that looks like an element, which would
    // become a line of its own if it were written as given.
    const Result<QString> withLine = insertIgnoreDirective(source, QStringLiteral("type_mismatch"),
                                                           2, QStringLiteral("a\nPage evil: 1"));
    ASSERT_TRUE(withLine.has_value());
    // A reason never adds a line: exactly the directive line was added.
    EXPECT_EQ(withLine->count(u'\n'), source.count(u'\n') + 1);
    // Works on the result of the first call, so the text now holds both kinds of directive.
    const Result<QString> withFile = insertIgnoreDirective(
        *withLine, QStringLiteral("unknown_param"), std::nullopt, QStringLiteral("later"));
    ASSERT_TRUE(withFile.has_value());

    const DiagnosticSuppressions read = DiagnosticSuppressions::parse(*withFile);
    // The file directive moved everything down by one more line.
    EXPECT_TRUE(read.suppresses(QStringLiteral("type_mismatch"), 4));
    EXPECT_FALSE(read.suppresses(QStringLiteral("type_mismatch"), 2));
    EXPECT_TRUE(read.suppresses(QStringLiteral("unknown_param"), 0));
    // The reader takes everything after the codes as the reason, so the dash put in by the writer
    // comes back with it. The break inside the reason has become a blank.
    EXPECT_EQ(read.byLine().at(4).value(QStringLiteral("type_mismatch")),
              QStringLiteral("— a Page evil: 1"));
    EXPECT_EQ(read.fileWide().value(QStringLiteral("unknown_param")), QStringLiteral("— later"));
}

// Refusals come back as a Result with an error kind, and the two kinds tell a bad code from a bad
// line.
TEST(InsertDirectiveTest, RefusesUncataloguedCodesAndMissingLines)
{
    const QString source = QStringLiteral("Page\n  Text");
    const struct {
        const char16_t* code;
        // Unlike in the table above, -1 here is a real line number and is refused; only nullopt
        // means the whole file.
        std::optional<int> line;
        const char* kind;
    } cases[] = {
        {u"no_such_code", 1, "analyzer.not_catalogued"},
        {u"no_such_code", std::nullopt, "analyzer.not_catalogued"},
        {u"type_mismatch\nBox", 1, "analyzer.not_catalogued"},
        {u"type_mismatch reason", std::nullopt, "analyzer.not_catalogued"},
        {u"", 0, "analyzer.not_catalogued"},
        {u"type_mismatch", 2, "analyzer.line_out_of_range"},
        {u"type_mismatch", -1, "analyzer.line_out_of_range"},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromUtf16(c.code);
        const Result<QString> result = insertIgnoreDirective(source, code, c.line, QString());
        // Ends the test if a call succeeds, because error() may only be read from a failed result.
        ASSERT_FALSE(result.has_value()) << code.toStdString();
        EXPECT_EQ(result.error().kind, QString::fromLatin1(c.kind)) << code.toStdString();
        // The wording of the message is left open; it just may not be empty.
        EXPECT_FALSE(result.error().message.isEmpty());
    }
}

} // namespace
} // namespace quorl
