#pragma once

// What every tool set offers the tool server and the in-process agents: its advertised
// definitions and a call by name. A call completes with the tool result map (md.h), or with
// nothing when the name is none of the set's tools. A tool refuses bad input with an error
// result; a tool that throws (ToolError for arguments of the wrong type) ends the call with that
// exception, which CompositeToolSet reports and passes on.
//
// Handler slots are the functions through which the editor does a tool's work. Each answers a
// map or nothing (no editor, no preview, timed out); the forms below cover every slot.
//
// Used on one engine's thread.

#include "async/task.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quorl {

// An operation name and the agent's argument map, unchanged.
using ToolOpHandler = std::function<Task<std::optional<Value>>(QString op, Value args)>;
// The agent's argument map (or the request the tool built from it).
using ToolArgsHandler = std::function<Task<std::optional<Value>>(Value args)>;
// No arguments.
using ToolQueryHandler = std::function<Task<std::optional<Value>>()>;

// Thrown by a tool whose arguments have the wrong JSON types.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class McpToolSet {
public:
    virtual ~McpToolSet() = default;
    [[nodiscard]] virtual ValueList definitions() const = 0;
    [[nodiscard]] virtual Task<std::optional<Value>> call(QString name, Value args) = 0;
};

} // namespace quorl
