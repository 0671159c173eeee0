#pragma once

// Semantic tokens of one analysed markup document: where its element names, parameters, values,
// strings, expressions and comments lie, each with its token class, for the code editor to colour.
//
// The element names come from the analysis's positioned parse; everything else on a line from a
// small scanner over the raw lines, which knows quotes, balanced braces and "//" comments but not
// the expression language. The provider keeps no state; any thread may call it.

#include "diagnostics/source_location.h"
#include "element_parser/markup/semantic_token_type.h"

#include <QString>

#include <vector>

namespace quorl {

class AnalysisResult;
class Value;

// One token; it never spans lines. Element tokens carry real offsets; the scanned tokens carry
// offset 0 in both locations, only their line and column (end exclusive) are meaningful.
struct SemanticToken {
    SourceRange range;
    SemanticTokenType type = SemanticTokenType::element;

    // {"range": {"start": {"line", "column"}, "end": {"line", "column"}}, "type": name}
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const SemanticToken& a, const SemanticToken& b)
    {
        return a.range.start.line == b.range.start.line &&
               a.range.start.column == b.range.start.column &&
               a.range.end.line == b.range.end.line && a.range.end.column == b.range.end.column &&
               a.type == b.type;
    }
};

class SemanticTokensProvider {
public:
    [[nodiscard]] static const SemanticTokensProvider& instance();

    // The tokens of `source`, which `analysis` was made from: first the element tokens in the
    // order of the parse, then the scanned ones line by line, left to right. Not sorted; tokens
    // may overlap when the analysis and the text disagree.
    [[nodiscard]] std::vector<SemanticToken> getTokens(const AnalysisResult& analysis,
                                                       const QString& source) const;
};

} // namespace quorl
