#pragma once

// "quorl_text_metrics": how many lines texts wrap to and how tall and wide they are, measured by
// the preview with the layout its scene texts draw with, written as a table for an agent that
// would otherwise guess a line count from a string's length.
//
// Engine thread. A call keeps the handler alive while it waits.

#include "base/value.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

class TextMetricsTool {
public:
    // The preview's measuring probe: {"texts", "style", "maxWidth"?} to its answer.
    explicit TextMetricsTool(ToolArgsHandler measure = {});

    [[nodiscard]] static Task<Value> call(TextMetricsTool tool, Value args);

    // The probe's answer as the tool's text.
    [[nodiscard]] static QString describe(const Value& answer);

private:
    ToolArgsHandler m_measure;
};

} // namespace quorl
