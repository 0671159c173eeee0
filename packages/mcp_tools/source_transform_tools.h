#pragma once

// Two tools that transform markup text given in the request and touch no file:
// "quorl_format" re-indents it to two spaces a nesting level (only leading whitespace changes);
// "quorl_decompress" turns a packed source back into plain, readable markup. Both answer the
// output in a fenced markup block, or "**Error:** Format error: ..." / "Decompress error: ...".
// A "content" of another JSON type than text throws ToolError (tool_args.h).
//
// Stateless; the thread of the analysing engine.

#include "base/value.h"

namespace quorl {

class FormatTool {
public:
    [[nodiscard]] static Value call(const Value& args);
};

class DecompressTool {
public:
    [[nodiscard]] static Value call(const Value& args);
};

} // namespace quorl
