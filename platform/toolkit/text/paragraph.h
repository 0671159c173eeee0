#pragma once

// A laid-out paragraph of styled text, over QTextLayout. Qt shapes, resolves bidi and breaks
// lines; this class places the lines from its own metrics (line height per run, leading
// distribution, the strut), limits the lines, draws ellipsis and fade, and paints glyph runs,
// backgrounds, shadows, decorations and outlined text into a Canvas.
//
// Font sizes are pixels with fractions (14 x 1.3 stays 18.2); hinting is off and design metrics
// on, so layout is the same at every device pixel ratio. Offsets and positions are UTF-16 code
// units of the plain text.
//
// A Paragraph is immutable in its input and caches its layouts for the last two widths and its
// intrinsic widths. Used on one engine's thread.

#include "toolkit/text/text_span.h"
#include "toolkit/text/text_style.h"

#include <memory>
#include <utility>
#include <vector>

namespace tk {

class Canvas;

struct LineMetrics {
    int lineNumber = 0;
    // The line's text range [start, end).
    int start = 0;
    int end = 0;
    // Whether the line ends at a line break in the text (not a wrap).
    bool hardBreak = false;
    double ascent = 0;
    double descent = 0;
    // From the top of the paragraph.
    double top = 0;
    double baseline = 0;
    double height = 0;
    double width = 0;
    double left = 0;
};

struct TextBox {
    Rect rect;
    TextDirection direction = TextDirection::ltr;
    friend bool operator==(const TextBox&, const TextBox&) = default;
};

enum class TextAffinity { upstream, downstream };

struct TextPosition {
    int offset = 0;
    // Upstream: the position belongs to the end of the line before (where the same offset is
    // both the end of a wrapped line and the start of the next).
    TextAffinity affinity = TextAffinity::downstream;
    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

class Paragraph {
public:
    // `base` is the style the span merges over (the ambient default text style).
    Paragraph(TextSpan span, ParagraphStyle style, TextStyle base = {});
    ~Paragraph();
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    const TextSpan& span() const;
    const ParagraphStyle& style() const;
    const QString& plainText() const;

    // Lays the text out for a width between the two (maxWidth may be infinite); cheap when a
    // cached layout fits.
    void layout(double minWidth, double maxWidth);

    // Metrics of the last layout
    double width() const;
    double height() const;
    Size size() const { return {width(), height()}; }
    double longestLine() const;
    double alphabeticBaseline() const;
    double ideographicBaseline() const;
    bool didExceedMaxLines() const;
    const std::vector<LineMetrics>& lineMetrics() const;
    // Whether painting must clip: the text is wider or taller than the paragraph.
    bool hasVisualOverflow() const;

    // Intrinsic widths, independent of layout: the longest word, and the text unwrapped.
    double minIntrinsicWidth();
    double maxIntrinsicWidth();

    // Positions (of the last layout)
    // A zero-width rectangle as high as the line, where a caret before `offset` stands.
    Rect caretRect(int offset) const;
    TextPosition positionForOffset(Offset offset) const;
    // The boxes that cover the text range [start, end), one per line.
    std::vector<TextBox> boxesForRange(int start, int end) const;
    // The word around `offset`, as [start, end).
    std::pair<int, int> wordBoundary(int offset) const;

    // Records the last layout at `offset` (the paragraph's top left).
    void paint(Canvas& canvas, Offset offset) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tk
