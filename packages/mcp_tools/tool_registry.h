#pragma once

// The editor's own tool set: every advertised tool (tool_catalogue.h) and the two routed but
// unadvertised ones ("quorl_render", "quorl_screen_check"), dispatched by name to the tool that
// does the work through its handler slot (tool_handlers.h). An unknown name answers nothing.
//
// A tool whose feature is not part of this build answers "`<name>` is not available in this
// build yet" as an error result.
//
// Created by the embedded tool service at its start; used on that engine's thread.

#include "async/stream.h"
#include "mcp_tools/project_files.h"
#include "mcp_tools/tool_call_event.h"
#include "mcp_tools/tool_handlers.h"
#include "mcp_tools/tool_set.h"

#include <memory>

namespace quorl {

class BuilderRegistry;
class QuorlContentProvider;

class ToolRegistry : public McpToolSet {
public:
    explicit ToolRegistry(QString workspace);
    ~ToolRegistry() override;

    [[nodiscard]] ValueList definitions() const override;
    [[nodiscard]] Task<std::optional<Value>> call(QString name, Value args) override;

    // The project root; an empty path is ignored.
    void setWorkspace(const QString& workspace);
    [[nodiscard]] const QString& workspace() const { return m_workspace; }
    void setContentProvider(std::shared_ptr<QuorlContentProvider> provider);
    [[nodiscard]] const std::shared_ptr<QuorlContentProvider>& contentProvider() const
    {
        return m_contentProvider;
    }
    // The element vocabulary the schema tool explains; none reads as an empty one.
    void setVocabulary(std::shared_ptr<const BuilderRegistry> vocabulary)
    {
        m_vocabulary = std::move(vocabulary);
    }
    [[nodiscard]] const std::shared_ptr<const BuilderRegistry>& vocabulary() const
    {
        return m_vocabulary;
    }
    // What the project-source tools read of one file at most.
    void setSourceReadLimits(SourceReadLimits limits) { m_sourceReadLimits = limits; }
    [[nodiscard]] const SourceReadLimits& sourceReadLimits() const { return m_sourceReadLimits; }

    // The slots; changed in place by the owner at any time. The panel slots have no setter:
    // their tools never reach an editor.
    [[nodiscard]] ToolHandlers& handlers() { return m_handlers; }
    [[nodiscard]] const ToolHandlers& handlers() const { return m_handlers; }

    // The registry's own start and completion events of every call.
    [[nodiscard]] Stream<ToolCallEvent> toolCallStream() const { return m_events->stream(); }
    // Closes the event stream; no call is made after it.
    void dispose();

private:
    [[nodiscard]] Task<std::optional<Value>> dispatch(QString name, Value args);

    QString m_workspace;
    std::shared_ptr<QuorlContentProvider> m_contentProvider;
    std::shared_ptr<const BuilderRegistry> m_vocabulary;
    SourceReadLimits m_sourceReadLimits;
    ToolHandlers m_handlers;
    std::shared_ptr<StreamController<ToolCallEvent>> m_events;
};

} // namespace quorl
