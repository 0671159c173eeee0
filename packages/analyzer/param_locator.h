#pragma once

// Finding where one parameter's name and value stand in the source text, for findings that point
// at a value rather than at the whole element line.

#include "diagnostics/source_location.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class SourceMap;

struct ParamValueSpan {
    // The name without the colon.
    SourceRange nameRange;
    // The value as written.
    SourceRange valueRange;
};

// Searches `range` for "name:" at the range start or after a white-space character (the name is
// matched literally) and returns the spans of the name and of the value after it.
[[nodiscard]] std::optional<ParamValueSpan> locateParamValue(const SourceMap& map,
                                                             const QString& source,
                                                             const SourceRange& range,
                                                             const QString& name);

// As locateParamValue over `range`, then over each parameter line (from its offset to the next
// line break) in order.
[[nodiscard]] std::optional<ParamValueSpan>
locateParamValueDeep(const SourceMap& map, const QString& source,
                     const std::vector<int>& paramLineOffsets, const SourceRange& range,
                     const QString& name);

// Where a value that starts at `start` ends: through the matching quote, through the matching
// closing brace, or at the next space, tab or line break; `end` when it never does.
[[nodiscard]] int scanValueEnd(const QString& text, int start, int end);

} // namespace quorl
