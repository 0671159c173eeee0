#pragma once

// "quorl_locate": the one best place to edit for a text an agent saw (a declaration, a value,
// wording on screen) and every other occurrence ranked behind it, comment occurrences left out.
// It searches the markup sources, the translation files of every locale (wording finds its key,
// the key's other texts and the markup that reads it), the theme layers (a value finds its token
// and whether the project or an applied kit defines it) and the other data files; exactly first,
// then forgivingly; then the live preview's records and rendered texts; then near misses. The
// reply is Markdown ending with the whole result as a JSON block.
//
// Engine thread.

#include "async/task.h"
#include "base/value.h"
#include "mcp_tools/list_read_tools.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

class LocateTool {
public:
    static constexpr int kMaxMatches = 24;
    static constexpr int kMaxSuggestions = 5;

    explicit LocateTool(SourceToolSettings settings)
        : m_settings(std::move(settings))
    {}
    void setRecordsHandler(ToolArgsHandler handler) { m_records = std::move(handler); }
    void setRuntimeLensHandler(ToolQueryHandler handler) { m_runtime = std::move(handler); }

    // Runs the call on a tool it owns, so the tool lives as long as the call.
    [[nodiscard]] static Task<Value> run(LocateTool tool, Value args);

    // The reply text of a result map.
    [[nodiscard]] static QString render(const Value& result);

private:
    SourceToolSettings m_settings;
    ToolArgsHandler m_records;
    ToolQueryHandler m_runtime;
};

} // namespace quorl
