/*
 * Checks how a Diagnostic and a QuorlIssue are written as text, how the first is turned into the
 * second, and what makes two issues equal. issueRange and findingWith build the input with a fixed
 * place and message, so a test varies little more than severity, code and Russian text.
 * QuorlIssue::fromDiagnostic returns an optional, and tests that look inside it first use
 * ASSERT_TRUE, which ends the test, because EXPECT_TRUE would carry on and read an empty optional.
 */
#include "diagnostics/diagnostic_catalogue.h"
#include "diagnostics/quorl_issue.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The range stays on one line, so offset and column grow by the same length: issueRange(12, 1, 4,
// 5) ends at offset 17, column 9. The default length gives an empty range.
SourceRange issueRange(int offset, int line, int column, int length = 0)
{
    return {{offset, line, column}, {offset + length, line, column + length}};
}

Diagnostic findingWith(DiagnosticSeverity severity, const char* code,
                       std::optional<QString> messageRu = std::nullopt)
{
    return Diagnostic{severity, issueRange(42, 4, 0, 3), QStringLiteral("Unknown element 'Txt'"),
                      QString::fromUtf8(code), std::move(messageRu)};
}

TEST(Diagnostic, TextForm)
{
    const Diagnostic finding{DiagnosticSeverity::warning, issueRange(12, 1, 4, 5),
                             QStringLiteral("Unknown parameter 'colr'"),
                             QStringLiteral("unknown_param"), std::nullopt};
    EXPECT_EQ(finding.toString(),
              QStringLiteral("warning[unknown_param] at SourceRange(SourceLocation(12, line: 1, "
                             "column: 4), SourceLocation(17, line: 1, column: 9)): Unknown "
                             "parameter 'colr'"));
    EXPECT_EQ(severityName(DiagnosticSeverity::error), QStringLiteral("error"));
    EXPECT_EQ(severityName(DiagnosticSeverity::warning), QStringLiteral("warning"));
    EXPECT_EQ(severityName(DiagnosticSeverity::info), QStringLiteral("info"));
    EXPECT_EQ(severityName(DiagnosticSeverity::hint), QStringLiteral("hint"));
}

TEST(QuorlIssue, FromDiagnosticKeepsTheDiagnosticsOwnSeverity)
{
    // The test proves something only while the catalogue's severity differs from the warning
    // passed in, so this precondition stops it otherwise.
    ASSERT_EQ(diagnosticSpecFor(DiagnosticCode::unknownElement).severity,
              DiagnosticSeverity::error);
    const std::optional<QuorlIssue> issue =
        QuorlIssue::fromDiagnostic(findingWith(DiagnosticSeverity::warning, "unknown_element",
                                               QStringLiteral("Неизвестный элемент “Txt”")),
                                   QStringLiteral("screens/home.quorl"));
    ASSERT_TRUE(issue.has_value());
    EXPECT_EQ(issue->severity, DiagnosticSeverity::warning) << "not the catalogue's error";
    EXPECT_EQ(issue->file, QStringLiteral("screens/home.quorl"));
    // Range equality looks at offsets alone, so this checks 42 and 45 but not the line or column.
    EXPECT_EQ(issue->range, issueRange(42, 4, 0, 3));
    EXPECT_EQ(issue->code, DiagnosticCode::unknownElement);
    EXPECT_EQ(issue->message, QStringLiteral("Unknown element 'Txt'"));
    EXPECT_EQ(issue->messageRu, QStringLiteral("Неизвестный элемент “Txt”"));
    EXPECT_EQ(issue->origin, IssueOrigin::analyzer);
    EXPECT_TRUE(issue->fixes.empty());
}

TEST(QuorlIssue, FromDiagnosticTakesTheFixesGiven)
{
    const std::vector<IssueFix> fixes{{QStringLiteral("Rename to 'Text'")},
                                      {QStringLiteral("Comment out the subtree")}};
    const std::optional<QuorlIssue> issue =
        QuorlIssue::fromDiagnostic(findingWith(DiagnosticSeverity::error, "unknown_element"),
                                   QStringLiteral("main.quorl"), fixes);
    ASSERT_TRUE(issue.has_value());
    EXPECT_EQ(issue->fixes, fixes);
}

TEST(QuorlIssue, UncataloguedCodesGiveNoIssue)
{
    // The lookup is exact: an empty code, the enumerator's spelling and upper case all miss,
    // although "unknown_element" is found.
    for (const char* code : {"no_such_code", "", "unknownElement", "UNKNOWN_ELEMENT"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(QuorlIssue::fromDiagnostic(findingWith(DiagnosticSeverity::error, code),
                                             QStringLiteral("main.quorl")),
                  std::nullopt);
    }
}

TEST(QuorlIssue, TextFormShowsTheLineFromOneAndTheColumnFromZero)
{
    const std::optional<QuorlIssue> issue = QuorlIssue::fromDiagnostic(
        findingWith(DiagnosticSeverity::warning, "unknown_param"), QStringLiteral("main.quorl"));
    ASSERT_TRUE(issue.has_value());
    EXPECT_EQ(issue->toString(), QStringLiteral("main.quorl:5:0 warning [unknown_param]"));

    QuorlIssue runtime{QStringLiteral("preview"), issueRange(7, 0, 7),
                       DiagnosticSeverity::error, DiagnosticCode::renderThrew,
                       QStringLiteral("boom"),    std::nullopt,
                       IssueOrigin::runtime,      {}};
    EXPECT_EQ(runtime.toString(), QStringLiteral("preview:1:7 error [render_threw]"));
}

TEST(QuorlIssue, NoRussianMessageStaysAbsent)
{
    const std::optional<QuorlIssue> issue = QuorlIssue::fromDiagnostic(
        findingWith(DiagnosticSeverity::warning, "missing_required"), QStringLiteral("main.quorl"));
    ASSERT_TRUE(issue.has_value());
    // Absent means nullopt, not an empty string.
    EXPECT_EQ(issue->messageRu, std::nullopt);
}

TEST(QuorlIssue, EqualityComparesRangesByOffset)
{
    const std::optional<QuorlIssue> a = QuorlIssue::fromDiagnostic(
        findingWith(DiagnosticSeverity::warning, "unknown_param"), QStringLiteral("main.quorl"));
    ASSERT_TRUE(a.has_value());
    QuorlIssue b = *a;
    EXPECT_EQ(*a, b);
    // Only the line moves, from 4 to 9; the offset stays 42, so the two issues must still be
    // equal.
    b.range.start.line = 9;
    EXPECT_EQ(*a, b) << "locations compare by offset";
    b.fixes.push_back({QStringLiteral("Remove the parameter")});
    EXPECT_NE(*a, b);
    // Starts again from the untouched first issue, so that origin is the only difference being
    // tested.
    QuorlIssue c = *a;
    c.origin = IssueOrigin::screen;
    EXPECT_NE(*a, c);
}

} // namespace
} // namespace quorl
