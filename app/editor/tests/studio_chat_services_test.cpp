/*
 * Checks what a chat panel learns about its window: the open file, the picked element, change
 * notices, problem lines and the language. The test puts a tool service on the plugin, asks
 * windowChatServices for the panel's hooks, and then changes the service and the diagnostics hub
 * to see those hooks follow. Reads go from the hooks through the service's handlers, while
 * problems come from the plugin's own diagnostics.
 */
#include "editor/studio_chat_pane.h"

#include "editor/editor_diagnostics.h"
#include "editor/embedded_mcp_service.h"
#include "editor/quorl_editor_plugin.h"

#include "async/task_wait.h"
#include "base/json.h"
#include "code_editor/diagnostics_hub.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Fixed JSON in the form a handler returns; text that did not decode would become a null Value.
Task<Value> activeEditorReply()
{
    co_return decodeJson(uR"({"activeFile": {"path": "quorl/home.quorl"}})"_qs).value_or(Value());
}

Task<std::optional<Value>> pickedElementReply()
{
    co_return decodeJson(uR"({"selection": {"name": "Text", "line": 4}})"_qs).value_or(Value());
}

// A prompt's context reads what the window has open through its tool service's slots, follows
// the editor's changes, and carries the window's problems and language.
TEST(StudioChatServicesTest, TheContextReadsWhatTheWindowHasOpen)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    initializeAppLogger({false, {}});
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    auto service = std::make_shared<EmbeddedMcpService>(EmbeddedMcpService::Options{});
    editor.mcpService = service;

    ChatPanelServices services = windowChatServices();
    ASSERT_TRUE(services.hooks.editorReads);
    const Result<Value> nothingOpen =
        waitForTask(services.hooks.editorReads->getActiveEditor()).value();
    EXPECT_FALSE(nothingOpen) << "no code editor on screen";

    // The handlers are set after the chat services were made, and the reads still find them, so
    // the hooks must look them up at each call and not copy them.
    service->editorToolSlots().setGetActiveEditorHandler(activeEditorReply);
    service->setInspectStateHandler(pickedElementReply);
    const Result<Value> open = waitForTask(services.hooks.editorReads->getActiveEditor()).value();
    ASSERT_TRUE(open);
    EXPECT_EQ(encodeJson(*open).value_or(QString()),
              uR"({"activeFile":{"path":"quorl/home.quorl"}})"_qs);
    const Result<Value> picked = waitForTask(services.hooks.editorReads->inspectState()).value();
    ASSERT_TRUE(picked);
    EXPECT_EQ(encodeJson(*picked).value_or(QString()),
              uR"({"selection":{"name":"Text","line":4}})"_qs);

    int told = 0;
    // The subscriptions are kept in a list so that they are still held when the change is
    // announced.
    std::vector<Subscription> listening;
    for (ChangeNotifier* changes : services.contextChanges)
        listening.push_back(changes->addListener([&told] { ++told; }));
    service->notifyEditorChanged();
    // All notifiers feed one counter, so one editor change must reach the chat once in total, not
    // once per notifier.
    EXPECT_EQ(told, 1) << "the editor's change reaches the chat";

    ASSERT_TRUE(services.hooks.diagnosticLines);
    EXPECT_TRUE(services.hooks.diagnosticLines().isEmpty());
    QuorlIssue issue;
    issue.file = u"quorl/home.quorl"_qs;
    // The line is counted from zero and printed from one, so 3 becomes 4 in the expected text,
    // while the column 2 is printed as it is.
    issue.range.start = {0, 3, 2};
    issue.code = DiagnosticCode::unknownElement;
    issue.message = u"Unknown element 'Txt'"_qs;
    editor.editorDiagnostics().hub().publish(IssueOrigin::runtime, issue.file, {issue});
    EXPECT_EQ(services.hooks.diagnosticLines(),
              QStringList{u"quorl/home.quorl:4:2 error [unknown_element] — Unknown element 'Txt'"_qs});
    ASSERT_TRUE(services.hooks.localeName);
    EXPECT_EQ(services.hooks.localeName(), editor.editorLanguage());
    editor.mcpService.reset();
}

} // namespace
} // namespace quorl
