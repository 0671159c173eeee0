#pragma once

// DefinitionProvider: go-to-definition within one markup document. A macro use ("$Name") goes to
// the first "@Name" definition, a variable reference ("$name") to the nearest element, from the
// one at the cursor outwards, whose parameters declare it, and a definition line to itself. Other
// tokens have no target. Stateless; any thread that owns the analysed tree may call it.

#include "diagnostics/source_location.h"

#include <QString>

#include <optional>

namespace quorl {

class AnalysisResult;

class DefinitionProvider {
public:
    [[nodiscard]] static const DefinitionProvider& instance();

    // `offset` is clamped into 0..length of `text` (UTF-16 code units); none when nothing there
    // has a definition.
    [[nodiscard]] std::optional<SourceRange> findDefinition(const AnalysisResult& result,
                                                            const QString& text, int offset) const;
};

} // namespace quorl
