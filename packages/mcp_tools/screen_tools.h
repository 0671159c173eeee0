#pragma once

// "quorl_screen" and "quorl_screen_check": what the live preview shows, as the outline an agent
// reads instead of a picture (or the raw screen facts saved as a fixture), and what is visibly
// wrong on it, as the screen checks' report. Both ask the preview through one screen-facts
// handler; without one they answer that there is no live preview.
//
// Engine thread. A call keeps the handler alive while it waits.

#include "base/value.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

class ScreenTool {
public:
    // `workspace`: where a relative "save" path lands, and the folder a save must stay inside.
    ScreenTool(QString workspace, ToolQueryHandler screenFacts = {});

    [[nodiscard]] static Task<Value> call(ScreenTool tool, Value args);

private:
    QString m_workspace;
    ToolQueryHandler m_screenFacts;
};

class ScreenCheckTool {
public:
    // `workspace`: the report's source paths are shown relative to it.
    ScreenCheckTool(QString workspace, ToolQueryHandler screenFacts = {});

    [[nodiscard]] static Task<Value> call(ScreenCheckTool tool, Value args);

private:
    QString m_workspace;
    ToolQueryHandler m_screenFacts;
};

// The preview's reason for giving no facts (their "error" text); none for facts.
[[nodiscard]] std::optional<QString> screenFactsError(const Value& facts);

// The text of an error result for facts of another format version than the tools read; none for
// version 1.
[[nodiscard]] std::optional<QString> screenFactsVersionError(const Value& facts);

} // namespace quorl
