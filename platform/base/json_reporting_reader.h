#pragma once

// The JSON reader that reads one token at a time, for the rare texts the fast reader turns down:
// it says exactly what is wrong and where (line and column in UTF-16 code units, counted after a
// leading byte-order mark), and it reads integer literals beyond 64 bits, which the fast reader
// refuses, as the nearest double. Part of the JSON reader; json.h is the interface to use.

#include "base/result.h"

#include <string_view>

namespace quorl {

// The byte-order mark as UTF-8 bytes; one may open a document.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads UTF-8 JSON text with the rules of json.h; one leading byte-order mark is skipped.
[[nodiscard]] Result<Value> decodeJsonReporting(std::string_view utf8);

} // namespace quorl
