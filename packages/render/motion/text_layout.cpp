/*
 * Lays one text out as up to three paragraphs, the fill, the outline and the spoken layer, and
 * paints them at one shared offset. layout() builds the paragraphs and keeps the look; paint()
 * draws what the last layout() left, and nothing before the first one or after dispose(). The
 * static helpers turn a time and word timings, or a sweep, into a count of characters, which
 * paint() takes to clip the spoken paragraph over the fill.
 */
#include "render/motion/text_layout.h"

#include "base/value_map.h"

#include "toolkit/painting/canvas.h"

#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Only what decides the glyphs' shapes and places.
tk::TextStyle metricsOf(const tk::TextStyle& style)
{
    // What is not copied stays unset, so colours, decoration and shadows are for each layer to
    // add. A property that moves glyphs must be copied here, or the outline and the spoken layer
    // drift off the fill.
    tk::TextStyle metrics;
    metrics.inherit = style.inherit;
    metrics.fontSize = style.fontSize;
    metrics.fontWeight = style.fontWeight;
    metrics.fontStyle = style.fontStyle;
    metrics.fontFamily = style.fontFamily;
    metrics.fontFamilyFallback = style.fontFamilyFallback;
    metrics.fontVariations = style.fontVariations;
    metrics.letterSpacing = style.letterSpacing;
    metrics.wordSpacing = style.wordSpacing;
    metrics.height = style.height;
    metrics.textBaseline = style.textBaseline;
    metrics.leadingDistribution = style.leadingDistribution;
    return metrics;
}

// The base's metrics with the spoken style's own colours and decoration.
tk::TextStyle withMetricsOf(const tk::TextStyle& spoken, const tk::TextStyle& base)
{
    // Size, family and spacing come from the base, so setting them in the spoken style has no
    // effect.
    tk::TextStyle style = metricsOf(base);
    style.color = spoken.color;
    style.backgroundColor = spoken.backgroundColor;
    style.foreground = spoken.foreground;
    style.decoration = spoken.decoration;
    style.decorationColor = spoken.decorationColor;
    style.decorationStyle = spoken.decorationStyle;
    style.decorationThickness = spoken.decorationThickness;
    return style;
}

std::unique_ptr<tk::Paragraph> laidOut(const QString& text, const tk::TextStyle& style,
                                       tk::TextAlign align, std::optional<double> maxWidth,
                                       double minWidth)
{
    auto paragraph = std::make_unique<tk::Paragraph>(tk::TextSpan{.text = text, .style = style},
                                                     tk::ParagraphStyle{.textAlign = align});
    // No maxWidth means an infinite limit, so the width never forces a wrap.
    paragraph->layout(minWidth, maxWidth.value_or(tk::kInfinity));
    return paragraph;
}

} // namespace

void QuorlTextLayout::layout(const QString& text, const QuorlTextLook& look,
                             std::optional<double> maxWidth, double minWidth)
{
    m_look = look;
    const bool outlined = look.strokeColor && look.strokeWidth > 0;
    const bool under = outlined && look.strokeFirst;
    tk::TextStyle fill = look.style;
    // The outline, then the lowest layer, carries the shadows; left on the fill they would fall
    // over the outline.
    if (under)
        fill.shadows.reset();
    m_fill = laidOut(text, fill, look.align, maxWidth, minWidth);
    if (look.spokenStyle) {
        tk::TextStyle spoken = withMetricsOf(*look.spokenStyle, look.style);
        spoken.shadows.reset();
        m_spoken = laidOut(text, spoken, look.align, maxWidth, minWidth);
    } else {
        // A paragraph from an earlier look would otherwise still be painted.
        m_spoken.reset();
    }
    if (outlined) {
        // Starts without shadows; they are added only when the outline lies under the fill, since
        // otherwise the fill keeps them.
        tk::TextStyle outline = metricsOf(look.style);
        if (under)
            outline.shadows = look.style.shadows;
        outline.foreground = tk::Paint{.color = *look.strokeColor,
                                       .style = tk::PaintStyle::stroke,
                                       .strokeWidth = look.strokeWidth,
                                       .strokeJoin = tk::StrokeJoin::round};
        m_stroke = laidOut(text, outline, look.align, maxWidth, minWidth);
    } else {
        m_stroke.reset();
    }
}

void QuorlTextLayout::paint(tk::Canvas& canvas, tk::Offset offset,
                            std::optional<double> spokenChars) const
{
    if (!m_fill)
        return;
    const bool under = m_look && m_look->strokeFirst;
    if (m_stroke && under) {
        m_stroke->paint(canvas, offset);
        m_fill->paint(canvas, offset);
    } else {
        m_fill->paint(canvas, offset);
        if (m_stroke)
            m_stroke->paint(canvas, offset);
    }
    paintSpoken(canvas, offset, spokenChars, !under);
}

void QuorlTextLayout::paintSpoken(tk::Canvas& canvas, tk::Offset offset,
                                  std::optional<double> chars, bool outlineOnTop) const
{
    // Written as a negation so that NaN also counts as nothing spoken.
    if (!m_spoken || !chars || !(*chars > 0))
        return;
    const int length = int(m_fill->plainText().size());
    // A count beyond the text is cut to its length, and the partial step below is then skipped.
    const int whole = std::clamp(int(std::floor(*chars)), 0, length);
    QPainterPath clip;
    const auto add = [&clip, offset](const tk::Rect& box) {
        clip.addRect(QRectF(box.left + offset.dx, box.top + offset.dy, box.width(), box.height()));
    };
    if (whole > 0)
        for (const tk::TextBox& box : m_fill->boxesForRange(0, whole))
            add(box.rect);
    // For a count of 2.5, whole is 2 and part 0.5: the first two characters are clipped in full
    // and the third by the left half of its box.
    const double part = *chars - whole;
    if (part > 0 && whole < length) {
        const std::vector<tk::TextBox> next = m_fill->boxesForRange(whole, whole + 1);
        if (!next.empty()) {
            const tk::Rect& box = next.front().rect;
            add(tk::Rect::fromLTWH(box.left, box.top, box.width() * part, box.height()));
        }
    }
    canvas.save();
    canvas.clipPath(clip, true);
    m_spoken->paint(canvas, offset);
    // The spoken paragraph has just covered the outline inside the clip, so an outline that
    // belongs on top is painted there again.
    if (outlineOnTop && m_stroke)
        m_stroke->paint(canvas, offset);
    canvas.restore();
}

std::optional<std::pair<double, double>> QuorlTextLayout::wordTime(const Value& value)
{
    if (value.isList() && value.toList()->size() >= 2) {
        const Value& start = (*value.toList())[0];
        const Value& end = (*value.toList())[1];
        if (start.isNumber() && end.isNumber())
            return std::pair(start.toNumber(), end.toNumber());
        return std::nullopt;
    }
    if (value.isMap()) {
        const Value start = value.toMap()->value(Value(u"start"_qs));
        const Value end = value.toMap()->value(Value(u"end"_qs));
        if (start.isNumber() && end.isNumber())
            return std::pair(start.toNumber(), end.toNumber());
    }
    return std::nullopt;
}

std::optional<double> QuorlTextLayout::spokenChars(const QString& text, std::optional<double> now,
                                                   const Value& words, std::optional<double> sweep)
{
    const double length = double(text.size());
    // A sweep wins over the timings: 0.25 of an 8-character text gives 2, and values outside 0 to
    // 1 are clamped.
    if (sweep)
        return std::clamp(*sweep, 0.0, 1.0) * length;
    if (!now || !words.isList())
        return std::nullopt;
    std::vector<std::pair<double, double>> timings;
    // Entries that are no timing are dropped, so timings and words are paired by their order among
    // the readable ones.
    for (const Value& word : *words.toList())
        if (const auto timing = wordTime(word))
            timings.push_back(*timing);
    if (timings.empty())
        return std::nullopt;
    // Past the last end the whole text is spoken, including words that have no timing of their
    // own.
    if (*now >= timings.back().second)
        return length;
    static const QRegularExpression kToken(QStringLiteral("\\S+"));
    std::vector<std::pair<qsizetype, qsizetype>> tokens; // (start, end)
    QRegularExpressionMatchIterator it = kToken.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        tokens.emplace_back(match.capturedStart(), match.capturedEnd());
    }
    double chars = 0;
    std::size_t i = 0;
    // Each finished word moves the count to its end; the loop stops at the first word still
    // unfinished.
    for (; i < timings.size() && i < tokens.size(); ++i) {
        if (*now < timings[i].second)
            break;
        chars = double(tokens[i].second);
    }
    if (i < timings.size() && i < tokens.size()) {
        const auto [start, end] = timings[i];
        // With "ab cdef", timings (0, 1) and (1, 3) and now 2, the second word spans 3 to 7 and is
        // half spoken, giving 5. In a pause before a word the count stays at the previous word's
        // end, and a word without duration never reaches the division.
        if (*now > start && end > start)
            chars = double(tokens[i].first) +
                    (*now - start) / (end - start) * double(tokens[i].second - tokens[i].first);
    }
    return chars;
}

void QuorlTextLayout::dispose()
{
    m_fill.reset();
    m_stroke.reset();
    m_spoken.reset();
}

} // namespace quorl
