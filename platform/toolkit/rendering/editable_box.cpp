/*
 * Lays out, scrolls and paints editable text that is split at line breaks into separately shaped
 * paragraphs, so an edit reshapes just the lines it touched. New text marks the lines dirty; the
 * next layout rebuilds them, stacks them from the top and then scrolls the caret into view.
 * Offsets count from the start of the whole text, and each line's start converts them to paragraph
 * offsets. Geometry and painting share textOrigin(), which combines scrolling with vertical
 * alignment. Line tops, content size and wrap width are shared state that a dry layout disturbs
 * and has to put back.
 */
#include "toolkit/rendering/editable_box.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// An empty line is shaped as a zero-width space, so it has a line's height and a caret.
const QString kEmptyLineText = QStringLiteral("\u200B");

// Replaces NaN and both infinities, so that the limits and sums built on the result stay finite.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

RenderEditable::RenderEditable() = default;
RenderEditable::~RenderEditable() = default;

void RenderEditable::setTextLayout(const TextLayout& layout)
{
    if (layout == m_layout)
        return;
    // These fields affect how a paragraph is shaped, so a change drops the old lines. Otherwise
    // rebuildLines() would find equal text and reuse paragraphs shaped in the old style. A change
    // of the text alone keeps them for reuse.
    const bool shapingChanged =
        layout.style != m_layout.style || layout.textAlign != m_layout.textAlign ||
        layout.textDirection != m_layout.textDirection ||
        layout.textScaler != m_layout.textScaler || layout.strutStyle != m_layout.strutStyle ||
        (layout.maxLines == 1) != singleLine() || layout.obscureText != m_layout.obscureText ||
        layout.obscuringCharacter != m_layout.obscuringCharacter;
    m_layout = layout;
    if (shapingChanged) {
        m_lines.clear();
        m_preferredLineHeight.reset();
    }
    m_linesDirty = true;
    markNeedsLayout();
}

void RenderEditable::setLook(const Look& look)
{
    if (look == m_look)
        return;
    const bool caretMoved = look.selectionExtent != m_look.selectionExtent;
    m_look = look;
    // Other changes of look leave the scroll position alone. Before the first layout there is no
    // size to scroll within, and performLayout() reveals the caret itself.
    if (caretMoved && hasSize())
        revealCaret();
    markNeedsPaint();
}

// Lines

void RenderEditable::rebuildLines()
{
    if (!m_linesDirty)
        return;
    m_linesDirty = false;
    QString shown = m_layout.text;
    if (m_layout.obscureText) {
        const QChar mask = m_layout.obscuringCharacter.isEmpty()
                               ? QChar(0x2022)
                               : m_layout.obscuringCharacter.at(0);
        // Filling keeps the length, so offsets into the real text still fit the masked one. It
        // also covers line breaks: "a\nb" becomes three masks on one line. A line break as the
        // mask would split the text at each character, so the bullet takes its place.
        shown.fill(mask == u'\n' ? QChar(0x2022) : mask);
    }
    // A one-line field shows line breaks as spaces (same length, so offsets hold).
    if (singleLine())
        shown.replace(u'\n', u' ');
    const QStringList parts = shown.split(u'\n');

    // Unchanged lines at the start and the end keep their shaped paragraphs.
    std::vector<Line> old = std::move(m_lines);
    m_lines.clear();
    m_lines.resize(std::size_t(parts.size()));
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < m_lines.size() && old[prefix].text == parts[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // Both limits subtract the prefix, so no old paragraph is claimed from both ends. Going from
    // {a, b, c} to {a, x, c} gives prefix 1 and suffix 1, and only x is shaped. Going from {a} to
    // {a, a} gives prefix 1 and suffix 0.
    while (suffix < old.size() - prefix && suffix < m_lines.size() - prefix &&
           old[old.size() - 1 - suffix].text == parts[qsizetype(m_lines.size() - 1 - suffix)])
        ++suffix;

    ParagraphStyle style;
    style.textAlign = m_layout.textAlign;
    style.textDirection = m_layout.textDirection;
    style.textScaler = m_layout.textScaler;
    style.strut = m_layout.strutStyle;
    style.softWrap = !singleLine();
    int start = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        line.start = start;
        line.text = parts[qsizetype(i)];
        // The extra 1 stands for the line break that split() removed: "ab\ncd" gives starts 0 and
        // 3.
        start += int(line.text.size()) + 1;
        if (i < prefix) {
            line.paragraph = std::move(old[i].paragraph);
        } else if (i >= m_lines.size() - suffix) {
            // Counts from the end, because the two lists may differ in length: with 3 old and 4
            // new lines, the last new line (i = 3) takes old[3 - (4 - 3)], which is old[2].
            line.paragraph = std::move(old[old.size() - (m_lines.size() - i)].paragraph);
        } else {
            TextSpan span{.text = line.text.isEmpty() ? kEmptyLineText : line.text,
                          .style = m_layout.style};
            line.paragraph = std::make_shared<Paragraph>(std::move(span), style);
            ++m_paragraphsShaped;
        }
    }
    m_wrapWidth = -1;
}

Paragraph& RenderEditable::laidOut(const Line& line) const
{
    // A negative m_wrapWidth means no limit. Layout is requested at each use, so the paragraph has
    // the current widths even after a dry layout used others.
    line.paragraph->layout(m_lineMinWidth, m_wrapWidth < 0 ? kInfinity : m_wrapWidth);
    return *line.paragraph;
}

double RenderEditable::wrapWidth(double maxWidth) const
{
    if (singleLine() || !std::isfinite(maxWidth))
        return kInfinity;
    // Leaves room for a caret behind a full line: a width of 200 with a cursor width of 2 wraps at
    // 198. A cursor width that is not finite counts as 2, a negative one as 0.
    return std::max(0.0, maxWidth - std::max(0.0, finiteOr(m_layout.cursorWidth, 2)));
}

double RenderEditable::layoutLines(double maxWidth)
{
    rebuildLines();
    const double width = wrapWidth(maxWidth);
    m_wrapWidth = std::isfinite(width) ? width : -1;
    // This applies to a one-line field too: its text has no wrap limit, but the paragraph still
    // gets the field's width as its minimum.
    m_lineMinWidth =
        std::isfinite(maxWidth)
            ? std::max(0.0, maxWidth - std::max(0.0, finiteOr(m_layout.cursorWidth, 2)))
            : 0;
    double top = 0;
    m_contentWidth = 0;
    for (Line& line : m_lines) {
        Paragraph& p = laidOut(line);
        line.top = top;
        top += p.height();
        m_contentWidth = std::max(m_contentWidth, p.longestLine());
    }
    m_contentWidth += std::max(0.0, finiteOr(m_layout.cursorWidth, 2));
    return top;
}

double RenderEditable::preferredLineHeight()
{
    // Measured once and kept until setTextLayout() sees a shaping change. sizeFor() is const and
    // reads the stored value, or 0 if there is none, so both layout methods call this first.
    if (!m_preferredLineHeight) {
        ParagraphStyle style;
        style.textScaler = m_layout.textScaler;
        style.strut = m_layout.strutStyle;
        Paragraph probe(TextSpan{.text = kEmptyLineText, .style = m_layout.style}, style);
        probe.layout(0, kInfinity);
        m_preferredLineHeight = probe.height();
    }
    return *m_preferredLineHeight;
}

Size RenderEditable::sizeFor(const BoxConstraints& constraints, double contentHeight) const
{
    const double lineHeight = m_preferredLineHeight.value_or(0);
    double height = contentHeight;
    // Expanding needs a finite maximum height; under an unbounded one the line rules below apply.
    if (m_layout.expands && std::isfinite(constraints.maxHeight)) {
        height = constraints.maxHeight;
    } else if (singleLine()) {
        height = lineHeight;
    } else {
        const int minLines = std::max(1, m_layout.minLines.value_or(1));
        const double minHeight = minLines * lineHeight;
        const double maxHeight =
            m_layout.maxLines ? std::max(*m_layout.maxLines, minLines) * lineHeight : kInfinity;
        height = std::clamp(contentHeight, minHeight, std::max(minHeight, maxHeight));
    }
    const double width =
        std::isfinite(constraints.maxWidth) ? constraints.maxWidth : m_contentWidth;
    return constraints.constrain({width, height});
}

// Layout

void RenderEditable::performLayout()
{
    preferredLineHeight();
    m_contentHeight = layoutLines(constraints().maxWidth);
    setSize(sizeFor(constraints(), m_contentHeight));
    // Comes last because scrolling needs the new size, line tops and content height.
    revealCaret();
}

Size RenderEditable::computeDryLayout(const BoxConstraints& constraints)
{
    preferredLineHeight();
    const double saved = m_wrapWidth;
    const double savedMin = m_lineMinWidth;
    const double height = layoutLines(constraints.maxWidth);
    const Size size = sizeFor(constraints, height);
    // Back to the real layout's width.
    if (hasSize()) {
        // The trial run overwrote the line tops and m_contentWidth, which painting and scrolling
        // use, so the real layout is run again. m_contentHeight was not touched. Without a size
        // there is no real layout yet, and restoring the two widths is enough.
        layoutLines(this->constraints().maxWidth);
    } else {
        m_wrapWidth = saved;
        m_lineMinWidth = savedMin;
    }
    return size;
}

double RenderEditable::computeMinIntrinsicWidth(double)
{
    // The minimum equals the maximum: the field asks for room for its longest unwrapped line plus
    // the caret.
    return computeMaxIntrinsicWidth(kInfinity);
}

double RenderEditable::computeMaxIntrinsicWidth(double)
{
    rebuildLines();
    double width = 0;
    for (const Line& line : m_lines)
        width = std::max(width, line.paragraph->maxIntrinsicWidth());
    return width + std::max(0.0, finiteOr(m_layout.cursorWidth, 2));
}

double RenderEditable::computeMinIntrinsicHeight(double width)
{
    return computeDryLayout(BoxConstraints{0, width, 0, kInfinity}).height;
}

double RenderEditable::computeMaxIntrinsicHeight(double width)
{
    return computeMinIntrinsicHeight(width);
}

std::optional<double> RenderEditable::computeDistanceToActualBaseline(TextBaseline)
{
    if (m_lines.empty())
        return std::nullopt;
    // The first line's baseline is given for either kind of baseline, and it moves with vertical
    // alignment and scrolling.
    return textOrigin().dy + laidOut(m_lines.front()).alphabeticBaseline();
}

bool RenderEditable::hitTestSelf(Offset)
{
    return true;
}

// Geometry

const RenderEditable::Line& RenderEditable::lineFor(int offset) const
{
    // Finds the first line that starts after the offset and steps back one. With starts 0 and 3,
    // offset 2 (before the break) is on the first line and offset 3 on the second. Callers make
    // sure there is at least one line.
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), offset,
                               [](int value, const Line& line) { return value < line.start; });
    return it == m_lines.begin() ? m_lines.front() : *std::prev(it);
}

Offset RenderEditable::textOrigin() const
{
    double dy = 0;
    if (hasSize() && m_contentHeight < size().height) {
        const double align = std::clamp(finiteOr(m_look.textAlignVertical, -1), -1.0, 1.0);
        // Shares out the spare height: a box of 100 with content of 60 shifts the text by 0 for
        // -1, 20 for 0 and 40 for 1.
        dy = (size().height - m_contentHeight) * (align + 1) / 2;
    }
    return Offset{-m_scroll.dx, dy - m_scroll.dy};
}

TextPosition RenderEditable::positionForPoint(Offset point)
{
    if (m_lines.empty())
        return {};
    const Offset inText = point - textOrigin();
    // A point below the text falls to the last line; one above it matches the first line in the
    // loop.
    const Line* hit = &m_lines.back();
    for (const Line& line : m_lines) {
        if (inText.dy < line.top + laidOut(line).height()) {
            hit = &line;
            break;
        }
    }
    TextPosition position = laidOut(*hit).positionForOffset(inText - Offset{0, hit->top});
    // An empty line holds a zero-width space that is not in the real text, so a position behind it
    // must be cut back to 0.
    position.offset = hit->start + std::clamp(position.offset, 0, int(hit->text.size()));
    return position;
}

Rect RenderEditable::caretRect(int offset)
{
    if (m_lines.empty())
        return {};
    const int clamped = std::clamp(offset, 0, int(m_layout.text.size()));
    const Line& line = lineFor(clamped);
    const Rect rect = caretRectFor(laidOut(line), clamped - line.start, m_look.caret);
    return rect.shift(textOrigin() + Offset{0, line.top});
}

void RenderEditable::revealCaret()
{
    if (m_lines.empty() || !hasSize())
        return;
    const Offset before = m_scroll;
    const int extent = std::clamp(m_look.selectionExtent, 0, int(m_layout.text.size()));
    const Line& line = lineFor(extent);
    // In text coordinates, without textOrigin(), because it is compared with the scroll offset
    // itself.
    const Rect caret =
        caretRectFor(laidOut(line), extent - line.start, m_look.caret).shift({0, line.top});
    if (singleLine()) {
        const double viewport = size().width;
        double dx = m_scroll.dx;
        if (caret.right > dx + viewport)
            dx = caret.right - viewport;
        if (caret.left < dx)
            dx = caret.left;
        // With a viewport of 100, content of 150 and the caret's right edge at 130, a scroll of 0
        // becomes 30. The upper limit, here 50, also pulls the view back after text was deleted.
        m_scroll.dx = std::clamp(dx, 0.0, std::max(0.0, m_contentWidth - viewport));
        m_scroll.dy = 0;
    } else {
        const double viewport = size().height;
        double dy = m_scroll.dy;
        if (caret.bottom > dy + viewport)
            dy = caret.bottom - viewport;
        if (caret.top < dy)
            dy = caret.top;
        m_scroll.dy = std::clamp(dy, 0.0, std::max(0.0, m_contentHeight - viewport));
        m_scroll.dx = 0;
    }
    if (!(m_scroll == before))
        markNeedsPaint();
}

// Painting

void RenderEditable::paint(PaintingContext& context, Offset offset)
{
    if (m_lines.empty())
        return;
    auto paintText = [this](PaintingContext& ctx, Offset at) {
        Canvas& canvas = ctx.canvas();
        const Offset origin = at + textOrigin();
        const int selStart = std::min(m_look.selectionBase, m_look.selectionExtent);
        const int selEnd = std::max(m_look.selectionBase, m_look.selectionExtent);
        for (const Line& line : m_lines) {
            Paragraph& p = laidOut(line);
            const Offset lineOrigin = origin + Offset{0, line.top};
            // Lines outside the box are not painted.
            if (line.top + p.height() + textOrigin().dy < 0 ||
                line.top + textOrigin().dy > size().height)
                continue;
            const int lineEnd = line.start + int(line.text.size());
            // The line end counts as touched, so a selected line break shows too. For "ab\n\ncd"
            // and a selection from 1 to 5, the lines get 1 to 2, an empty range, and 0 to 1; the
            // first two continue after their end.
            if (m_look.showSelection && selStart >= 0 && selStart < selEnd && selStart <= lineEnd &&
                selEnd > line.start) {
                SelectionBoxStyle style = m_look.selection;
                style.continuesAfter = selEnd > lineEnd;
                const int from = std::max(selStart, line.start) - line.start;
                const int to = std::min(selEnd, lineEnd) - line.start;
                if (from < to)
                    paintSelection(canvas, p, from, to, lineOrigin, style);
                else if (style.continuesAfter && m_look.selection.widthStyle == BoxWidthStyle::max)
                    paintSelection(canvas, p, 0, 0, lineOrigin, style);
            }
            // Drawn after the selection so that the glyphs stay on top of it.
            p.paint(canvas, lineOrigin);
            if (m_look.composingStart >= 0 && m_look.composingStart < m_look.composingEnd &&
                m_look.composingStart <= lineEnd && m_look.composingEnd > line.start) {
                const int from = std::max(m_look.composingStart, line.start) - line.start;
                const int to = std::min(m_look.composingEnd, lineEnd) - line.start;
                Paint underline;
                underline.color = m_layout.style.color.value_or(Color(0xFF000000));
                for (const TextBox& box : p.boxesForRange(from, to)) {
                    const Rect r = box.rect.shift(lineOrigin);
                    // The boxes are relative to the paragraph, hence the shift; the underline is
                    // the bottom 1 unit of each.
                    canvas.drawRect(Rect::fromLTRB(r.left, r.bottom - 1, r.right, r.bottom),
                                    underline);
                }
            }
        }
        // The caret comes after all lines, so nothing painted here covers it. A negative extent
        // means there is no caret to show.
        if (m_look.showCursor && m_look.selectionExtent >= 0) {
            const int extent = std::min(m_look.selectionExtent, int(m_layout.text.size()));
            const Line& line = lineFor(extent);
            paintCaret(canvas, laidOut(line), extent - line.start, origin + Offset{0, line.top},
                       m_look.caret);
        }
    };
    if (m_look.clipBehavior == Clip::none) {
        paintText(context, offset);
        return;
    }
    context.pushClipRect(offset, Rect::fromLTWH(0, 0, size().width, size().height),
                         m_look.clipBehavior, paintText);
}

} // namespace tk
