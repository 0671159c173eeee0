#pragma once

// EditorMeasurer: the code editor's one text measurer, so that a column has the same x in rows,
// carets, highlights and popups. A line is laid out as a single line in the editor's text style,
// its indentation as wide as the file has it (two spaces take two columns), and an inline gap
// of `gapWidth` follows the character before each gap column above 0, where inline value
// indicators are drawn.
//
// The layout itself comes from a TextLineMeasurer: the toolkit's paragraphs in the view
// (ParagraphLineMeasurer), a fixed-pitch fake in tests, so geometry and hit testing run without
// fonts.
//
// A line longer than kLongLineLength (a minified file, a data dump on one line) is laid out in
// pieces of kLinePieceLength: each piece starts at its first column times a fixed pitch (a
// letter's advance), and only the piece that holds a column is laid out to place it. Each piece
// but the last is drawn narrowed or widened to fill its share exactly (a few percent for code;
// half for wide characters), so pieces neither overlap nor leave gaps and columns grow with x.
// Laying out a line of millions of characters whole takes seconds and gigabytes; a piece takes
// microseconds, and the painter draws only the pieces in view.
//
// One per view, replaced when the font changes; used on the editor's engine thread.

#include "toolkit/text/text_style.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tk {
class Paragraph;
}

namespace quorl {

inline constexpr int kLongLineLength = 4096;
inline constexpr int kLinePieceLength = 1024;

// The pieces [from, to) of a long line that lie in view between the x `left` and `right` (from
// the text's left edge), for a pitch of `pitch`; nothing for a
// line that is not long.
struct LinePieces {
    int from = 0;
    int to = 0;
};
[[nodiscard]] LinePieces longLinePiecesInView(int length, double pitch, double left, double right);

// Measures one line of text laid out as a single line, without the editor's inline gaps.
class TextLineMeasurer {
public:
    virtual ~TextLineMeasurer() = default;
    // The height of a laid-out "X".
    [[nodiscard]] virtual double lineHeight() const = 0;
    // The width of a laid-out "X".
    [[nodiscard]] virtual double charWidth() const = 0;
    // The caret x after ten laid-out spaces, divided by ten.
    [[nodiscard]] virtual double columnWidth() const = 0;
    // The caret x at `offset` (0..length) of the text.
    [[nodiscard]] virtual double caretX(const QString& text, int offset) = 0;
    // Where each piece of a long line starts: its first column times this.
    [[nodiscard]] virtual double piecePitch() const { return std::max(charWidth(), columnWidth()); }
    // How much the piece of the long line `text` that starts at `pieceStart` is scaled to fill
    // its share.
    [[nodiscard]] virtual double pieceScale(const QString& /*text*/, int /*pieceStart*/)
    {
        return 1;
    }
};

// The editor's text style: the view's size and family, letter spacing 0.8, word spacing 2.0, lines
// 1.5 times the font size.
[[nodiscard]] tk::TextStyle editorTextStyle(double fontSize, const QString& fontFamily);

// Lays lines out with the toolkit's paragraphs; the last few hundred lines laid out are kept.
class ParagraphLineMeasurer final : public TextLineMeasurer {
public:
    explicit ParagraphLineMeasurer(tk::TextStyle style);
    ~ParagraphLineMeasurer() override;

    [[nodiscard]] double lineHeight() const override { return m_lineHeight; }
    [[nodiscard]] double charWidth() const override { return m_charWidth; }
    [[nodiscard]] double columnWidth() const override { return m_columnWidth; }
    [[nodiscard]] double caretX(const QString& text, int offset) override;
    [[nodiscard]] const tk::TextStyle& style() const { return m_style; }
    [[nodiscard]] double piecePitch() const override { return m_piecePitch; }
    [[nodiscard]] double pieceScale(const QString& text, int pieceStart) override;

private:
    tk::Paragraph& layout(const QString& text);

    // More than the rows of a tall window, in case a frame measures each twice.
    static constexpr std::size_t kKeptLayouts = 512;

    tk::TextStyle m_style;
    std::unordered_map<QString, std::unique_ptr<tk::Paragraph>> m_laidOut;
    double m_lineHeight = 0;
    double m_charWidth = 0;
    double m_columnWidth = 0;
    double m_piecePitch = 0;
};

// Every character `advance` wide, lines `lineHeight` high.
class FixedPitchLineMeasurer final : public TextLineMeasurer {
public:
    FixedPitchLineMeasurer(double advance, double lineHeight)
        : m_advance(advance)
        , m_lineHeight(lineHeight)
    {}
    [[nodiscard]] double lineHeight() const override { return m_lineHeight; }
    [[nodiscard]] double charWidth() const override { return m_advance; }
    [[nodiscard]] double columnWidth() const override { return m_advance; }
    [[nodiscard]] double caretX(const QString& text, int offset) override
    {
        return m_advance * std::max(0, std::min(offset, int(text.size())));
    }

private:
    double m_advance;
    double m_lineHeight;
};

inline constexpr double kInlineGapWidth = 15;
// The fold toggle column, the space right of the number and a margin.
inline constexpr double kGutterExtra = 14 + 8 + 2;
// The separator column between gutter and text.
inline constexpr double kGutterSeparator = 6;

class EditorMeasurer {
public:
    explicit EditorMeasurer(std::unique_ptr<TextLineMeasurer> lines);

    [[nodiscard]] double lineHeight() const { return m_lines->lineHeight(); }
    [[nodiscard]] double charWidth() const { return m_lines->charWidth(); }
    [[nodiscard]] double columnWidth() const { return m_lines->columnWidth(); }
    [[nodiscard]] TextLineMeasurer& lineMeasurer() { return *m_lines; }
    // Where each piece of a long line starts: its first column times this.
    [[nodiscard]] double piecePitch() const { return m_lines->piecePitch(); }

    // One digit's width for every decimal digit of the line count, plus 24.
    [[nodiscard]] double gutterWidth(int lineCount) const;
    // The x of the column (clamped to the line), from the text's left edge.
    [[nodiscard]] double xFromCol(const QString& text, int col,
                                  const std::vector<int>& gapCols = {}, double gapWidth = 0);
    // The column nearest to x.
    [[nodiscard]] int colFromX(const QString& text, const std::vector<int>& gapCols, double x);
    // The x after n leading spaces.
    [[nodiscard]] double indentEdgeX(int n);
    // The number of leading spaces.
    [[nodiscard]] static int leadingSpaces(const QString& text);

private:
    std::unique_ptr<TextLineMeasurer> m_lines;
    std::vector<double> m_indentEdges;
};

} // namespace quorl
