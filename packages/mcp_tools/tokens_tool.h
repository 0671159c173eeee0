#pragma once

// "quorl_tokens": the design vocabulary the editor holds at the moment of the call, the live
// theme tokens of the current mode (with the layer each comes from) and the string keys of the
// current locale, asked of the handler the editor registered. Arguments are ignored; the answer
// is never an error result.
//
// The handler answers {"theme": none | {"mode", "modes", "tokens", "provenance"?},
// "strings": none | {"locale", "locales", "keys"}}; "tokens" is a map of name to value text or a
// list of names, "keys" a list of keys or a map of key to text. Another shape of "modes",
// "tokens" or "keys" renders as no items.
//
// Engine thread; nothing is kept between calls.

#include "base/value.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

class TokensTool {
public:
    // Asks the handler; without one, the "No design catalog" text.
    [[nodiscard]] static Task<Value> call(ToolQueryHandler tokensHandler);

    // The reply text of one handler answer.
    [[nodiscard]] static QString replyText(const std::optional<Value>& answer);
};

} // namespace quorl
