#pragma once

// Several tool sets behind one front: the definitions of all of them in order, and a call that
// asks them in order until one knows the name. Every call puts exactly two events on the stream,
// started and completed; a tool that throws is reported as completed with "The tool threw: ..."
// and the exception goes on to the caller unchanged.
//
// The owner keeps the sets and the event controller alive as long as this. Used on one engine's
// thread.

#include "async/stream.h"
#include "mcp_tools/tool_call_event.h"
#include "mcp_tools/tool_set.h"

#include <memory>
#include <vector>

namespace quorl {

class CompositeToolSet : public McpToolSet {
public:
    CompositeToolSet(std::vector<std::shared_ptr<McpToolSet>> sets,
                     std::shared_ptr<StreamController<ToolCallEvent>> events);

    [[nodiscard]] ValueList definitions() const override;
    [[nodiscard]] Task<std::optional<Value>> call(QString name, Value args) override;
    [[nodiscard]] Stream<ToolCallEvent> toolCallStream() const { return m_events->stream(); }

private:
    std::vector<std::shared_ptr<McpToolSet>> m_sets;
    std::shared_ptr<StreamController<ToolCallEvent>> m_events;
};

// The text of an exception that left a tool.
[[nodiscard]] QString thrownText(const std::exception_ptr& thrown);

} // namespace quorl
