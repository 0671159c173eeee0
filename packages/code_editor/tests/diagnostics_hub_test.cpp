#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_tool_slots.h"
#include "code_editor_test_support.h"

#include "base/value_map.h"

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
    Subscription counting = hub.addListener([&] { ++notices; });
    const std::vector<QuorlIssue> issues{
        hubIssue(u"a.quorl"_s, 1, DiagnosticCode::unknownVariable)};
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, issues);
    hub.publish(IssueOrigin::analyzer, u"a.quorl"_s, issues);
    EXPECT_EQ(notices, 1);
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

class EmbeddedMcpServiceTest : public code_editor_test::CodeEditorEngineTest {};

TEST_F(EmbeddedMcpServiceTest, NavigationWithoutAnEditorIsNotAvailable)
{
    EditorToolSlots service;
    const Value reply =
        code_editor_test::finishTask(*clock, service.callEditorNav(u"goto_line"_s, Value::map()));
    EXPECT_EQ(reply.toMap()->value(Value(u"error")), Value(u"Editor not available."));
    EXPECT_FALSE(code_editor_test::finishTask(*clock, service.getActiveEditor()));
    int registered = 0;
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
