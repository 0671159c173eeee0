#pragma once

// One block of text drawn the way motion scenes draw words: the fill, an optional outline under
// or over it (the style's shadows on the lowest layer only), and spoken progress, the part
// already spoken painted in a second style that sweeps through the text, character by character
// and within a character. The three layers are laid out with the same metrics, so every glyph
// sits at the same spot in each.
//
//   QuorlTextLayout layout;
//   layout.layout(u"Hello"_qs, look, 300);
//   layout.paint(canvas, {10, 10}, 2.5);   // "He" and half the "l" in the spoken style
//
// Engine thread only.

#include "base/value.h"

#include "toolkit/foundation/geometry.h"
#include "toolkit/text/paragraph.h"
#include "toolkit/text/text_style.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace tk {
class Canvas;
}

namespace quorl {

struct QuorlTextLook {
    tk::TextStyle style;
    std::optional<tk::Color> strokeColor;
    double strokeWidth = 0;
    // The outline is painted first, under the fill.
    bool strokeFirst = false;
    std::optional<tk::TextStyle> spokenStyle;
    tk::TextAlign align = tk::TextAlign::left;
};

class QuorlTextLayout {
public:
    // maxWidth none: unbounded.
    void layout(const QString& text, const QuorlTextLook& look, std::optional<double> maxWidth,
                double minWidth = 0);
    // At the block's top-left corner; spoken characters none or 0: nothing spoken.
    void paint(tk::Canvas& canvas, tk::Offset offset, std::optional<double> spokenChars) const;

    [[nodiscard]] bool isLaidOut() const { return m_fill != nullptr; }
    [[nodiscard]] double width() const { return m_fill ? m_fill->width() : 0; }
    [[nodiscard]] tk::Size size() const { return m_fill ? m_fill->size() : tk::Size{}; }
    [[nodiscard]] QString text() const { return m_fill ? m_fill->plainText() : QString(); }
    // The lines of the last layout.
    [[nodiscard]] std::vector<tk::LineMetrics> lineMetrics() const
    {
        return m_fill ? m_fill->lineMetrics() : std::vector<tk::LineMetrics>{};
    }
    // How many characters of the text are spoken: `sweep` as a fraction of them, else by the
    // word timings ([[start, end], ...] or [{"start", "end"}, ...], seconds) at `now`.
    [[nodiscard]] static std::optional<double> spokenChars(const QString& text,
                                                           std::optional<double> now,
                                                           const Value& words,
                                                           std::optional<double> sweep);
    // The (start, end) of one word timing, or none.
    [[nodiscard]] static std::optional<std::pair<double, double>> wordTime(const Value& value);
    void dispose();

private:
    void paintSpoken(tk::Canvas& canvas, tk::Offset offset, std::optional<double> chars,
                     bool outlineOnTop) const;

    std::unique_ptr<tk::Paragraph> m_fill;
    std::unique_ptr<tk::Paragraph> m_stroke;
    std::unique_ptr<tk::Paragraph> m_spoken;
    std::optional<QuorlTextLook> m_look;
};

} // namespace quorl
