/*
 * Checks how DiagnosticsHub stores issue lists per origin and file, when it notifies listeners,
 * and how its views merge, sort and silence issues. The tests publish lists built with hubIssue,
 * then compare a notice counter with what forFile, all, deduplicated and the two counts return.
 * Two tests go beyond the hub: one pins the shape of the snapshot entries built from issues, the
 * other drives EditorToolSlots with no editor attached.
 */
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_tool_slots.h"
#include "code_editor_test_support.h"

#include "base/value_map.h"
#include "diagnostics/diagnostic_catalogue.h"

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

QuorlIssue hubIssue(const QString& file, int line, DiagnosticCode code,
                    DiagnosticSeverity severity = DiagnosticSeverity::error)
{
    QuorlIssue issue;
    issue.file = file;
    issue.range = {{line * 10, line, 0}, {line * 10 + 3, line, 3}};
    issue.code = code;
    issue.severity = severity;
    issue.message = u"m"_s;
    return issue;
}

TEST(DiagnosticsHubTest, PublishingTheSameListTwiceNotifiesOnceAndAnEmptyListDropsTheFile)
{
    DiagnosticsHub hub;
    int notices = 0;
    // Added before the first publish, so that one is counted too.
    Subscription counting = hub.addListener([&] { ++notices; });
    const std::vector<QuorlIssue> issues{
        hubIssue(u"a.quorl"_s, 1, DiagnosticCode::unknownVariable)};
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, issues);
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, issues);
    EXPECT_EQ(notices, 1);
    // This counts as a change only because a list is stored for the file; the same call three
    // lines below finds none and stays silent.
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, {});
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(hub.forFile(u"a.quorl"_s).empty());
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, {});
    EXPECT_EQ(notices, 2) << "nothing stored, nothing to drop";
}

TEST(DiagnosticsHubTest, LaterOriginsDoNotRepeatAnEarlierOriginsIssue)
{
    DiagnosticsHub hub;
    hub.publish(
        IssueOrigin::runtime, u"a.quorl"_s,
        {hubIssue(u"a.quorl"_s, 2, DiagnosticCode::unknownVariable),
         hubIssue(u"a.quorl"_s, 4, DiagnosticCode::unknownFunction, DiagnosticSeverity::warning)});
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s,
                {hubIssue(u"a.quorl"_s, 2, DiagnosticCode::unknownVariable)});
    const std::vector<QuorlIssue> all = hub.deduplicated();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].origin, IssueOrigin::analyzer);
    EXPECT_EQ(all[1].origin, IssueOrigin::runtime);
    // The counts follow the merged list; counting each origin separately would give two errors.
    EXPECT_EQ(hub.errorCount(), 1);
    EXPECT_EQ(hub.warningCount(), 1);
    hub.lineInserted(u"a.quorl"_s, 3);
    EXPECT_EQ(hub.forFile(u"a.quorl"_s).back().range.start.line, 5);
}

TEST(DiagnosticsHubTest, IgnoreCommentsInTheSourceSilenceTheirCodes)
{
    QString source = u"Page\n  // quorl:ignore unknown_variable checked\n  Text x\n"_s;
    DiagnosticsHub hub([&](const QString&) { return std::optional<QString>(source); });
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s,
                {hubIssue(u"a.quorl"_s, 2, DiagnosticCode::unknownVariable)});
    EXPECT_TRUE(hub.forFile(u"a.quorl"_s).empty());
}

TEST(DiagnosticsHubTest, ClearOriginDropsOnlyFilesOutsideTheKeptSetAndNotifiesOnlyOnADrop)
{
    DiagnosticsHub hub;
    hub.publish(IssueOrigin::advisory, u"a.quorl"_s,
                {hubIssue(u"a.quorl"_s, 0, DiagnosticCode::unknownVariable)});
    hub.publish(IssueOrigin::advisory, u"b.quorl"_s,
                {hubIssue(u"b.quorl"_s, 0, DiagnosticCode::unknownVariable)});
    // Counting starts after both publishes, so only the clearOrigin calls can raise it.
    int notices = 0;
    Subscription counting = hub.addListener([&] { ++notices; });
    hub.clearOrigin(IssueOrigin::runtime);
    hub.clearOrigin(IssueOrigin::advisory, {u"a.quorl"_s, u"b.quorl"_s});
    EXPECT_EQ(notices, 0) << "an origin never published, and every file kept";
    hub.clearOrigin(IssueOrigin::advisory, {u"b.quorl"_s});
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(hub.all().size(), 1u);
    EXPECT_EQ(hub.all()[0].file, u"b.quorl"_s);
    // Without a kept set, whatever the origin still has is dropped.
    hub.clearOrigin(IssueOrigin::advisory);
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(hub.all().empty());
}

TEST(DiagnosticsHubTest, AllSortsBySeverityFileAndLineKeepingTiesInPublicationOrder)
{
    DiagnosticsHub hub;
    // Both share severity, file and line, so only publication order can decide between them; the
    // messages make that order visible.
    QuorlIssue first = hubIssue(u"b.quorl"_s, 3, DiagnosticCode::unknownVariable);
    first.message = u"first"_s;
    QuorlIssue second = hubIssue(u"b.quorl"_s, 3, DiagnosticCode::unknownFunction);
    second.message = u"second"_s;
    hub.publish(IssueOrigin::analyzer, u"b.quorl"_s,
                {hubIssue(u"b.quorl"_s, 9, DiagnosticCode::unknownVariable), first, second});
    hub.publish(
        IssueOrigin::analyzer, u"z.quorl"_s,
        {hubIssue(u"z.quorl"_s, 1, DiagnosticCode::unknownVariable, DiagnosticSeverity::warning)});
    hub.publish(
        IssueOrigin::runtime, u"a.quorl"_s,
        {hubIssue(u"a.quorl"_s, 5, DiagnosticCode::unknownVariable, DiagnosticSeverity::hint),
         hubIssue(u"a.quorl"_s, 2, DiagnosticCode::unknownVariable)});
    QStringList order;
    for (const QuorlIssue& issue : hub.all())
        order << issue.file + u':' + QString::number(issue.range.start.line) + u':' + issue.message;
    // Severity outranks file, and file outranks line: the warning at z.quorl:1 follows the error
    // at b.quorl:9, and the hint in a.quorl comes last although its file sorts first.
    EXPECT_EQ(order, (QStringList{u"a.quorl:2:m"_s, u"b.quorl:3:first"_s, u"b.quorl:3:second"_s,
                                  u"b.quorl:9:m"_s, u"z.quorl:1:m"_s, u"a.quorl:5:m"_s}));
    // Compares addresses, not contents: two calls with no change between them must return the same
    // list object.
    EXPECT_EQ(&hub.all(), &hub.all()) << "kept until the next change";
    EXPECT_EQ(hub.forFile(u"b.quorl"_s).size(), 3u);
}

TEST(DiagnosticsHubTest, AReorderOrASeverityChangeAloneIsStoredAndNotified)
{
    DiagnosticsHub hub;
    const QuorlIssue one = hubIssue(u"a.quorl"_s, 1, DiagnosticCode::unknownVariable);
    const QuorlIssue two = hubIssue(u"a.quorl"_s, 2, DiagnosticCode::unknownFunction);
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, {one, two});
    int notices = 0;
    Subscription counting = hub.addListener([&] { ++notices; });
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, {two, one});
    EXPECT_EQ(notices, 1);
    // Only the severity differs from the stored list. Were the lists taken as equal, the counts
    // would stay at two errors and no warnings.
    QuorlIssue milder = two;
    milder.severity = DiagnosticSeverity::warning;
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, {milder, one});
    EXPECT_EQ(notices, 2) << "the counts change with it";
    EXPECT_EQ(hub.errorCount(), 1);
    EXPECT_EQ(hub.warningCount(), 1);
}

TEST(DiagnosticsHubTest, SnapshotIssuesCountFromOneAndSayWhetherTheCodeIsFixable)
{
    QuorlIssue fixable = hubIssue(u"pages/home.quorl"_s, 3, DiagnosticCode::unknownElement);
    fixable.range.start.column = 6;
    fixable.origin = IssueOrigin::analyzer;
    fixable.fixes = {{u"Did you mean 'Text'?"_s}};
    QuorlIssue plain =
        hubIssue(u"project.json"_s, 0, DiagnosticCode::orphanScreen, DiagnosticSeverity::info);
    plain.origin = IssueOrigin::advisory;
    const ValueList entries = diagnosticsSnapshotIssues({fixable, plain});
    ASSERT_EQ(entries.size(), 2u);
    const ValueMap& first = *entries[0].toMap();
    // Keys are gathered in iteration order, so the check below fixes their order as well as their
    // names.
    QStringList keys;
    for (const auto& [key, value] : first)
        keys << key.toString();
    EXPECT_EQ(keys, (QStringList{u"file"_s, u"line"_s, u"column"_s, u"code"_s, u"severity"_s,
                                 u"origin"_s, u"message"_s, u"fixable"_s, u"fixes"_s}));
    EXPECT_EQ(first.value(Value(u"line"_s)), Value(std::int64_t(4)));
    EXPECT_EQ(first.value(Value(u"column"_s)), Value(std::int64_t(7)));
    EXPECT_EQ(first.value(Value(u"code"_s)), Value(u"unknown_element"_s));
    EXPECT_EQ(first.value(Value(u"fixable"_s)), Value(true));
    const ValueMap& second = *entries[1].toMap();
    EXPECT_EQ(second.value(Value(u"origin"_s)), Value(u"advisory"_s));
    EXPECT_EQ(second.value(Value(u"severity"_s)), Value(u"info"_s));
    EXPECT_EQ(second.value(Value(u"fixable"_s)), Value(false));
    // With no fixes the key is absent, not present with an empty list.
    EXPECT_EQ(second.find(Value(u"fixes"_s)), nullptr);
}

class EmbeddedMcpServiceTest : public code_editor_test::CodeEditorEngineTest {};

TEST_F(EmbeddedMcpServiceTest, NavigationWithoutAnEditorIsNotAvailable)
{
    EditorToolSlots service;
    const Value reply =
        code_editor_test::finishTask(*clock, service.callEditorNav(u"goto_line"_s, Value::map()));
    EXPECT_EQ(reply.toMap()->value(Value(u"error")), Value(u"Editor not available."));
    EXPECT_FALSE(code_editor_test::finishTask(*clock, service.getActiveEditor()));
    int registered = 0;
    // The count takes in only non-empty handlers, so an empty one passed while attaching would not
    // disturb it. The registry is attached before the handler exists, which shows that a later
    // handler is passed on.
    service.attachToolRegistry(
        {.setNavHandler = [&](EditorToolSlots::NavHandler h) { registered += h ? 1 : 0; },
         .setActiveEditorHandler = {}});
    service.setEditorNavHandler([](QString, Value) -> Task<Value> { co_return Value(1); });
    EXPECT_EQ(registered, 1) << "the registry hears of the handler";
    service.notifyEditorChanged();
    EXPECT_EQ(service.editorChanged().value(), 1);
}

} // namespace
} // namespace quorl
