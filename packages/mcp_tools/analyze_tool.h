#pragma once

// "quorl_analyze": how one markup source is built. It counts the named elements and their
// deepest nesting, lists the reactive variables, the macros defined and called (with the call
// counts), the imported files and an indented outline of the elements. It reports no faults: a
// broken file gets the same tidy outline as a healthy one.
//
// The source is `content` when given and not empty, else the project file `path` names (the
// editor's unsaved text first). A `path` or `content` of another JSON type throws ToolError.
//
// Engine thread; nothing is kept between calls.

#include "base/value.h"
#include "mcp_tools/list_read_tools.h"

namespace quorl {

class AnalyzeTool {
public:
    explicit AnalyzeTool(SourceToolSettings settings)
        : m_settings(std::move(settings))
    {}

    [[nodiscard]] Value call(const Value& args) const;

    // The analysis text of one source.
    [[nodiscard]] static QString analyse(const QString& source);

private:
    SourceToolSettings m_settings;
};

} // namespace quorl
