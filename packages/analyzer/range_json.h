#pragma once

// The JSON form of a source range that the language services print: {"start": {"line",
// "column"}, "end": {"line", "column"}}, lines and columns from 0.

#include "diagnostics/source_location.h"

namespace quorl {

class Value;

[[nodiscard]] Value rangeJson(const SourceRange& range);

} // namespace quorl
