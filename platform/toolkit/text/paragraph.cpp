/*
 * Lays out and paints styled text, leaving shaping and line breaking to QTextLayout but deciding
 * line heights, baselines and alignment itself. The constructor flattens the span into runs with
 * resolved fonts and metrics. layout() then finds or builds a Layout for the given widths and puts
 * it at the front of the kept ones, where the getters, the hit tests and paint() read it. Before
 * the first layout() the sizes are zero and paint() draws nothing.
 */
#include "toolkit/text/paragraph.h"

#include "toolkit/foundation/counters.h"

#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/text/font_rendering.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tk {

// Internal to paragraphs; named (not anonymous) because Paragraph::Impl holds these types.
namespace paragraph_internal {

// Fonts are sized in points at the resolution Qt lays out text without a paint device (a 72-dpi
// device would make points pixels, but Qt 6.4 then drops absolute letter spacing). Converting
// pixel sizes to points at that resolution keeps fractional sizes such as 14 x 1.3.
double pointsPerPixel()
{
    // At 96 dpi the ratio is 0.75, so a 20 pixel font is set as 15 points. It is worked out once
    // per thread. A resolution of zero or less falls back to one point per pixel.
    thread_local const double ratio = [] {
        const double dpi = QFontMetricsF(QFont()).fontDpi();
        return dpi > 0 ? 72.0 / dpi : 1.0;
    }();
    return ratio;
}

// How many widths a paragraph keeps its layout for: the rows of a long list lay one shared
// paragraph out at as many widths as their neighbours leave it.
constexpr std::size_t kKeptLayouts = 64;

// Wider than any real line, for layouts that must not wrap.
constexpr double kUnboundedLineWidth = 1e7;

QFont fontFor(const std::optional<QString>& family, const std::optional<QStringList>& fallback,
              double pixelSize, std::optional<int> weight, std::optional<FontStyle> style)
{
    QFont font;
    font.setFamilies(FontRegistry::familyChain(family, fallback));
    // QFont refuses point sizes of zero or less and would keep its default size, so such a size
    // becomes a hundredth of a pixel instead.
    font.setPointSizeF(std::max(0.01, pixelSize) * pointsPerPixel());
    // Qt 6 accepts weights from 1 to 1000, so a value outside that range is moved to its nearer
    // end.
    font.setWeight(
        QFont::Weight(int(safeClamp(weight.value_or(TextDefaults::fontWeight), 1, 1000))));
    font.setItalic(style == FontStyle::italic);
    // Hinting would fit the glyphs to whole pixels, and widths would no longer grow in proportion
    // to the font size.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Both distances are counted away from the baseline, so their sum is the height.
struct VerticalExtent {
    double ascent = 0;
    double descent = 0;
};

// The room a font of `fontSize` takes above and below the baseline with a line height factor.
VerticalExtent withHeight(VerticalExtent metrics, double fontSize, std::optional<double> height,
                          TextLeadingDistribution distribution)
{
    // Without a factor, or with a negative or infinite one, the font's own metrics stay. The
    // negated comparison also catches NaN.
    if (!height || !(*height >= 0) || !std::isfinite(*height))
        return metrics;
    // Take a font size of 20 with ascent 18 and descent 6, and a factor of 1.5: the total is 30
    // and the natural height 24. Even distribution adds half of the remaining 6 on both sides,
    // giving 21 and 9. Proportional distribution scales both by 1.25, giving 22.5 and 7.5. A total
    // below the natural height makes the leading negative and draws the lines together. A font
    // without natural height takes the even way, which does not divide by it.
    const double total = fontSize * *height;
    const double natural = metrics.ascent + metrics.descent;
    if (distribution == TextLeadingDistribution::even || natural <= 0) {
        const double leading = total - natural;
        return {metrics.ascent + leading / 2, metrics.descent + leading / 2};
    }
    const double k = total / natural;
    return {metrics.ascent * k, metrics.descent * k};
}

// A run of text with one resolved style.
struct StyledRun {
    // The run covers the positions from `start` up to, but not including, `end` in the paragraph's
    // text.
    int start = 0;
    int end = 0;
    TextStyle style;
    QFont font;
    double fontSize = 0;
    VerticalExtent extent; // with the line height applied
    // The font's own metrics, kept beside `extent` because an overline sits at the top of the font
    // and not at the top of the line.
    VerticalExtent fontMetrics;
    double underlinePosition = 0;
    double strikeOutPosition = 0;
    double lineThickness = 1;
};

// One line as placed: its Qt line and, when truncated for an ellipsis, the layout that replaces it.
struct PlacedLine {
    int qtLine = 0;
    LineMetrics metrics;
    std::shared_ptr<QTextLayout> truncated; // the line's text cut to fit, then the ellipsis
};

// What painting a layout records, built on first paint and replayed after.
struct PaintItem {
    // The kind decides which fields count: `rect` uses rect and color; `glyphs` uses run, origin,
    // color and blurSigma; `path` uses path and paint; `line` uses p1, p2 and paint. Coordinates
    // are relative to the paragraph's top left corner, and paint() adds its offset, so the same
    // items serve wherever the paragraph is drawn.
    enum class Kind { rect, glyphs, path, line } kind = Kind::glyphs;
    Rect rect{};
    QGlyphRun run{};
    Offset origin{};
    double blurSigma = 0;
    QPainterPath path{};
    Offset p1{};
    Offset p2{};
    Color color{};
    Paint paint{};
};

struct Layout {
    // The width the lines were broken at, infinite when the text was not wrapped.
    // Paragraph::layout() looks kept layouts up by it.
    double breakWidth = kInfinity;
    double width = 0;
    double height = 0;
    double longestLine = 0;
    // Text is left over after the last line, because the maximum number of lines was reached.
    bool exceeded = false;
    bool overflows = false;
    std::unique_ptr<QTextLayout> qt;
    std::vector<PlacedLine> lines;
    std::vector<LineMetrics> metrics;
    // Mutable because paint(), which is const, fills it in. The items hold final positions, so
    // placeLines() drops them.
    mutable std::optional<std::vector<PaintItem>> paintItems;
};

} // namespace paragraph_internal

using namespace paragraph_internal;

// The text, the runs, the formats and the strut are fixed once the constructor is done, which is
// what allows the measured widths and the layouts below to be kept without a check for changes.
struct Paragraph::Impl {
    TextSpan span;
    ParagraphStyle style;
    TextStyle base;
    QString text;
    QString layoutText; // with line breaks Qt understands
    std::vector<StyledRun> runs;
    QList<QTextLayout::FormatRange> formats;
    StyledRun emptyRun; // metrics of an empty paragraph
    // Stays empty unless the style has an active strut.
    std::optional<VerticalExtent> strut;
    std::optional<double> minIntrinsic;
    std::optional<double> maxIntrinsic;
    // The unwrapped lines measured for maxIntrinsic, kept for the first layout built after:
    // the layout at an unbounded width lays the text out the same way, and a short label is
    // usually measured and then laid out where it fits.
    std::unique_ptr<QTextLayout> unwrapped;
    // The last layouts, most recently used first (at most kKeptLayouts). One paragraph is shared
    // by every equal text on a screen, and the rows of a list lay it out at several widths in
    // turn: keeping only the last one or two would break the lines again at every use.
    std::vector<std::unique_ptr<Layout>> layouts;

    Impl(TextSpan s, ParagraphStyle ps, TextStyle b);
    StyledRun makeRun(int start, int end, const TextStyle& style) const;
    void computeStrut();
    std::unique_ptr<QTextLayout> makeQtLayout(const QString& text,
                                              const QList<QTextLayout::FormatRange>& formats,
                                              QTextOption::WrapMode wrap, bool justify) const;
    double widestLine(QTextOption::WrapMode wrap, double lineWidth,
                      std::unique_ptr<QTextLayout>* keep = nullptr);
    std::unique_ptr<QTextLayout> takeUnwrapped(double breakWidth, int maxLines);
    std::unique_ptr<Layout> buildLayout(double breakWidth, double minWidth, double maxWidth);
    VerticalExtent lineExtent(int start, int end) const;
    void placeLines(Layout& layout) const;
    double alignedX(double lineWidth, double paragraphWidth, bool lastOrHardBreak) const;
    std::shared_ptr<QTextLayout> truncate(const QTextLine& line, double width) const;
    // There has to be a layout: callers check that `layouts` is not empty, or that lineMetrics()
    // has lines, before they come here.
    const Layout& current() const { return *layouts.front(); }
    std::vector<PaintItem> paintItems(const Layout& layout) const;
    void addRunItems(const Layout& layout, const PlacedLine& placed, const QTextLayout& qt,
                     const QTextLine& line, std::vector<PaintItem>& out) const;
    const StyledRun& runAt(int position) const;
};

Paragraph::Impl::Impl(TextSpan s, ParagraphStyle ps, TextStyle b)
    : span(std::move(s))
    , style(std::move(ps))
    , base(std::move(b))
{
    // Both steps come before the first font is made, since makeRun() measures its font at once.
    // Without the bundled fonts registered it would record the metrics of some substitute.
    ensureGlyphRenderingSettings();
    FontRegistry::instance().ensureBundledFonts();
    span.visitStyledRuns(base, [this](const QString& runText, const TextStyle& runStyle) {
        const int start = int(text.size());
        text += runText;
        runs.push_back(makeRun(start, int(text.size()), runStyle));
    });
    layoutText = text;
    // QTextLayout breaks a line at this separator but not at a newline. One character replaces one
    // character, so a position in `layoutText` is the same position in `text`.
    layoutText.replace(u'\n', QChar::LineSeparator);
    for (const StyledRun& run : runs) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.end - run.start;
        range.format.setFont(run.font, QTextCharFormat::FontPropertiesAll);
        if (run.style.letterSpacing) {
            range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            range.format.setFontLetterSpacing(*run.style.letterSpacing);
        }
        formats.push_back(range);
    }
    // Built even when there is text: makeQtLayout() uses its font as the base font, and runAt()
    // returns it when there are no runs.
    emptyRun = makeRun(0, 0, span.style ? span.style->mergedOver(base) : base);
    computeStrut();
}

StyledRun Paragraph::Impl::makeRun(int start, int end, const TextStyle& runStyle) const
{
    StyledRun run;
    run.start = start;
    run.end = end;
    run.style = runStyle;
    // The scaled size goes into the font and into withHeight(), so line heights given as a factor
    // grow along with the text.
    run.fontSize = style.textScaler.scale(runStyle.fontSize.value_or(TextDefaults::fontSize));
    run.font = fontFor(runStyle.fontFamily, runStyle.fontFamilyFallback, run.fontSize,
                       runStyle.fontWeight, runStyle.fontStyle);
    if (runStyle.letterSpacing)
        run.font.setLetterSpacing(QFont::AbsoluteSpacing, *runStyle.letterSpacing);
    if (runStyle.wordSpacing)
        run.font.setWordSpacing(*runStyle.wordSpacing);
    const QFontMetricsF metrics(run.font);
    run.fontMetrics = {metrics.ascent(), metrics.descent()};
    run.extent =
        withHeight(run.fontMetrics, run.fontSize, runStyle.height,
                   runStyle.leadingDistribution.value_or(TextLeadingDistribution::proportional));
    run.underlinePosition = metrics.underlinePos();
    run.strikeOutPosition = metrics.strikeOutPos();
    // Decoration lines are drawn with this thickness, and half a pixel at least keeps them visible
    // under very small text.
    run.lineThickness = std::max(0.5, metrics.lineWidth());
    return run;
}

void Paragraph::Impl::computeStrut()
{
    const StrutStyle& s = style.strut;
    if (!s.isActive())
        return;
    // A strut that names no size or family of its own takes those of the base style.
    const double fontSize =
        style.textScaler.scale(s.fontSize.value_or(base.fontSize.value_or(TextDefaults::fontSize)));
    const QFont font = fontFor(s.fontFamily ? s.fontFamily : base.fontFamily, s.fontFamilyFallback,
                               fontSize, s.fontWeight, s.fontStyle);
    const QFontMetricsF metrics(font);
    VerticalExtent extent =
        withHeight({metrics.ascent(), metrics.descent()}, fontSize, s.height,
                   s.leadingDistribution.value_or(TextLeadingDistribution::proportional));
    // The strut's leading is a factor of its font size, added on top of the line height: size 20
    // with leading 0.5 adds 10 pixels, 5 above and 5 below the text.
    if (s.leading && std::isfinite(*s.leading)) {
        const double leading = *s.leading * fontSize;
        extent.ascent += leading / 2;
        extent.descent += leading / 2;
    }
    strut = extent;
}

std::unique_ptr<QTextLayout>
Paragraph::Impl::makeQtLayout(const QString& layoutString,
                              const QList<QTextLayout::FormatRange>& ranges,
                              QTextOption::WrapMode wrap, bool justify) const
{
    auto qt = std::make_unique<QTextLayout>(layoutString, emptyRun.font);
    QTextOption option;
    option.setWrapMode(wrap);
    option.setTextDirection(style.textDirection == TextDirection::rtl ? Qt::RightToLeft
                                                                      : Qt::LeftToRight);
    option.setUseDesignMetrics(true);
    // Plain AlignLeft would be mirrored in right-to-left text, and AlignAbsolute prevents that. Qt
    // thus leaves unjustified lines at x = 0, and alignedX() alone decides where they go.
    option.setAlignment(justify ? Qt::AlignJustify : Qt::AlignLeft | Qt::AlignAbsolute);
    qt->setTextOption(option);
    qt->setFormats(ranges);
    // Without the cache Qt throws most of the shaping results away in endLayout(), and the later
    // calls for cursor positions and glyph runs would have to shape the text again.
    qt->setCacheEnabled(true);
    return qt;
}

// Lays the whole text out and returns the natural width of its widest line. Called with word
// wrapping at width 0, it puts each word on a line of its own and so finds the widest word. Called
// without wrapping, it ends lines at hard breaks alone and finds the widest unwrapped line. With
// `keep`, the finished layout is handed to the caller instead of being thrown away.
double Paragraph::Impl::widestLine(QTextOption::WrapMode wrap, double lineWidth,
                                   std::unique_ptr<QTextLayout>* keep)
{
    std::unique_ptr<QTextLayout> qt = makeQtLayout(layoutText, formats, wrap, false);
    double widest = 0;
    qt->beginLayout();
    for (QTextLine line = qt->createLine(); line.isValid(); line = qt->createLine()) {
        line.setLineWidth(lineWidth);
        widest = std::max(widest, line.naturalTextWidth());
    }
    qt->endLayout();
    if (keep)
        *keep = std::move(qt);
    return widest;
}

// Gives the measured layout away at most once. It is moved out of `unwrapped` even when it turns
// out not to fit the request, and is then destroyed, because a Layout owns its Qt layout and moves
// the lines in it.
std::unique_ptr<QTextLayout> Paragraph::Impl::takeUnwrapped(double breakWidth, int maxLines)
{
    std::unique_ptr<QTextLayout> kept = std::move(unwrapped);
    // The same lines only where buildLayout would make them: at an unbounded width (never
    // justified there), every line.
    if (!kept || std::isfinite(breakWidth) || kept->lineCount() > maxLines)
        return nullptr;
    return kept;
}

// The height of a line is that of the tallest runs it touches, with ascent and descent taken
// separately. A line over 3 to 7 with runs 0 to 5 and 5 to 9 takes the larger ascent and the
// larger descent of the two, which may come from different runs.
VerticalExtent Paragraph::Impl::lineExtent(int start, int end) const
{
    VerticalExtent extent;
    bool any = false;
    for (const StyledRun& run : runs) {
        // A line without characters is treated as one character long, so an empty line in the
        // middle of the text takes the height of the run it stands in.
        if (run.end <= start || run.start >= std::max(end, start + 1))
            continue;
        any = true;
        extent.ascent = std::max(extent.ascent, run.extent.ascent);
        extent.descent = std::max(extent.descent, run.extent.descent);
    }
    // Reached by a line that starts at the end of the text, as after a trailing line break. It
    // takes the height of the run before it.
    if (!any)
        extent = runs.empty() ? emptyRun.extent : runAt(std::max(0, start - 1)).extent;
    // A strut is normally a minimum for both values. When forced, it replaces them, and taller
    // text then reaches beyond its line.
    if (strut) {
        if (style.strut.forceStrutHeight)
            return *strut;
        extent.ascent = std::max(extent.ascent, strut->ascent);
        extent.descent = std::max(extent.descent, strut->descent);
    }
    return extent;
}

// A position at or past the end of the text gets the last run, and a paragraph without runs gets
// `emptyRun`, so callers need no check of their own.
const StyledRun& Paragraph::Impl::runAt(int position) const
{
    for (const StyledRun& run : runs) {
        if (position >= run.start && position < run.end)
            return run;
    }
    return runs.empty() ? emptyRun : runs.back();
}

double Paragraph::Impl::alignedX(double lineWidth, double paragraphWidth,
                                 bool lastOrHardBreak) const
{
    const bool rtl = style.textDirection == TextDirection::rtl;
    TextAlign align = style.textAlign;
    // A stretched line fills the width, so the left edge is right for it in both text directions.
    // The last line and a line ended by a hard break are not stretched and go to the side where
    // the text starts.
    if (align == TextAlign::justify)
        align = lastOrHardBreak ? TextAlign::start : TextAlign::left;
    if (align == TextAlign::start)
        align = rtl ? TextAlign::right : TextAlign::left;
    else if (align == TextAlign::end)
        align = rtl ? TextAlign::left : TextAlign::right;
    // A line of 100 in a paragraph of 160 starts at 60 when right-aligned and at 30 when centered.
    // For a line wider than the paragraph both values are negative, and the line sticks out on the
    // left.
    switch (align) {
    case TextAlign::right:
        return paragraphWidth - lineWidth;
    case TextAlign::center:
        return (paragraphWidth - lineWidth) / 2;
    default:
        return 0;
    }
}

std::shared_ptr<QTextLayout> Paragraph::Impl::truncate(const QTextLine& line, double width) const
{
    // The ellipsis in the style of the line's last run.
    const int lineEnd = line.textStart() + line.textLength();
    const StyledRun& lastRun = runAt(std::max(line.textStart(), lineEnd - 1));
    const QString ellipsis = style.ellipsis;
    // The ellipsis is measured in a layout of its own, with the font of the run it will follow, to
    // know how much room is left for the text.
    auto measure = makeQtLayout(ellipsis, {}, QTextOption::NoWrap, false);
    measure->setFont(lastRun.font);
    measure->beginLayout();
    QTextLine ellipsisLine = measure->createLine();
    ellipsisLine.setLineWidth(kUnboundedLineWidth);
    measure->endLayout();
    const double ellipsisWidth = ellipsisLine.naturalTextWidth();

    // The longest start of the line's text (cut at a grapheme) that fits beside the ellipsis.
    const int start = line.textStart();
    // Moves the formats to positions counted from the line's start: for a line starting at 10, a
    // format over 4 to 16 becomes one at 0 with length 6. A format that ends before the line is
    // dropped.
    QList<QTextLayout::FormatRange> ranges;
    for (const QTextLayout::FormatRange& r : formats) {
        const int a = std::max(r.start, start);
        const int b = std::min(r.start + r.length, int(layoutText.size()));
        if (b > a)
            ranges.push_back({a - start, b - a, r.format});
    }
    // Takes the text from the line's start to the end of the paragraph, not just the line's own.
    // Wrapping may have moved a long word to the next line, and breaking anywhere lets its first
    // letters fill the room before the ellipsis.
    QString rest = layoutText.mid(start);
    auto cut = makeQtLayout(rest, ranges, QTextOption::WrapAnywhere, false);
    cut->beginLayout();
    QTextLine first = cut->createLine();
    first.setLineWidth(std::max(0.0, width - ellipsisWidth));
    cut->endLayout();
    QString kept = rest.left(first.isValid() ? first.textLength() : 0);
    // Spaces before the ellipsis go, so "one two " is shown as "one two" with the ellipsis right
    // behind it. A line separator counts as a space too; left in, it would push the ellipsis onto
    // a second line.
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    const int keptLength = int(kept.size());
    const int ellipsisStart = keptLength;
    // The ranges are built again because they now have to stop at the kept text; the ellipsis
    // behind it gets a range of its own in the last run's font.
    ranges.clear();
    for (const QTextLayout::FormatRange& r : formats) {
        const int a = std::max(r.start, start);
        const int b = std::min(r.start + r.length, start + keptLength);
        if (b > a)
            ranges.push_back({a - start, b - a, r.format});
    }
    QTextLayout::FormatRange ellipsisRange;
    ellipsisRange.start = ellipsisStart;
    ellipsisRange.length = int(ellipsis.size());
    ellipsisRange.format.setFont(lastRun.font, QTextCharFormat::FontPropertiesAll);
    ranges.push_back(ellipsisRange);
    std::shared_ptr<QTextLayout> result =
        makeQtLayout(kept + ellipsis, ranges, QTextOption::NoWrap, false);
    result->beginLayout();
    result->createLine().setLineWidth(kUnboundedLineWidth);
    result->endLayout();
    return result;
}

std::unique_ptr<Layout> Paragraph::Impl::buildLayout(double breakWidth, double minWidth,
                                                     double maxWidth)
{
    ++workCounters().paragraphLayoutsBuilt;
    auto layout = std::make_unique<Layout>();
    layout->breakWidth = breakWidth;
    // Without a finite width there is nothing to stretch the lines to.
    const bool justify = style.textAlign == TextAlign::justify && std::isfinite(breakWidth);
    const QTextOption::WrapMode wrap = style.softWrap && std::isfinite(breakWidth)
                                           ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                           : QTextOption::NoWrap;
    // A limit of zero or less counts as one line.
    const int maxLines = style.maxLines ? std::max(1, *style.maxLines) : INT32_MAX;
    const double lineWidth = std::isfinite(breakWidth) ? breakWidth : kUnboundedLineWidth;
    int count = 0;
    if ((layout->qt = takeUnwrapped(breakWidth, maxLines))) {
        count = layout->qt->lineCount();
    } else {
        layout->qt = makeQtLayout(layoutText, formats, wrap, justify);
        QTextLayout& qt = *layout->qt;
        qt.beginLayout();
        // Stopping at the limit leaves the rest of the text without a line, which the comparison
        // after endLayout() detects: if the last line ends at 30 in a text of 40 characters, the
        // layout has exceeded its limit.
        while (count < maxLines) {
            QTextLine line = qt.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            ++count;
        }
        qt.endLayout();
    }
    QTextLayout& qt = *layout->qt;
    if (count > 0) {
        const QTextLine last = qt.lineAt(count - 1);
        layout->exceeded = last.textStart() + last.textLength() < layoutText.size();
    }

    // The paragraph's width, then the lines placed in it.
    const double maxIntrinsicWidth = maxIntrinsic.value_or(0);
    layout->width = safeClamp(maxIntrinsicWidth, minWidth, maxWidth);
    for (int i = 0; i < qt.lineCount(); ++i) {
        const QTextLine line = qt.lineAt(i);
        PlacedLine placed;
        placed.qtLine = i;
        const bool isLast = i == qt.lineCount() - 1;
        const bool wider = line.naturalTextWidth() > lineWidth + 1e-6 ||
                           (!std::isfinite(breakWidth) && line.naturalTextWidth() > maxWidth);
        // Two cases get an ellipsis: the last line when text is left over, and, with soft wrapping
        // off, a line too wide for its room. The Qt line itself stays in the layout, since
        // `truncated` replaces it just for drawing and for the line's width.
        if (style.overflow == TextOverflow::ellipsis &&
            ((isLast && layout->exceeded) || (!style.softWrap && wider)))
            placed.truncated = truncate(line, std::isfinite(maxWidth) ? maxWidth : lineWidth);
        layout->lines.push_back(std::move(placed));
    }
    placeLines(*layout);
    // The longest line is known after the lines have been placed, but their alignment depends on
    // the paragraph's width, so they are placed again below. If the longest line is 180 in a room
    // of 200, right-aligned lines have to end at 180 and not at 200.
    if (style.widthBasis == TextWidthBasis::longestLine)
        layout->width = safeClamp(layout->longestLine, minWidth, maxWidth);
    if (style.widthBasis == TextWidthBasis::longestLine || layout->width != maxIntrinsicWidth)
        placeLines(*layout);
    layout->overflows = layout->exceeded || layout->longestLine > layout->width + 1e-6;
    return layout;
}

// Stacks the lines from 0 downwards, each as high as lineExtent() says, and moves the Qt lines to
// match. It starts from scratch on each call, so it can run again on the same layout after the
// width has changed.
void Paragraph::Impl::placeLines(Layout& layout) const
{
    QTextLayout& qt = *layout.qt;
    double top = 0;
    layout.longestLine = 0;
    layout.metrics.clear();
    for (PlacedLine& placed : layout.lines) {
        QTextLine line = qt.lineAt(placed.qtLine);
        const int start = line.textStart();
        const int end = start + line.textLength();
        // Qt counts the separator as part of the line it ends, so it is the line's last character.
        const bool hardBreak = end < layoutText.size() && end > start &&
                               layoutText.at(end - 1) == QChar::LineSeparator;
        const bool isLastLine = end >= layoutText.size();
        const VerticalExtent extent = lineExtent(start, end);
        double lineWidth = line.naturalTextWidth();
        if (placed.truncated)
            lineWidth = placed.truncated->lineAt(0).naturalTextWidth();
        // The last line, a line before a hard break and a truncated line keep their natural width,
        // as does an unwrapped text, which has no width to fill.
        const bool justified = style.textAlign == TextAlign::justify && !isLastLine && !hardBreak &&
                               !placed.truncated && std::isfinite(layout.breakWidth);
        // The natural width does not include the space Qt adds between the words, so the width the
        // line was given counts here.
        if (justified)
            lineWidth = std::max(lineWidth, line.width());
        const double x = alignedX(lineWidth, layout.width, isLastLine || hardBreak);
        const double baseline = top + extent.ascent;
        // Qt draws the baseline at the line's position plus its own ascent, so that ascent is
        // taken off to reach the baseline wanted here. With an extent ascent of 22.5 and a Qt
        // ascent of 18, the first line is placed at y = 4.5.
        line.setPosition(QPointF(x, baseline - line.ascent()));
        if (placed.truncated)
            placed.truncated->lineAt(0).setPosition(
                QPointF(x, baseline - placed.truncated->lineAt(0).ascent()));
        LineMetrics& m = placed.metrics;
        m.lineNumber = placed.qtLine;
        m.start = start;
        m.end = end;
        m.hardBreak = hardBreak;
        m.ascent = extent.ascent;
        m.descent = extent.descent;
        m.top = top;
        m.baseline = baseline;
        m.height = extent.ascent + extent.descent;
        m.width = lineWidth;
        m.left = x;
        layout.metrics.push_back(m);
        layout.longestLine = std::max(layout.longestLine, lineWidth);
        top += m.height;
    }
    // Without lines the paragraph still takes the height of one empty line.
    if (layout.lines.empty()) {
        const VerticalExtent extent = lineExtent(0, 0);
        top = extent.ascent + extent.descent;
    }
    layout.height = top;
    layout.paintItems.reset();
}

// Painting

namespace {

Color withAlphaFactor(Color c, double factor)
{
    return c.withAlpha(int(std::lround(c.alpha() * safeClamp(factor, 0, 1))));
}

// The positions are the glyphs' origins on the baseline in layout coordinates, so the outline
// lands exactly where the glyph run would have been drawn.
QPainterPath glyphOutline(const QGlyphRun& run)
{
    QPainterPath path;
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
        path.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
    return path;
}

// Dashes, dots and waves along a horizontal decoration line.
QPainterPath patternedLine(double x1, double x2, double y, double thickness,
                           TextDecorationStyle style)
{
    QPainterPath path;
    if (style == TextDecorationStyle::wavy) {
        // Every arc is `wave` wide, with its control point half of that above or below the line in
        // turn: thickness 1 gives arcs 3 pixels wide that pull 1.5 to either side. The last arc is
        // cut short at x2.
        const double wave = std::max(2.0, thickness * 3);
        path.moveTo(x1, y);
        bool up = true;
        for (double x = x1; x < x2; x += wave) {
            const double end = std::min(x + wave, x2);
            path.quadTo((x + end) / 2, y + (up ? -wave / 2 : wave / 2), end, y);
            up = !up;
        }
        return path;
    }
    // Dots are as long as the line is thick, with gaps of the same length; dashes take 4
    // thicknesses and their gaps 2. At thickness 2, a dashed line from 0 to 30 gives 0 to 8, 12 to
    // 20 and 24 to 30, the last dash being cut at the end.
    const double on = style == TextDecorationStyle::dotted ? thickness : thickness * 4;
    const double off = style == TextDecorationStyle::dotted ? thickness : thickness * 2;
    for (double x = x1; x < x2; x += on + off) {
        path.moveTo(x, y);
        path.lineTo(std::min(x + on, x2), y);
    }
    return path;
}

} // namespace

// Records what one line draws, piece by piece and from back to front: the background, then shadows
// and glyphs for each glyph run, then the decorations. paint() replays the list in this order, so
// an item added earlier ends up below the later ones.
void Paragraph::Impl::addRunItems(const Layout& layout, const PlacedLine& placed,
                                  const QTextLayout& qtLayout, const QTextLine& line,
                                  std::vector<PaintItem>& out) const
{
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    const bool truncatedLine = &qtLayout != layout.qt.get();
    const double top = placed.metrics.top;
    const double bottom = top + placed.metrics.height;
    const double baseline = placed.metrics.baseline;
    // Fading: the last line of a paragraph with more text, or a line too wide.
    const bool fadeLast = style.overflow == TextOverflow::fade &&
                          ((layout.exceeded && placed.qtLine == int(layout.lines.size()) - 1) ||
                           (!style.softWrap && placed.metrics.width > layout.width));
    auto runOf = [&](int position) -> const StyledRun& {
        if (!truncatedLine)
            return runAt(position);
        return runAt(std::min(lineStart + position, int(text.size()) - 1));
    };

    // Pieces of the line with one style each, as the runs (or the truncated layout's formats) go.
    std::vector<std::pair<int, int>> pieces;
    // A truncated line has a layout of its own, whose positions count from its own start. Its
    // formats therefore give the pieces in the positions that cursorToX() and glyphRuns() of that
    // layout expect.
    if (truncatedLine) {
        for (const QTextLayout::FormatRange& r : qtLayout.formats())
            pieces.push_back({r.start, r.start + r.length});
    } else {
        for (const StyledRun& run : runs) {
            const int a = std::max(run.start, lineStart);
            const int b = std::min(run.end, lineEnd);
            if (b > a)
                pieces.push_back({a, b});
        }
    }
    // The fade covers a stretch as wide as the line is high. The minimum of 1 keeps the division
    // by it below valid.
    const double fadeWidth = std::max(1.0, placed.metrics.height);
    for (const auto& piece : pieces) {
        const StyledRun& run = runOf(piece.first);
        const TextStyle& s = run.style;
        // The line's position is set on the Qt line, so its x positions already hold it.
        const double xa = line.cursorToX(piece.first);
        const double xb = line.cursorToX(piece.second);
        // In right-to-left text a piece ends to the left of where it starts.
        const double left = std::min(xa, xb);
        const double right = std::max(xa, xb);
        if (s.backgroundColor) {
            PaintItem item{.kind = PaintItem::Kind::rect};
            // The background fills the full height of the line, including room added by a line
            // height factor or a strut.
            item.rect = Rect::fromLTRB(left, top, right, bottom);
            item.color = *s.backgroundColor;
            out.push_back(item);
        }
        const QList<QGlyphRun> glyphRuns = line.glyphRuns(piece.first, piece.second - piece.first);
        const Color color = s.color.value_or(TextDefaults::color());
        // Inside this loop `run` is Qt's glyph run and hides the StyledRun of the same name. The
        // decoration code after the loop refers to the StyledRun again.
        for (const QGlyphRun& run : glyphRuns) {
            if (s.shadows) {
                for (const TextShadow& shadow : *s.shadows) {
                    PaintItem item{.kind = PaintItem::Kind::glyphs};
                    item.run = run;
                    item.origin = shadow.offset;
                    item.color = shadow.color;
                    // The blur radius as a Gaussian's sigma, as shadows everywhere convert it.
                    if (shadow.blurRadius > 0)
                        item.blurSigma = shadow.blurRadius * 0.57735 + 0.5;
                    out.push_back(item);
                }
            }
            // Stroked text cannot be drawn as a glyph run, which takes just a color, so its
            // outlines are recorded as a path. From a foreground that is not a stroke, the color
            // alone is used.
            if (s.foreground && s.foreground->style == PaintStyle::stroke) {
                PaintItem item{.kind = PaintItem::Kind::path};
                item.path = glyphOutline(run);
                item.paint = *s.foreground;
                out.push_back(item);
            } else if (fadeLast) {
                // An alpha ramp over the line's last stretch, glyph by glyph.
                const double fadeEnd = layout.width;
                const double fadeStart = fadeEnd - fadeWidth;
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    QGlyphRun single = run;
                    single.setGlyphIndexes({glyphs[i]});
                    single.setPositions({positions[i]});
                    const double x = positions[i].x();
                    // In a paragraph 200 wide with a line height of 20 the fade begins at 180: a
                    // glyph starting at 190 gets half its alpha, and one starting at 200 or beyond
                    // is left out. The factor is the same across one glyph, which is why the run
                    // is split into single glyphs.
                    const double factor = x <= fadeStart ? 1 : (fadeEnd - x) / fadeWidth;
                    if (factor <= 0)
                        continue;
                    Color base = s.foreground ? s.foreground->color : color;
                    PaintItem item{.kind = PaintItem::Kind::glyphs};
                    item.run = single;
                    item.color = withAlphaFactor(base, factor);
                    out.push_back(item);
                }
            } else {
                PaintItem item{.kind = PaintItem::Kind::glyphs};
                item.run = run;
                item.color = s.foreground ? s.foreground->color : color;
                out.push_back(item);
            }
        }
        const int decoration = s.decoration.value_or(noDecoration);
        if (decoration == noDecoration || right <= left)
            continue;
        const double thickness = run.lineThickness * s.decorationThickness.value_or(1.0);
        const TextDecorationStyle decorationStyle =
            s.decorationStyle.value_or(TextDecorationStyle::solid);
        const Color decorationColor = s.decorationColor.value_or(color);
        auto addLine = [&](double y) {
            Paint paint = Paint::stroke(decorationColor, thickness);
            if (decorationStyle == TextDecorationStyle::solid ||
                decorationStyle == TextDecorationStyle::double_) {
                PaintItem item{.kind = PaintItem::Kind::line};
                item.p1 = {left, y};
                item.p2 = {right, y};
                item.paint = paint;
                out.push_back(item);
                if (decorationStyle == TextDecorationStyle::double_) {
                    // The second line lies two thicknesses below the first, which leaves a gap of
                    // one thickness between them.
                    item.p1.dy = item.p2.dy = y + thickness * 2;
                    out.push_back(item);
                }
                return;
            }
            PaintItem item{.kind = PaintItem::Kind::path};
            item.path = patternedLine(left, right, y, thickness, decorationStyle);
            item.paint = paint;
            out.push_back(item);
        };
        // The decoration is a set of bits, so one piece can have several lines. The underline
        // position counts downwards from the baseline, the other two upwards.
        if (decoration & underline)
            addLine(baseline + run.underlinePosition);
        if (decoration & overline)
            addLine(baseline - run.fontMetrics.ascent);
        if (decoration & lineThrough)
            addLine(baseline - run.strikeOutPosition);
    }
}

std::vector<PaintItem> Paragraph::Impl::paintItems(const Layout& layout) const
{
    std::vector<PaintItem> items;
    for (const PlacedLine& placed : layout.lines) {
        // placeLines() has positioned the shortened layout on the same baseline as the line it
        // replaces, so both kinds are recorded the same way.
        if (placed.truncated) {
            addRunItems(layout, placed, *placed.truncated, placed.truncated->lineAt(0), items);
        } else {
            addRunItems(layout, placed, *layout.qt, layout.qt->lineAt(placed.qtLine), items);
        }
    }
    return items;
}

// Paragraph

Paragraph::Paragraph(TextSpan span, ParagraphStyle style, TextStyle base)
    : d(std::make_unique<Impl>(std::move(span), std::move(style), std::move(base)))
{}

Paragraph::~Paragraph() = default;

const TextSpan& Paragraph::span() const
{
    return d->span;
}

const ParagraphStyle& Paragraph::style() const
{
    return d->style;
}

const QString& Paragraph::plainText() const
{
    return d->text;
}

double Paragraph::minIntrinsicWidth()
{
    // Measured on the first call and kept, since neither the text nor its styles change after
    // construction.
    if (!d->minIntrinsic)
        d->minIntrinsic = d->widestLine(QTextOption::WordWrap, 0);
    return *d->minIntrinsic;
}

double Paragraph::maxIntrinsicWidth()
{
    if (!d->maxIntrinsic)
        d->maxIntrinsic = d->widestLine(QTextOption::NoWrap, kUnboundedLineWidth, &d->unwrapped);
    return *d->maxIntrinsic;
}

void Paragraph::layout(double minWidth, double maxWidth)
{
    // The negated comparisons here and below also catch NaN. Afterwards the minimum is finite and
    // not negative, and the maximum is not below it but may be infinite.
    if (!(minWidth >= 0) || !std::isfinite(minWidth))
        minWidth = 0;
    if (!(maxWidth >= minWidth))
        maxWidth = minWidth;
    // Where the text fits unwrapped, every wider room breaks the lines the same way.
    const double widest = maxIntrinsicWidth();
    // With text 120 wide, no line limit and a minimum of 0, rooms of 150 and 400 both give an
    // infinite break width and a width of 120, so they share one layout. A room of 100 is narrower
    // than the text and keeps 100 as its break width.
    const double breakWidth = maxWidth >= widest ? kInfinity : maxWidth;
    const double width = safeClamp(widest, minWidth, maxWidth);
    auto fits = [&](const std::unique_ptr<Layout>& l) {
        return l->breakWidth == breakWidth &&
               (l->width == width || d->style.widthBasis == TextWidthBasis::longestLine);
    };
    auto it = std::find_if(d->layouts.begin(), d->layouts.end(), fits);
    if (it != d->layouts.end()) {
        // Moves the layout found to the front and shifts those before it back by one, so the order
        // stays that of last use: finding C in A, B, C gives C, A, B. The getters read the front
        // one.
        std::rotate(d->layouts.begin(), it, it + 1);
        return;
    }
    // A new layout goes to the front as the current one. When that makes 65, the one unused for
    // longest is dropped from the back.
    d->layouts.insert(d->layouts.begin(), d->buildLayout(breakWidth, minWidth, maxWidth));
    if (d->layouts.size() > kKeptLayouts)
        d->layouts.pop_back();
}

double Paragraph::width() const
{
    return d->layouts.empty() ? 0 : d->current().width;
}

double Paragraph::height() const
{
    return d->layouts.empty() ? 0 : d->current().height;
}

double Paragraph::longestLine() const
{
    return d->layouts.empty() ? 0 : d->current().longestLine;
}

bool Paragraph::didExceedMaxLines() const
{
    return !d->layouts.empty() && d->current().exceeded;
}

bool Paragraph::hasVisualOverflow() const
{
    return !d->layouts.empty() && d->current().overflows;
}

// The reference points into the current Layout. After another layout() call it may describe a
// layout that is no longer current, or one that has been dropped, so callers should fetch it
// again. Before the first layout() it is a shared empty list.
const std::vector<LineMetrics>& Paragraph::lineMetrics() const
{
    static const std::vector<LineMetrics> none;
    return d->layouts.empty() ? none : d->current().metrics;
}

double Paragraph::alphabeticBaseline() const
{
    const std::vector<LineMetrics>& lines = lineMetrics();
    if (!lines.empty())
        return lines.front().baseline;
    // Without a layout the answer comes from the run at the start of the text, or from the empty
    // run, together with the strut.
    return d->lineExtent(0, 0).ascent;
}

// The bottom of the first line stands for this baseline, so it moves with the line height.
double Paragraph::ideographicBaseline() const
{
    const std::vector<LineMetrics>& lines = lineMetrics();
    if (!lines.empty())
        return lines.front().top + lines.front().height;
    const VerticalExtent e = d->lineExtent(0, 0);
    return e.ascent + e.descent;
}

Rect Paragraph::caretRect(int offset) const
{
    const std::vector<LineMetrics>& lines = lineMetrics();
    if (lines.empty())
        return Rect::fromLTWH(d->alignedX(0, width(), true), 0, 0, height());
    offset = int(safeClamp(offset, 0, double(d->text.size())));
    // Picks the first line that ends after the offset. With lines over 0 to 5 and 5 to 9, offset 5
    // is placed at the start of the second line. An offset at the end of the text lies before no
    // line's end and keeps the last line, the initial value.
    std::size_t index = lines.size() - 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (offset < lines[i].end) {
            index = i;
            break;
        }
    }
    const LineMetrics& m = lines[index];
    const QTextLine line = d->current().qt->lineAt(m.lineNumber);
    const double x = line.cursorToX(offset);
    return Rect::fromLTWH(x, m.top, 0, m.height);
}

TextPosition Paragraph::positionForOffset(Offset offset) const
{
    const std::vector<LineMetrics>& lines = lineMetrics();
    if (lines.empty())
        return {};
    // A point above the paragraph falls into the first line, and one below it keeps the last.
    std::size_t index = lines.size() - 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (offset.dy < lines[i].top + lines[i].height) {
            index = i;
            break;
        }
    }
    const LineMetrics& m = lines[index];
    const QTextLine line = d->current().qt->lineAt(m.lineNumber);
    const int position = line.xToCursor(offset.dx, QTextLine::CursorBetweenCharacters);
    // The end of a wrapped line and the start of the next are the same position, and the affinity
    // tells them apart. With lines over 0 to 5 and 5 to 9, position 5 is upstream when reached on
    // the first line and downstream when reached on the second.
    const bool wrappedEnd = position == m.end && !m.hardBreak && index + 1 < lines.size();
    return {position, wrappedEnd ? TextAffinity::upstream : TextAffinity::downstream};
}

std::vector<TextBox> Paragraph::boxesForRange(int start, int end) const
{
    std::vector<TextBox> boxes;
    const std::vector<LineMetrics>& lines = lineMetrics();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineMetrics& m = lines[i];
        const int a = std::max(start, m.start);
        int b = std::min(end, m.end);
        // A line's trailing break is no visible text.
        if (m.hardBreak && b == m.end)
            b = std::min(b, m.end - 1);
        if (b <= a)
            continue;
        const QTextLine line = d->current().qt->lineAt(m.lineNumber);
        const double xa = line.cursorToX(a);
        const double xb = line.cursorToX(b);
        boxes.push_back(
            {Rect::fromLTRB(std::min(xa, xb), m.top, std::max(xa, xb), m.top + m.height),
             xb < xa ? TextDirection::rtl : TextDirection::ltr});
    }
    return boxes;
}

std::pair<int, int> Paragraph::wordBoundary(int offset) const
{
    const QString& text = d->text;
    offset = int(safeClamp(offset, 0, double(text.size())));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(offset);
    // At the start of a word the offset itself is the start; elsewhere the search goes back. In
    // "one two", offsets 4 and 5 both give 4 to 7.
    int start =
        finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
            ? offset
            : int(finder.toPreviousBoundary());
    // The search backwards may have moved the finder, so it is set to the offset again before
    // looking ahead.
    finder.setPosition(offset);
    int end = int(finder.toNextBoundary());
    // The finder returns -1 when there is no boundary in that direction, and the range then
    // reaches to that end of the text.
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(text.size());
    return {start, end};
}

void Paragraph::paint(Canvas& canvas, Offset offset) const
{
    if (d->layouts.empty())
        return;
    const Layout& layout = d->current();
    if (!layout.paintItems)
        layout.paintItems = d->paintItems(layout);
    for (const PaintItem& item : *layout.paintItems) {
        switch (item.kind) {
        case PaintItem::Kind::rect:
            canvas.drawRect(item.rect.shift(offset), Paint::fill(item.color));
            break;
        case PaintItem::Kind::glyphs:
            canvas.drawGlyphRun(item.run, offset + item.origin, item.color, item.blurSigma);
            break;
        case PaintItem::Kind::path:
            canvas.drawPath(item.path.translated(offset.dx, offset.dy), item.paint);
            break;
        case PaintItem::Kind::line:
            canvas.drawLine(item.p1 + offset, item.p2 + offset, item.paint);
            break;
        }
    }
}

} // namespace tk
