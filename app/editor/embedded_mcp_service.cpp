/*
 * Owns an editor's tool sets and the server in front of them, and links them to the handlers the
 * editor's parts install. start() builds the main registry, the knowledge registry and a composite
 * over both, then opens the server; callTool() enters the same composite without going through the
 * server. Handlers in m_kept outlive each registry: start() copies them in, and keep() updates
 * both places. The slot calls for the editor's own parts go straight to handlers the service
 * holds, so they need no registry. stop() takes down the tool sets but leaves the handlers for a
 * later start().
 */
#include "editor/embedded_mcp_service.h"

#include "knowledge_engine/knowledge_toolset.h"

#include "base/value_map.h"
#include "engine_host/bytes_value.h"
#include "mcp_tools/tool_args.h"

#include <QDir>

#include <cstdio>

namespace quorl {

namespace {

constexpr quint16 kDefaultBasePort = 7335;

// The code editor's handlers answer a map that may hold "error"; the tools want a map or nothing.
ToolOpHandler navigationFrom(EditorToolSlots::NavHandler handler)
{
    // An empty handler has to stay empty: wrapped in a lambda it would look installed to the
    // registry, with nothing behind it to call.
    if (!handler)
        return {};
    return [handler](QString op, Value args) -> Task<std::optional<Value>> {
        auto asking = handler(std::move(op), std::move(args));
        Value answer = co_await std::move(asking);
        // The plain value becomes a filled optional, so a map holding "error" still reaches the
        // tool as an answer, not as nothing.
        co_return answer;
    };
}

ToolQueryHandler activeEditorFrom(EditorToolSlots::ActiveEditorHandler handler)
{
    if (!handler)
        return {};
    return [handler]() -> Task<std::optional<Value>> {
        auto asking = handler();
        Value answer = co_await std::move(asking);
        co_return answer;
    };
}

} // namespace

quint16 portForWorkspace(const std::optional<QString>& workspace)
{
    if (!workspace)
        return kDefaultBasePort;
    QString path = workspace->trimmed();
    if (path.isEmpty())
        return kDefaultBasePort;
    // "/a/" and "/a" must give the same port, so trailing separators go; the size check keeps a
    // bare "/" from becoming empty.
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    quint32 hash = 0x811C9DC5u;
    for (const QChar unit : path) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    // The mask keeps 0 to 63, so ports run from 7335 to 7398, and two workspaces can share one.
    // For "/" the low six bits of the hash are 30, which gives 7365; for "/a" they are 45, which
    // gives 7380.
    return static_cast<quint16>(kDefaultBasePort + (hash & 0x3Fu));
}

quint16 mcpBasePort(const QProcessEnvironment& environment, quint16 fallback)
{
    bool ok = false;
    const int port = environment.value(u"QUORL_MCP_PORT"_qs).trimmed().toInt(&ok);
    // An unset variable reads as empty text, fails the conversion and gives the fallback. The
    // highest base accepted is 65520; 65521 falls back too.
    if (!ok || port < 0 || port > 65535 - 15)
        return fallback;
    return static_cast<quint16>(port);
}

EmbeddedMcpService::EmbeddedMcpService()
    : EmbeddedMcpService(Options{})
{}

EmbeddedMcpService::EmbeddedMcpService(Options options)
    : m_options(std::move(options))
    , m_server(u"127.0.0.1"_qs, m_options.log)
{
    // Closed from the start, so that whoever listens while no tool set exists gets an ended stream
    // instead of waiting.
    m_noEvents.close();
}

EmbeddedMcpService::~EmbeddedMcpService()
{
    m_server.stop();
    if (m_instanceId && m_options.registerInstance)
        (void)instanceRegistry().unregisterInstance(*m_instanceId);
}

void EmbeddedMcpService::log(const QString& line) const
{
    if (m_options.log)
        m_options.log(line);
    else
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

InstanceRegistryBridge EmbeddedMcpService::instanceRegistry() const
{
    InstanceRegistryBridge::Options options;
    options.path = m_options.instancesFile;
    return InstanceRegistryBridge(options);
}

void EmbeddedMcpService::attachEditorSlots()
{
    // The slots live as long as the service, a registry only from start() to stop(). The weak
    // pointer lets a late handler change find the registry gone and do nothing, instead of keeping
    // it alive.
    const std::weak_ptr<ToolRegistry> weak = m_registry;
    m_editorToolSlots.attachToolRegistry({.setNavHandler =
                                              [weak](EditorToolSlots::NavHandler handler) {
                                                  if (const auto registry = weak.lock())
                                                      registry->handlers().editorNav =
                                                          navigationFrom(std::move(handler));
                                              },
                                          .setActiveEditorHandler =
                                              [weak](EditorToolSlots::ActiveEditorHandler handler) {
                                                  if (const auto registry = weak.lock())
                                                      registry->handlers().getActiveEditor =
                                                          activeEditorFrom(std::move(handler));
                                              }});
}

Task<Result<void>> EmbeddedMcpService::start(std::optional<QString> workspace, quint16 basePort)
{
    const QString working = workspace.value_or(QDir::currentPath());
    m_registry = std::make_shared<ToolRegistry>(working);
    // This replaces the whole handler table, so it has to come before attachEditorSlots(), whose
    // navigation and active editor entries it would otherwise wipe out.
    m_registry->handlers() = m_kept;
    m_registry->setContentProvider(m_contentProvider);
    m_registry->setVocabulary(m_vocabulary);
    m_registry->setSourceReadLimits(m_options.sourceReadLimits);
    attachEditorSlots();
    const quint16 base = mcpBasePort(m_options.environment, basePort);
    m_events = std::make_shared<StreamController<ToolCallEvent>>();
    // The knowledge tools after the main registry, each question on the knowledge engine.
    m_knowledge = std::make_shared<KnowledgeToolRegistry>(
        [this]() -> DocCorpusRef { return m_docCorpusProvider ? m_docCorpusProvider() : nullptr; },
        knowledgeToolsetFactory());
    m_composite = std::make_shared<CompositeToolSet>(
        std::vector<std::shared_ptr<McpToolSet>>{m_registry, m_knowledge}, m_events);

    // On failure the tool sets stay in place for callTool(), but the editor is not entered in the
    // running-editor registry, as it has no port to offer.
    if (Result<void> listening = m_server.start(m_composite, base); !listening)
        co_return listening;

    if (m_options.registerInstance) {
        InstanceRegistryBridge registry = instanceRegistry();
        Result<QString> id = registry.registerInstance(working);
        if (id) {
            m_instanceId = *id;
            // Records the port the server reports, which need not be the base asked for: with base
            // 0 it cannot be. Registry failures are only logged, and start() still succeeds.
            if (Result<void> recorded = registry.updateMcpPort(*id, *m_server.port()); !recorded)
                log(u"[embedded_mcp] the running-editor registry kept no port: " +
                    recorded.error().message);
        } else {
            log(u"[embedded_mcp] not in the running-editor registry: " + id.error().message);
        }
    }
    co_return Result<void>();
}

Task<> EmbeddedMcpService::stop()
{
    // The server stops before the tool sets go, and the event stream is closed before its
    // controller is dropped, so that listeners see an end.
    m_server.stop();
    if (m_events)
        m_events->close();
    m_composite.reset();
    m_knowledge.reset();
    m_events.reset();
    // Disposed explicitly, because a callTool() still running holds the composite, and through it
    // possibly the registry, beyond this reset.
    if (m_registry)
        m_registry->dispose();
    m_registry.reset();
    if (m_instanceId && m_options.registerInstance)
        (void)instanceRegistry().unregisterInstance(*m_instanceId);
    co_return;
}

Task<std::optional<Value>> EmbeddedMcpService::callTool(QString name, Value args)
{
    // The local pointer keeps the tool sets alive across the await if stop() drops the member
    // meanwhile.
    const std::shared_ptr<CompositeToolSet> composite = m_composite;
    if (!composite)
        co_return std::nullopt;
    auto calling = composite->call(std::move(name), std::move(args));
    std::optional<Value> answer = co_await std::move(calling);
    co_return answer;
}

ValueList EmbeddedMcpService::toolDefinitions() const
{
    if (!m_registry)
        return {};
    ValueList definitions = m_registry->definitions();
    if (m_knowledge) {
        // Adds only what the knowledge registry lists as readable without a question; callTool()
        // still reaches that registry as a whole.
        for (Value& definition : m_knowledge->readsWithoutQuestion())
            definitions.push_back(std::move(definition));
    }
    return definitions;
}

Stream<ToolCallEvent> EmbeddedMcpService::toolCallStream() const
{
    // Each start() makes a new controller, so a stream taken before a restart has ended and has to
    // be asked for again.
    return m_events ? m_events->stream() : m_noEvents.stream();
}

Task<> EmbeddedMcpService::updateWorkspace(QString workspace)
{
    // The server keeps running on its port, although portForWorkspace() could give another one for
    // the new path.
    if (m_registry)
        m_registry->setWorkspace(workspace);
    if (m_instanceId && m_options.registerInstance)
        (void)instanceRegistry().updateWorkspace(*m_instanceId, workspace);
    co_return;
}

void EmbeddedMcpService::setContentProvider(std::shared_ptr<QuorlContentProvider> provider)
{
    // Stored first, so that a provider set before start() is handed to the registry built there.
    m_contentProvider = std::move(provider);
    if (m_registry)
        m_registry->setContentProvider(m_contentProvider);
}

void EmbeddedMcpService::setVocabulary(std::shared_ptr<const BuilderRegistry> vocabulary)
{
    m_vocabulary = std::move(vocabulary);
    if (m_registry)
        m_registry->setVocabulary(m_vocabulary);
}

Task<std::optional<Value>> EmbeddedMcpService::getPreviewState()
{
    auto asking = previewControl(u"get"_qs, Value::map());
    std::optional<Value> answer = co_await std::move(asking);
    co_return answer;
}

Task<std::optional<Value>> EmbeddedMcpService::previewControl(QString op, Value args)
{
    // The copy keeps the callable and what it captured alive through the await, even if the slot
    // is replaced meanwhile.
    const ToolOpHandler handler = m_kept.previewControl;
    if (!handler)
        co_return std::nullopt;
    auto asking = handler(std::move(op), std::move(args));
    std::optional<Value> answer = co_await std::move(asking);
    co_return answer;
}

Task<std::optional<Value>> EmbeddedMcpService::inspectState()
{
    const ToolQueryHandler handler = m_kept.inspectState;
    if (!handler)
        co_return std::nullopt;
    auto asking = handler();
    std::optional<Value> answer = co_await std::move(asking);
    co_return answer;
}

Task<std::optional<QString>> EmbeddedMcpService::previewSiteUrl()
{
    auto asking = previewControl(u"web_url"_qs, Value::map());
    const std::optional<Value> answer = co_await std::move(asking);
    // No answer, no "url" and a "url" that is not text all end the same way, as no address.
    const Value url = answer ? tool_args::field(*answer, u"url") : Value();
    if (!url.isString())
        co_return std::nullopt;
    co_return url.toString();
}

Task<std::optional<QByteArray>> EmbeddedMcpService::capturePreview(std::optional<double> pixelRatio)
{
    const ToolArgsHandler handler = m_kept.screenshotPreview;
    if (!handler)
        co_return std::nullopt;
    Value request = Value::map();
    // Both keys are put in even without a value: a null "pixelRatio" stands for no ratio given,
    // and "atSeconds" is null here in every request.
    request.toMap()->insert(Value(u"pixelRatio"), pixelRatio ? Value(*pixelRatio) : Value());
    request.toMap()->insert(Value(u"atSeconds"), Value());
    auto capturing = handler(request);
    const std::optional<Value> answer = co_await std::move(capturing);
    const QByteArray* png = answer ? bytesOf(tool_args::field(*answer, u"png")) : nullptr;
    if (!png)
        co_return std::nullopt;
    co_return *png;
}

Task<> EmbeddedMcpService::freezePreview()
{
    const std::function<Task<>()> handler = m_freezePreview;
    if (!handler)
        co_return;
    auto freezing = handler();
    co_await std::move(freezing);
}

void EmbeddedMcpService::unfreezePreview()
{
    if (m_unfreezePreview)
        m_unfreezePreview();
}

void EmbeddedMcpService::cancelExport()
{
    if (m_cancelExport)
        m_cancelExport();
}

Task<std::optional<Value>> EmbeddedMcpService::getActiveEditor()
{
    // Asks the code editor's slots, not the registry's adapted copy, so it does not depend on
    // start().
    auto asking = m_editorToolSlots.getActiveEditor();
    std::optional<Value> answer = co_await std::move(asking);
    co_return answer;
}

} // namespace quorl
