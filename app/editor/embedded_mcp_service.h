#pragma once

// The editor's owner of the agents' tool surface, one per window (and one for `quorl mcp serve`):
// it builds the tool registry and the composite tool set over it, starts the tool server on the
// workspace's port, records the editor in the running-editor registry, lets in-process agents
// call the same tools with callTool(), and is where the editor's views and services install the
// handlers the tools call.
//
// Slots come in two kinds. A kept slot is stored here and handed to every registry, so a handler
// installed before start() is in force after it; a forward-only slot reaches only the registry
// that exists when it is set. The code editor's slots arrive through editorToolSlots().
//
// Lives on one engine's thread.

#include "editor/instance_registry_bridge.h"

#include "code_editor/editor_tool_slots.h"
#include "mcp_tools/composite_tool_set.h"
#include "mcp_tools/embedded_mcp_server.h"
#include "mcp_tools/knowledge_tools.h"
#include "mcp_tools/tool_registry.h"

#include "async/notifier.h"
#include "async/stream.h"

#include <QProcessEnvironment>

#include <memory>
#include <optional>

namespace quorl {

class BuilderRegistry;
class QuorlContentProvider;

// The base port of a workspace path: 7335 plus the low six bits of the 32-bit FNV-1a hash of its
// UTF-16 code units, after trimming blanks and trailing separators; 7335 without a path.
[[nodiscard]] quint16 portForWorkspace(const std::optional<QString>& workspace);
// QUORL_MCP_PORT when it is a whole number of the port range (0: any port), else the fallback.
[[nodiscard]] quint16 mcpBasePort(const QProcessEnvironment& environment, quint16 fallback);

class EmbeddedMcpService {
public:
    struct Options {
        // Where the server's and the registry's lines go; standard error when empty.
        EmbeddedMcpServer::Log log;
        // The running-editor registry file; empty: the user's own. An empty text with
        // `registerInstance` false keeps the service out of it (tests).
        QString instancesFile;
        bool registerInstance = true;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // What the project-source tools read of one file at most.
        SourceReadLimits sourceReadLimits;
    };

    EmbeddedMcpService();
    explicit EmbeddedMcpService(Options options);
    ~EmbeddedMcpService();
    EmbeddedMcpService(const EmbeddedMcpService&) = delete;
    EmbeddedMcpService& operator=(const EmbeddedMcpService&) = delete;

    // Builds the tool sets for the workspace (the current folder without one) and starts the
    // server at the base port (QUORL_MCP_PORT overrides it). Without a free port it fails, and the
    // tools still answer callTool().
    [[nodiscard]] Task<Result<void>> start(std::optional<QString> workspace, quint16 basePort);
    // Stops the server, drops the tool sets and removes the editor's registry row; the slots stay.
    [[nodiscard]] Task<> stop();
    [[nodiscard]] bool isStarted() const { return m_registry != nullptr; }

    // A tool result map, or nothing when no tool knows the name (or before start()).
    [[nodiscard]] Task<std::optional<Value>> callTool(QString name, Value args);
    [[nodiscard]] ValueList toolDefinitions() const;
    // Started and completed events of every call; an ended stream before start() and after
    // stop().
    [[nodiscard]] Stream<ToolCallEvent> toolCallStream() const;

    [[nodiscard]] std::optional<quint16> port() const { return m_server.port(); }
    [[nodiscard]] std::optional<QString> sseUrl() const { return m_server.sseUrl(); }
    // The server's per-launch token, for the agents this editor starts (their environment only).
    [[nodiscard]] const QByteArray& token() const { return m_server.token(); }
    [[nodiscard]] const QString& tokenFilePath() const { return m_server.tokenFilePath(); }
    [[nodiscard]] const std::optional<QString>& instanceId() const { return m_instanceId; }

    // The agents' project root changed.
    [[nodiscard]] Task<> updateWorkspace(QString workspace);

    void notifyEditorChanged() { m_editorToolSlots.notifyEditorChanged(); }
    [[nodiscard]] ValueNotifier<int>& editorChanged() { return m_editorToolSlots.editorChanged(); }

    // What the window's code editor fills (CodeEditorModel::Options::mcpService).
    [[nodiscard]] EditorToolSlots& editorToolSlots() { return m_editorToolSlots; }

    void setContentProvider(std::shared_ptr<QuorlContentProvider> provider);
    // The documentation the knowledge tools read, asked at each call; kept across restarts.
    void setDocCorpusProvider(DocCorpusProvider provider)
    {
        m_docCorpusProvider = std::move(provider);
    }
    // The element vocabulary the schema tool explains; kept across restarts.
    void setVocabulary(std::shared_ptr<const BuilderRegistry> vocabulary);
    [[nodiscard]] const std::shared_ptr<QuorlContentProvider>& contentProvider() const
    {
        return m_contentProvider;
    }

    // ---- Kept slots
    void setPreviewControlHandler(ToolOpHandler handler)
    {
        keep(&ToolHandlers::previewControl, std::move(handler));
    }
    void setProjectControlHandler(ToolOpHandler handler)
    {
        keep(&ToolHandlers::projectControl, std::move(handler));
    }
    void setGitControlHandler(ToolOpHandler handler)
    {
        keep(&ToolHandlers::gitControl, std::move(handler));
    }
    void setBrowserControlHandler(ToolOpHandler handler)
    {
        keep(&ToolHandlers::browserControl, std::move(handler));
    }
    void setBrandKitControlHandler(ToolOpHandler handler)
    {
        keep(&ToolHandlers::brandKitControl, std::move(handler));
    }
    void setScreenshotPreviewHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::screenshotPreview, std::move(handler));
    }
    void setScreenshotPreviewFullPageHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::screenshotPreviewFullPage, std::move(handler));
    }
    void setEditorScreenshotHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::screenshotEditor, std::move(handler));
    }
    void setPreviewComponentHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::previewComponent, std::move(handler));
    }
    void setInspectStateHandler(ToolQueryHandler handler)
    {
        keep(&ToolHandlers::inspectState, std::move(handler));
    }
    void setRecordsHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::records, std::move(handler));
    }
    void setSeekHandler(ToolArgsHandler handler) { keep(&ToolHandlers::seek, std::move(handler)); }
    void setExportHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::exportFilm, std::move(handler));
    }
    void setAskUserHandler(AskUserHandler handler)
    {
        keep(&ToolHandlers::askUser, std::move(handler));
    }
    // The documentation engine: "quorl_knowledge_ask", and the schema tool's answers about a
    // name it does not know.
    void setKnowledgeHandler(KnowledgeQuestion handler)
    {
        keep(&ToolHandlers::documentationQuestion, documentationQuestionOver(handler));
        keep(&ToolHandlers::knowledge, std::move(handler));
    }

    void setMotionFactsHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::motionFacts, std::move(handler));
    }
    void setTextMetricsHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::textMetrics, std::move(handler));
    }
    void setContactSheetHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::contactSheet, std::move(handler));
    }
    void setMotionStripHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::motionStrip, std::move(handler));
    }
    void setListenHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::listen, std::move(handler));
    }
    void setDiagnosticsHandler(ToolQueryHandler handler)
    {
        keep(&ToolHandlers::diagnostics, std::move(handler));
    }
    void setDiagnosticsFixHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::diagnosticsFix, std::move(handler));
    }
    void setDiagnosticsIgnoreHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::diagnosticsIgnore, std::move(handler));
    }
    void setExtractComponentHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::extractComponent, std::move(handler));
    }
    void setKeyframeEditHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::keyframeEdit, std::move(handler));
    }
    void setGenerateImageHandler(ToolArgsHandler handler)
    {
        keep(&ToolHandlers::generateImage, std::move(handler));
    }
    void setTokensHandler(ToolQueryHandler handler)
    {
        keep(&ToolHandlers::tokens, std::move(handler));
    }

    // ---- Forward-only slots
    void setSetDataHandler(ToolArgsHandler handler)
    {
        forward(&ToolHandlers::setData, std::move(handler));
    }
    void setSetStateHandler(ToolArgsHandler handler)
    {
        forward(&ToolHandlers::setState, std::move(handler));
    }
    void setRuntimeLensHandler(ToolQueryHandler handler)
    {
        forward(&ToolHandlers::runtimeLens, std::move(handler));
    }
    void setHighlightElementHandler(ToolArgsHandler handler)
    {
        forward(&ToolHandlers::highlightElement, std::move(handler));
    }
    void setClearHighlightHandler(ToolQueryHandler handler)
    {
        forward(&ToolHandlers::clearHighlight, std::move(handler));
    }
    void setEnterSelectModeHandler(SelectModeHandler handler)
    {
        forward(&ToolHandlers::enterSelectMode, std::move(handler));
    }
    void setScreenFactsHandler(ToolQueryHandler handler)
    {
        forward(&ToolHandlers::screenFacts, std::move(handler));
    }

    // ---- Service-only slots: used by the editor itself around captures and exports, never by a
    // tool.
    void setFreezePreviewHandler(std::function<Task<>()> handler)
    {
        m_freezePreview = std::move(handler);
    }
    void setUnfreezePreviewHandler(std::function<void()> handler)
    {
        m_unfreezePreview = std::move(handler);
    }
    void setCancelExportHandler(std::function<void()> handler)
    {
        m_cancelExport = std::move(handler);
    }
    using FollowedExport = std::function<Task<std::optional<Value>>(
        Value args, std::function<void(std::int64_t done, std::int64_t total)> progress)>;
    void setFollowedExportHandler(FollowedExport handler) { m_followedExport = std::move(handler); }
    // The person's film export through the preview; none while no preview can export.
    [[nodiscard]] const FollowedExport& followedExport() const { return m_followedExport; }

    // Whether a preview has put its capture into the screenshot slot.
    [[nodiscard]] bool hasPreviewCapture() const { return bool(m_kept.screenshotPreview); }

    // ---- Slot calls for the editor's own parts; nothing while the slot is empty.
    [[nodiscard]] Task<std::optional<Value>> getPreviewState();
    [[nodiscard]] Task<std::optional<Value>> previewControl(QString op, Value args);
    [[nodiscard]] Task<std::optional<Value>> inspectState();
    [[nodiscard]] Task<std::optional<Value>> getActiveEditor();
    // The preview's web address ("web_url" of the preview control); nothing without one.
    [[nodiscard]] Task<std::optional<QString>> previewSiteUrl();
    // The preview's PNG at the pixel ratio; nothing without a preview.
    [[nodiscard]] Task<std::optional<QByteArray>> capturePreview(std::optional<double> pixelRatio);
    [[nodiscard]] Task<> freezePreview();
    void unfreezePreview();
    void cancelExport();

private:
    template <class F> void keep(F ToolHandlers::*slot, F handler)
    {
        m_kept.*slot = std::move(handler);
        if (m_registry)
            m_registry->handlers().*slot = m_kept.*slot;
    }
    template <class F> void forward(F ToolHandlers::*slot, F handler)
    {
        if (m_registry)
            m_registry->handlers().*slot = std::move(handler);
    }
    void log(const QString& line) const;
    // Hands the code editor's handlers to the registry now and whenever they change.
    void attachEditorSlots();
    [[nodiscard]] InstanceRegistryBridge instanceRegistry() const;

    Options m_options;
    EmbeddedMcpServer m_server;
    EditorToolSlots m_editorToolSlots;
    ToolHandlers m_kept;
    std::shared_ptr<QuorlContentProvider> m_contentProvider;
    std::shared_ptr<const BuilderRegistry> m_vocabulary;
    std::shared_ptr<ToolRegistry> m_registry;
    std::shared_ptr<StreamController<ToolCallEvent>> m_events;
    std::shared_ptr<KnowledgeToolRegistry> m_knowledge;
    DocCorpusProvider m_docCorpusProvider;
    std::shared_ptr<CompositeToolSet> m_composite;
    std::optional<QString> m_instanceId;
    std::function<Task<>()> m_freezePreview;
    std::function<void()> m_unfreezePreview;
    std::function<void()> m_cancelExport;
    FollowedExport m_followedExport;
    // An ended stream for before start() and after stop().
    StreamController<ToolCallEvent> m_noEvents;
};

} // namespace quorl
