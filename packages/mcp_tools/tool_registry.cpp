/*
 * Finds the code behind a tool name, runs it, and announces the call on an event stream before and
 * after. A call passes through dispatch, which asks the operation table first, then the route
 * table, then the advertised names, and gives nothing for a name found in none of them. Routes
 * read the handler slots, workspace and content provider from the registry when the call is made,
 * so a change between two calls takes effect at the next one. The event stream is shared with
 * running calls, which may outlive the registry.
 */
#include "mcp_tools/tool_registry.h"

#include "mcp_tools/add_asset_tool.h"
#include "mcp_tools/analyze_tool.h"
#include "mcp_tools/assets_tool.h"
#include "mcp_tools/browser_tools.h"
#include "mcp_tools/capture_tools.h"
#include "mcp_tools/diagnostics_tool.h"
#include "mcp_tools/editor_nav_tools.h"
#include "mcp_tools/extract_component_tool.h"
#include "mcp_tools/git_tools.h"
#include "mcp_tools/icons_tool.h"
#include "mcp_tools/image_compare_tool.h"
#include "mcp_tools/lens_tool.h"
#include "mcp_tools/list_read_tools.h"
#include "mcp_tools/listen_tool.h"
#include "mcp_tools/locate_tool.h"
#include "mcp_tools/md.h"
#include "mcp_tools/motion_check_tool.h"
#include "mcp_tools/motion_view_tools.h"
#include "mcp_tools/preview_control_tools.h"
#include "mcp_tools/project_tools.h"
#include "mcp_tools/scene_tools.h"
#include "mcp_tools/schema_tool.h"
#include "mcp_tools/screen_tools.h"
#include "mcp_tools/source_transform_tools.h"
#include "mcp_tools/text_metrics_tool.h"
#include "mcp_tools/tokens_tool.h"
#include "mcp_tools/tool_catalogue.h"

#include <QElapsedTimer>
#include <QHash>

namespace quorl {

namespace {

using Route = Task<Value> (*)(ToolRegistry& registry, Value args);

// Gives tools that return a plain Value the Task type a Route needs. The argument is evaluated
// first, so such a tool has done all its work, or thrown, before this task exists.
Task<Value> ready(Value result)
{
    co_return result;
}

// The project-source tools read the workspace through the editor's provider when it has one.
SourceToolSettings sourceToolSettings(const ToolRegistry& registry)
{
    return {registry.workspace(), registry.contentProvider(), registry.sourceReadLimits()};
}

// The routes of the tools this build has besides those of kOpTools; the other advertised names
// answer that they are not in this build.
const QHash<QString, Route>& routes()
{
    // Built on first use and shared by all registries. The lambdas capture nothing, which is what
    // lets them convert to the plain function pointer Route; whatever a tool needs must therefore
    // come from the registry passed in. Inserting a name twice would silently keep the later
    // route.
    static const QHash<QString, Route> table = [] {
        QHash<QString, Route> r;
        // The navigation routes share the editorNav slot and differ in the operation text they
        // send, which has to match what the handler understands.
        r.insert(u"quorl_open_tab"_qs, [](ToolRegistry& reg, Value a) {
            return callEditorNavTool(reg.handlers().editorNav, u"open_tab"_qs, std::move(a));
        });
        r.insert(u"quorl_focus_tab"_qs, [](ToolRegistry& reg, Value a) {
            return callEditorNavTool(reg.handlers().editorNav, u"focus_tab"_qs, std::move(a));
        });
        r.insert(u"quorl_close_tab"_qs, [](ToolRegistry& reg, Value a) {
            return callEditorNavTool(reg.handlers().editorNav, u"close_tab"_qs, std::move(a));
        });
        r.insert(u"quorl_goto_line"_qs, [](ToolRegistry& reg, Value a) {
            return callEditorNavTool(reg.handlers().editorNav, u"goto_line"_qs, std::move(a));
        });
        r.insert(u"quorl_set_code_selection"_qs, [](ToolRegistry& reg, Value a) {
            return callEditorNavTool(reg.handlers().editorNav, u"set_code_selection"_qs,
                                     std::move(a));
        });
        // The unnamed Value means that arguments are accepted and dropped, here and in the other
        // routes written this way.
        r.insert(u"quorl_get_active_editor"_qs, [](ToolRegistry& reg, Value) {
            return callGetActiveEditorTool(reg.handlers().getActiveEditor);
        });

        r.insert(u"quorl_get_preview_state"_qs, [](ToolRegistry& reg, Value a) {
            return callPreviewControlTool(reg.handlers().previewControl, u"get"_qs, std::move(a));
        });
        r.insert(u"quorl_set_preview_source"_qs, [](ToolRegistry& reg, Value a) {
            return callPreviewControlTool(reg.handlers().previewControl, u"set_source"_qs,
                                          std::move(a));
        });
        r.insert(u"quorl_set_preview_device"_qs, [](ToolRegistry& reg, Value a) {
            return callPreviewControlTool(reg.handlers().previewControl, u"set_device"_qs,
                                          std::move(a));
        });
        r.insert(u"quorl_restart_preview"_qs, [](ToolRegistry& reg, Value a) {
            return callPreviewControlTool(reg.handlers().previewControl, u"restart"_qs,
                                          std::move(a));
        });

        r.insert(u"quorl_inspect_state"_qs, [](ToolRegistry& reg, Value) {
            return callInspectStateTool(reg.handlers().inspectState);
        });
        r.insert(u"quorl_records"_qs, [](ToolRegistry& reg, Value a) {
            return callRecordsTool(reg.handlers().records, std::move(a));
        });
        r.insert(u"quorl_set_data"_qs, [](ToolRegistry& reg, Value a) {
            return callSetDataTool(reg.handlers().setData, std::move(a));
        });
        r.insert(u"quorl_set_state"_qs, [](ToolRegistry& reg, Value a) {
            return callSetStateTool(reg.handlers().setState, std::move(a));
        });
        r.insert(u"quorl_highlight_element"_qs, [](ToolRegistry& reg, Value a) {
            return callHighlightElementTool(reg.handlers().highlightElement, std::move(a));
        });
        r.insert(u"quorl_clear_highlight"_qs, [](ToolRegistry& reg, Value) {
            return callClearHighlightTool(reg.handlers().clearHighlight);
        });
        // The select-mode tool gives its result directly, so its handler is not awaited; the
        // arguments are only lent to it, hence no move.
        r.insert(u"quorl_enter_select_mode"_qs, [](ToolRegistry& reg, Value a) {
            return ready(callEnterSelectModeTool(reg.handlers().enterSelectMode, a));
        });
        r.insert(u"quorl_runtime_lens"_qs, [](ToolRegistry& reg, Value) {
            return callRuntimeLensTool(reg.handlers().runtimeLens);
        });
        // This route and the two for panels use nothing of the registry: no slot has to be filled
        // for them, and they answer from the arguments or from nothing at all.
        r.insert(u"quorl_select_element"_qs,
                 [](ToolRegistry&, Value a) { return ready(callSelectElementTool(a)); });
        r.insert(u"quorl_get_panels"_qs,
                 [](ToolRegistry&, Value) { return ready(callGetPanelsTool()); });
        r.insert(u"quorl_set_panel"_qs,
                 [](ToolRegistry&, Value a) { return ready(callSetPanelTool(a)); });

        // One tool served by two slots. The route does not choose between them; it hands both over
        // with the arguments.
        r.insert(u"quorl_screenshot_preview"_qs, [](ToolRegistry& reg, Value a) {
            CaptureHandlers capture;
            capture.screenshotPreview = reg.handlers().screenshotPreview;
            capture.screenshotPreviewFullPage = reg.handlers().screenshotPreviewFullPage;
            return callScreenshotPreviewTool(std::move(capture), std::move(a));
        });
        r.insert(u"quorl_screenshot_editor"_qs, [](ToolRegistry& reg, Value a) {
            return callScreenshotEditorTool(reg.handlers().screenshotEditor, std::move(a));
        });
        // Takes the workspace beside its slot, as the component preview and the contact sheet do;
        // the motion strip and the seek do without.
        r.insert(u"quorl_export"_qs, [](ToolRegistry& reg, Value a) {
            return callExportTool(reg.handlers().exportFilm, reg.workspace(), std::move(a));
        });
        r.insert(u"quorl_seek"_qs, [](ToolRegistry& reg, Value a) {
            return callSeekTool(reg.handlers().seek, std::move(a));
        });
        r.insert(u"quorl_preview_component"_qs, [](ToolRegistry& reg, Value a) {
            return callPreviewComponentTool(reg.handlers().previewComponent, reg.workspace(),
                                            std::move(a));
        });
        r.insert(u"quorl_contact_sheet"_qs, [](ToolRegistry& reg, Value a) {
            return callContactSheetTool(reg.handlers().contactSheet, reg.workspace(),
                                        std::move(a));
        });
        r.insert(u"quorl_motion_strip"_qs, [](ToolRegistry& reg, Value a) {
            return callMotionStripTool(reg.handlers().motionStrip, std::move(a));
        });
        r.insert(u"quorl_listen"_qs, [](ToolRegistry& reg, Value a) {
            return callListenTool(reg.handlers().listen, std::move(a));
        });
        // This name is also listed in isRoutedUnadvertised, as is the screen check further down;
        // keep the two places in step.
        r.insert(u"quorl_render"_qs,
                 [](ToolRegistry&, Value a) { return ready(callRenderTool(a)); });

        // The source settings are put together for each call and the tool object lives just for
        // that call, so no stale workspace or provider is carried over.
        r.insert(u"quorl_list_files"_qs, [](ToolRegistry& reg, Value a) {
            return ready(ListFilesTool(sourceToolSettings(reg)).call(a));
        });
        r.insert(u"quorl_read_file"_qs, [](ToolRegistry& reg, Value a) {
            return ready(ReadFileTool(sourceToolSettings(reg)).call(a));
        });
        // Besides the source settings this tool gets two live-preview handlers. It is moved into
        // the static run because the local object ends when this lambda returns, which can be
        // before the task has finished.
        r.insert(u"quorl_locate"_qs, [](ToolRegistry& reg, Value a) {
            LocateTool tool(sourceToolSettings(reg));
            tool.setRecordsHandler(reg.handlers().records);
            tool.setRuntimeLensHandler(reg.handlers().runtimeLens);
            return LocateTool::run(std::move(tool), std::move(a));
        });
        r.insert(u"quorl_lens"_qs, [](ToolRegistry& reg, Value a) {
            return ready(LensTool(sourceToolSettings(reg)).call(a));
        });
        // Only the slot is passed on; an empty one is answered by the tool with its own text.
        r.insert(u"quorl_tokens"_qs, [](ToolRegistry& reg, Value) {
            return TokensTool::call(reg.handlers().tokens);
        });
        r.insert(u"quorl_icons"_qs, [](ToolRegistry& reg, Value a) {
            return ready(IconsTool(sourceToolSettings(reg)).call(a));
        });
        r.insert(u"quorl_assets"_qs, [](ToolRegistry& reg, Value a) {
            return ready(AssetsTool(sourceToolSettings(reg)).call(a));
        });
        r.insert(u"quorl_add_asset"_qs, [](ToolRegistry& reg, Value a) {
            return ready(AddAssetTool(reg.workspace(), reg.contentProvider()).call(a));
        });
        // Needs just the root folder, taken from the project of the source settings; the sprite
        // slicer below gets its root the same way.
        r.insert(u"quorl_image_compare"_qs, [](ToolRegistry& reg, Value a) {
            return ready(ImageCompareTool(sourceToolSettings(reg).project().root()).call(a));
        });
        r.insert(u"quorl_sprite_slice"_qs, [](ToolRegistry& reg, Value a) {
            return ready(SpriteSliceTool(sourceToolSettings(reg).project().root(),
                                         reg.handlers().spriteSheetSlicer)
                             .call(a));
        });
        // The tool object is handed to a static call together with the arguments, as a member call
        // on a temporary would leave a waiting task without its object. The checks, text metrics,
        // knowledge and schema routes below follow the same pattern.
        r.insert(u"quorl_screen"_qs, [](ToolRegistry& reg, Value a) {
            return ScreenTool::call(ScreenTool(reg.workspace(), reg.handlers().screenFacts),
                                    std::move(a));
        });
        r.insert(u"quorl_screen_check"_qs, [](ToolRegistry& reg, Value a) {
            return ScreenCheckTool::call(
                ScreenCheckTool(reg.workspace(), reg.handlers().screenFacts), std::move(a));
        });
        r.insert(u"quorl_motion_check"_qs, [](ToolRegistry& reg, Value a) {
            return MotionCheckTool::call(
                MotionCheckTool(reg.workspace(), reg.handlers().motionFacts), std::move(a));
        });
        r.insert(u"quorl_text_metrics"_qs, [](ToolRegistry& reg, Value a) {
            return TextMetricsTool::call(TextMetricsTool(reg.handlers().textMetrics), std::move(a));
        });
        r.insert(u"quorl_knowledge_ask"_qs, [](ToolRegistry& reg, Value a) {
            return KnowledgeAskTool::call(KnowledgeAskTool(reg.handlers().knowledge), std::move(a));
        });
        r.insert(u"quorl_schema"_qs, [](ToolRegistry& reg, Value a) {
            return SchemaTool::call(
                SchemaTool(reg.vocabulary(), reg.handlers().documentationQuestion), std::move(a));
        });
        // Formatting and decompressing work from the arguments alone, so they need neither a
        // project nor a filled slot.
        r.insert(u"quorl_format"_qs,
                 [](ToolRegistry&, Value a) { return ready(FormatTool::call(a)); });
        r.insert(u"quorl_decompress"_qs,
                 [](ToolRegistry&, Value a) { return ready(DecompressTool::call(a)); });
        r.insert(u"quorl_analyze"_qs, [](ToolRegistry& reg, Value a) {
            return ready(AnalyzeTool(sourceToolSettings(reg)).call(a));
        });

        // Three slots feed this one tool: a query for the snapshot, and two that take arguments,
        // for fixing and ignoring.
        r.insert(u"quorl_diagnostics"_qs, [](ToolRegistry& reg, Value a) {
            return callDiagnosticsTool({.snapshot = reg.handlers().diagnostics,
                                        .fix = reg.handlers().diagnosticsFix,
                                        .ignore = reg.handlers().diagnosticsIgnore},
                                       std::move(a));
        });
        r.insert(u"quorl_extract_component"_qs, [](ToolRegistry& reg, Value a) {
            return callExtractComponentTool(reg.handlers().extractComponent, std::move(a));
        });
        r.insert(u"quorl_timeline"_qs, [](ToolRegistry& reg, Value a) {
            return ready(callTimelineTool(sourceToolSettings(reg), a));
        });
        r.insert(u"quorl_keyframe"_qs, [](ToolRegistry& reg, Value a) {
            return callKeyframeTool(reg.handlers().keyframeEdit, std::move(a));
        });

        r.insert(u"quorl_ask_user"_qs, [](ToolRegistry& reg, Value a) {
            return ready(callAskUserTool(reg.handlers().askUser, a));
        });

        return r;
    }();
    return table;
}
// Tools that send one operation of a shared handler: name -> operation.
struct OpTool {
    const char16_t* name;
    const char16_t* op;
    // A pointer to member, not a handler: it says which slot to use, and dispatch applies it to
    // the handlers of its own registry. That keeps the table constant and common to all
    // registries.
    ToolOpHandler ToolHandlers::*slot;
    // Takes the handler by value, so a running call has its own copy and is not touched when the
    // slot is refilled.
    Task<Value> (*call)(ToolOpHandler handler, QString op, Value args);
};

// Each row ties a name to an operation, a slot and the function that sends it: "quorl_git_log"
// sends "log" through gitControl by way of callGitTool. An operation text need be unique only
// within its slot, as "open" shows, which serves both projects and the browser. A row is all the
// routing such a tool needs, and since dispatch looks here first, it would hide a route of the
// same name.
constexpr OpTool kOpTools[] = {
    {u"quorl_get_project", u"get", &ToolHandlers::projectControl, callProjectTool},
    {u"quorl_open_project", u"open", &ToolHandlers::projectControl, callProjectTool},
    {u"quorl_list_macros", u"list_macros", &ToolHandlers::projectControl, callProjectTool},
    {u"quorl_list_templates", u"list_templates", &ToolHandlers::projectControl, callProjectTool},
    {u"quorl_create_project", u"create_project", &ToolHandlers::projectControl, callProjectTool},
    {u"quorl_find_projects", u"find_projects", &ToolHandlers::projectControl, callProjectTool},
    {u"quorl_download_project", u"download_project", &ToolHandlers::projectControl,
     callProjectTool},
    {u"quorl_git_status", u"status", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_git_log", u"log", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_git_commit", u"commit", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_git_branch", u"branch", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_git_remote", u"remote", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_git_push", u"push", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_git_pull", u"pull", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_git_clone", u"clone", &ToolHandlers::gitControl, callGitTool},
    {u"quorl_browser_open", u"open", &ToolHandlers::browserControl, callBrowserTool},
    {u"quorl_browser_navigate", u"navigate", &ToolHandlers::browserControl, callBrowserTool},
    {u"quorl_browser_resize", u"resize", &ToolHandlers::browserControl, callBrowserTool},
    {u"quorl_browser_scroll", u"scroll", &ToolHandlers::browserControl, callBrowserTool},
    {u"quorl_browser_click", u"click", &ToolHandlers::browserControl, callBrowserTool},
    {u"quorl_browser_screenshot", u"screenshot", &ToolHandlers::browserControl, callBrowserTool},
    {u"quorl_browser_text", u"text", &ToolHandlers::browserControl, callBrowserTool},
    {u"quorl_browser_close", u"close", &ToolHandlers::browserControl, callBrowserTool},
};

// Compares whole names, case included. The result points into the constant table and so stays
// valid; null means the name is no operation tool and the routes are to be asked.
const OpTool* opTool(const QString& name)
{
    for (const OpTool& tool : kOpTools) {
        if (name == QStringView(tool.name))
            return &tool;
    }
    return nullptr;
}

// Names routed although not advertised.
bool isRoutedUnadvertised(const QString& name)
{
    // Counts in dispatch when routes() has no entry for one of these names: the caller then gets
    // the "not available" error instead of nothing, which would mark the tool as unknown.
    return name == u"quorl_render" || name == u"quorl_screen_check";
}

Duration elapsedCallTime(const QElapsedTimer& timer)
{
    // Integer division from nanoseconds to microseconds; the rest is dropped, so 1999 ns count as
    // 1.
    return Duration{timer.nsecsElapsed() / 1000};
}

} // namespace

// The stream is held by shared pointer because each call keeps a reference of its own while it
// waits.
ToolRegistry::ToolRegistry(QString workspace)
    : m_workspace(std::move(workspace))
    , m_events(std::make_shared<StreamController<ToolCallEvent>>(Delivery::Sync))
{}

// Does not call dispose(); closing the event stream is a separate step for the owner.
ToolRegistry::~ToolRegistry() = default;

// The whole catalogue, whatever slots are filled: a tool without its handler is still advertised
// and says so when called.
ValueList ToolRegistry::definitions() const
{
    return toolCatalogue();
}

void ToolRegistry::setWorkspace(const QString& workspace)
{
    // An empty path is ignored, so a workspace once set can be replaced but not cleared.
    if (workspace.isEmpty() || workspace == m_workspace)
        return;
    m_workspace = workspace;
}

void ToolRegistry::setContentProvider(std::shared_ptr<QuorlContentProvider> provider)
{
    // A null pointer is accepted and leaves the registry without a provider.
    m_contentProvider = std::move(provider);
}

void ToolRegistry::dispose()
{
    // Calls still running are not stopped. They test the stream before adding to it, so they
    // finish and return their answer without a further event.
    m_events->close();
}

// Name and arguments are taken by value so that they live in the coroutine and survive its waits.
// The answer is passed on unchanged, including the empty one that stands for an unknown tool.
Task<std::optional<Value>> ToolRegistry::call(QString name, Value args)
{
    // Made before the arguments are moved into dispatch, and used again for the completion, so
    // both events carry the same name, arguments and start time.
    const ToolCallEvent started = ToolCallEvent::started(name, args);
    // Copied: the registry may be dropped while the tool waits.
    const auto events = m_events;
    if (!events->isClosed())
        events->add(started);
    // Started after the first event has been added, so that step is not counted in the duration,
    // while all of dispatch is.
    QElapsedTimer timer;
    timer.start();
    auto dispatching = dispatch(name, std::move(args));
    // Past this wait only locals may be used, no members, as the registry may be gone by then.
    std::optional<Value> answer = co_await std::move(dispatching);
    // Asked a second time because the stream may have been closed during the wait.
    if (!events->isClosed())
        events->add(started.completed(answer, elapsedCallTime(timer)));
    co_return answer;
}

// An empty result means that no table and no advertised list knows the name; a tool that exists
// but cannot run gives an error result instead. The order of the three lookups decides which one
// wins for a name found in several.
Task<std::optional<Value>> ToolRegistry::dispatch(QString name, Value args)
{
    if (const OpTool* tool = opTool(name)) {
        // For "quorl_git_status" this becomes callGitTool with the gitControl handler, the text
        // "status" and the arguments. An empty slot is passed on as it is, for the called function
        // to answer.
        auto calling =
            tool->call(m_handlers.*(tool->slot), QString::fromUtf16(tool->op), std::move(args));
        Value result = co_await std::move(calling);
        co_return result;
    }
    const auto route = routes().constFind(name);
    if (route != routes().constEnd()) {
        // The route gets the registry by reference and reads what it needs from it as it runs;
        // after the wait below, nothing here touches the registry again.
        auto calling = (*route)(*this, std::move(args));
        Value result = co_await std::move(calling);
        co_return result;
    }
    // Reached by names without a row or a route. The error is still a result, so the completed
    // event does not count the tool as unknown.
    if (toolCatalogueNames().contains(name) || isRoutedUnadvertised(name)) {
        co_return mdErrorResult(mdCodeSpan(name) + u" is not available in this build yet");
    }
    // Turns into a completed event without a result, the mark by which isUnknownTool() recognises
    // the call.
    co_return std::nullopt;
}

} // namespace quorl
