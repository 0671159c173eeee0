#pragma once

// The tool with which an agent puts clarifying questions in front of the person and ends its
// turn; the answers come back as the person's next message. Answers at once.
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "agent_model/ask_question.h"
#include "base/value.h"

#include <functional>
#include <vector>

namespace quorl {

// Puts the questions on screen; true when they are shown.
using AskUserHandler = std::function<bool(const std::vector<AskQuestion>& questions)>;

// Throws ToolError when a question's fields have the wrong types.
[[nodiscard]] Value callAskUserTool(const AskUserHandler& handler, const Value& args);

} // namespace quorl
