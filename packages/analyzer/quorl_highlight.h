#pragma once

// highlightQuorl: a markup text cut into pieces ready to be painted, each piece plain or of one
// token class, for the code blocks of the editor's Markdown views and of web sites. It never
// fails: a text it cannot analyse comes back as one plain piece. Any thread may call it.

#include "element_parser/markup/semantic_token_type.h"

#include <QString>

#include <vector>

namespace quorl {

struct SemanticToken;

// The pieces in text order; joined, they give `source` back. An empty text gives no piece. Where
// tokens overlap, the one that starts first (the wider one on a tie) wins.
[[nodiscard]] std::vector<QuorlHighlightSpan> highlightQuorl(const QString& source);

// The pieces of `source` from tokens made for it (by line and column; a line outside the text
// drops its token, a column past its line stops at the line's end). For a caller that holds the
// tokens already.
[[nodiscard]] std::vector<QuorlHighlightSpan>
spansOfTokens(const QString& source, const std::vector<SemanticToken>& tokens);

} // namespace quorl
