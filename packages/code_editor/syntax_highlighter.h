#pragma once

// Colours one line of a document at a time from the semantic tokens of its latest analysis. The
// token list of the whole text is computed once per text and analysis result and shared by every
// line; until the next analysis arrives, the previous result's token ranges are applied to the
// new text. Also gives the colour of a line's leading word, for the indentation rails.
//
// One per open file (OpenFileState); used on the editor's engine thread.

#include "analyzer/semantic_tokens.h"

#include <QString>
#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AnalysisResult;
struct QuorlColors;

// The colour of each token type, opaque, as 0xAARRGGBB.
[[nodiscard]] std::uint32_t semanticTokenColor(SemanticTokenType type);
// The colour of text outside any token and of a line without a leading word.
inline constexpr std::uint32_t kPlainCodeColor = 0xFFD4D4D4;
// The colours above are for a dark editor; this is the one a light editor draws instead of
// `darkColor` (a colour that is not one of them stays as it is).
[[nodiscard]] std::uint32_t lightCodeColor(std::uint32_t darkColor);
// `darkColor` as code drawn in the editor palette `colors` shows it: its light counterpart on the
// light palette, else itself. For everything that shows code's colours beside the text (the
// hover card, the completion list, the outline).
[[nodiscard]] std::uint32_t codeColorOn(const QuorlColors& colors, std::uint32_t darkColor);

// The class of a bare name standing first on a line: "import", "Chain" and "Macros" are keywords,
// "@name" and "$Name" macros, other "$" names variables, "#name" and ":#name" operators, anything
// else an element.
[[nodiscard]] SemanticTokenType classifyBareName(const QString& name);

// A piece of a line: its text, and the colour of its token (none: the caller's base style).
struct HighlightRun {
    QString text;
    std::optional<std::uint32_t> color;

    friend bool operator==(const HighlightRun&, const HighlightRun&) = default;
};

class SyntaxHighlighter {
public:
    using TokenSource =
        std::function<std::vector<SemanticToken>(const AnalysisResult&, const QString& text)>;

    // The analyzer's semantic tokens.
    SyntaxHighlighter();
    explicit SyntaxHighlighter(TokenSource tokens);

    // The document's whole text changed; the cached tokens go.
    void updateContent(const QString& text);
    // Follows a document instead: its text is asked for only when tokens are next computed
    // after invalidate(), so edits cost nothing here until a line is drawn.
    void followText(std::function<QString()> text);
    void invalidate();
    // The runs that spell `line` (the document's line `lineIndex`), coloured from `result`'s
    // tokens; the whole line as one uncoloured run without a result.
    [[nodiscard]] std::vector<HighlightRun>
    highlightLine(const QString& line, int lineIndex,
                  const std::shared_ptr<const AnalysisResult>& result);
    [[nodiscard]] std::uint32_t leadingTokenColor(const QString& line) const;

    // How often the token list was computed (for tests and benchmarks).
    [[nodiscard]] int tokenComputations() const { return m_computations; }

private:
    TokenSource m_tokenSource;
    std::function<QString()> m_followedText;
    std::optional<QString> m_content;
    std::shared_ptr<const AnalysisResult> m_result;
    std::optional<std::vector<SemanticToken>> m_tokens;
    int m_computations = 0;
};

} // namespace quorl
