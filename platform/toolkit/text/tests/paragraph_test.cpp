/*
 * Checks text from font family names through layout and hit testing to recorded paint ops and
 * rendered images. Small helpers build a paragraph in 14 pixel Inter by default, measure it
 * unwrapped, or paint it into a Canvas and read the display list back. Expected widths mostly come
 * from measuring other paragraphs and not from fixed numbers, so the tests lean on the intrinsic
 * widths being right. A paragraph is laid out before its metrics, positions or painting are read;
 * the intrinsic widths need no layout.
 */
#include "toolkit/foundation/counters.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/text/paragraph.h"
#include "toolkit/text/paragraph_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace tk {
namespace {

TextStyle inter(double size)
{
    return TextStyle{.color = Color(0xFF000000), .fontFamily = kInterFamily, .fontSize = size};
}

// Puts the text style on the span itself and leaves the base style at its default.
std::unique_ptr<Paragraph> paragraph(const QString& text, ParagraphStyle style = {},
                                     TextStyle textStyle = inter(14))
{
    return std::make_unique<Paragraph>(TextSpan{.text = text, .style = textStyle},
                                       std::move(style));
}

// Measures through the intrinsic width, so it needs no layout call and gives other tests a
// reference width for a word or a line.
double unwrappedWidth(const QString& text, TextStyle style = inter(14))
{
    return paragraph(text, {}, style)->maxIntrinsicWidth();
}

// Paints at the origin and keeps the glyph runs in paint order, which lets callers tell a shadow
// from its text or find the last glyph drawn. The paragraph must be laid out already.
std::vector<DrawGlyphRunOp> glyphRuns(const Paragraph& p)
{
    Canvas canvas;
    p.paint(canvas, {});
    std::vector<DrawGlyphRunOp> runs;
    const std::shared_ptr<const DisplayList> list = canvas.finish();
    for (const DisplayOp& op : list->ops()) {
        if (const auto* run = std::get_if<DrawGlyphRunOp>(&op))
            runs.push_back(*run);
    }
    return runs;
}

TEST(FontRegistry, ResolvesDocumentFamilyNamesAndEndsChainsWithTheBundledFonts)
{
    // A package prefix is dropped, a generic name maps to a bundled family, and a prefix with no
    // family after it stays as it is.
    EXPECT_EQ(FontRegistry::resolveFamily(u"packages/quorl_design_tokens/Inter"_qs), u"Inter");
    EXPECT_EQ(FontRegistry::resolveFamily(u"monospace"_qs), kMonospaceFamily);
    EXPECT_EQ(FontRegistry::resolveFamily(u"packages/"_qs), u"packages/");
    // The requested family comes first, then the fallbacks in their order. Inter is already among
    // them, so it is not added a second time at the end.
    EXPECT_EQ(FontRegistry::familyChain(u"Roboto"_qs, QStringList{u"monospace"_qs, u"Inter"_qs}),
              (QStringList{u"Roboto"_qs, kMonospaceFamily, kInterFamily, kDejaVuSansFamily}));
    EXPECT_TRUE(FontRegistry::instance().ensureBundledFonts().isEmpty())
        << "run scripts/install-deps.sh";
}

TEST(ParagraphMetrics, IntrinsicWidthsAreTheLongestWordAndTheUnwrappedText)
{
    struct Case {
        QString text;
        QString longestWord;
    };
    const std::vector<Case> cases = {
        {u"hello wonderful world"_qs, u"wonderful"_qs},
        {u"a bb ccc"_qs, u"ccc"_qs},
        {u"single"_qs, u"single"_qs},
        {u"Съешь же ещё этих мягких французских булок"_qs, u"французских"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        auto p = paragraph(c.text);
        EXPECT_NEAR(p->minIntrinsicWidth(), unwrappedWidth(c.longestWord), 0.01);
        // For the single word both widths are the same, so the tolerance keeps the strict
        // comparison from failing there.
        EXPECT_GT(p->maxIntrinsicWidth(), p->minIntrinsicWidth() - 0.01);
        p->layout(0, kInfinity);
        EXPECT_EQ(p->lineMetrics().size(), 1u);
        EXPECT_NEAR(p->width(), p->maxIntrinsicWidth(), 0.01);
        // The tightest width that breaks no word: text with spaces has to wrap, while the single
        // word stays on one line.
        p->layout(0, p->minIntrinsicWidth());
        EXPECT_EQ(p->lineMetrics().size() > 1, c.text.contains(u' '));
        for (const LineMetrics& line : p->lineMetrics())
            EXPECT_LE(line.width, p->minIntrinsicWidth() + 0.01) << "no word is broken";
    }
}

TEST(ParagraphMetrics, ASharedParagraphKeepsTheLayoutsOfTheWidthsItIsGivenInTurn)
{
    // The rows of a list lay one shared text out at as many widths as their neighbours leave.
    auto p = paragraph(u"Edited three minutes ago by Ana"_qs);
    const double widest = p->maxIntrinsicWidth();
    std::vector<double> widths;
    // Forty distinct widths, from half the unwrapped width up to 39 pixels more. All must stay
    // below the unwrapped width, or the check for more than one line would fail.
    for (int i = 0; i < 40; ++i)
        widths.push_back(widest * 0.5 + i);
    for (double width : widths)
        p->layout(0, width);
    // Reset after the first pass, so the counter covers just the repeated layouts. One rebuilt
    // layout in the second pass makes it nonzero.
    workCounters().reset();
    for (double width : widths) {
        p->layout(0, width);
        EXPECT_LE(p->width(), width + 0.01);
        EXPECT_GT(p->lineMetrics().size(), 1u) << "each layout keeps its own lines";
    }
    EXPECT_EQ(workCounters().paragraphLayoutsBuilt, 0) << "every width was laid out before";
}

// The first layout with room for the unwrapped text takes the lines measured for the intrinsic
// width; a paragraph that was laid out narrower first builds them again. Both must agree, also
// where those lines cannot be taken (more hard lines than maxLines).
TEST(ParagraphMetrics, TheUnwrappedLinesMeasuredFirstLayOutAsLinesBuiltAgain)
{
    struct Case {
        const char* name;
        QString text;
        ParagraphStyle style;
        double minWidth;
    };
    // The centred case needs its minimum of 200: with a minimum of 0 and unlimited room the
    // paragraph is as wide as its one line, and centring would move nothing.
    const Case cases[] = {
        {"a label", u"Published"_qs, {}, 0},
        {"hard breaks", u"one\ntwo three\nfour"_qs, {}, 0},
        {"centred in a wider minimum", u"Centre"_qs, {.textAlign = TextAlign::center}, 200},
        {"right to left", u"\u0645\u0631\u062D\u0628\u0627 abc"_qs,
         {.textDirection = TextDirection::rtl}, 0},
        {"more hard lines than maxLines", u"a\nb\nc"_qs,
         {.maxLines = 2, .overflow = TextOverflow::ellipsis}, 0},
        {"justified", u"justified words here"_qs, {.textAlign = TextAlign::justify}, 0},
    };
    const auto painted = [](const Paragraph& p) {
        Canvas canvas;
        p.paint(canvas, {});
        return canvas.finish()->dump();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = paragraph(c.text, c.style);
        first->layout(c.minWidth, kInfinity);
        auto again = paragraph(c.text, c.style);
        // Half the unwrapped width is too narrow for the unwrapped lines, so this paragraph takes
        // the other path before it gets the same constraints as the first.
        again->layout(0, again->maxIntrinsicWidth() / 2);
        again->layout(c.minWidth, kInfinity);
        // Compared exactly, without a tolerance: the two paths have to give identical numbers, not
        // merely close ones.
        EXPECT_EQ(first->width(), again->width());
        EXPECT_EQ(first->height(), again->height());
        EXPECT_EQ(first->didExceedMaxLines(), again->didExceedMaxLines());
        // Fatal on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(first->lineMetrics().size(), again->lineMetrics().size());
        for (std::size_t i = 0; i < first->lineMetrics().size(); ++i) {
            EXPECT_EQ(first->lineMetrics()[i].left, again->lineMetrics()[i].left);
            EXPECT_EQ(first->lineMetrics()[i].end, again->lineMetrics()[i].end);
        }
        // The dumps also catch differences that the metrics do not show, such as glyph positions
        // or a missing ellipsis.
        EXPECT_EQ(painted(*first), painted(*again));
    }
}

TEST(ParagraphMetrics, WidthFollowsTheBasisAndHardBreaksStartLines)
{
    auto p = paragraph(u"short\na much longer line"_qs);
    p->layout(0, 500);
    ASSERT_EQ(p->lineMetrics().size(), 2u);
    EXPECT_TRUE(p->lineMetrics()[0].hardBreak);
    // By default the width follows the widest line, here the second, and does not grow to the 500
    // allowed.
    EXPECT_NEAR(p->width(), unwrappedWidth(u"a much longer line"_qs), 0.01);
    p->layout(300, 500);
    EXPECT_EQ(p->width(), 300) << "at least the minimum";

    // The text wraps at 100, but this basis shrinks the paragraph to its widest wrapped line
    // instead of keeping the full 100.
    auto longest =
        paragraph(u"one two three four five six"_qs, {.widthBasis = TextWidthBasis::longestLine});
    longest->layout(0, 100);
    EXPECT_LT(longest->width(), 100);
    EXPECT_NEAR(longest->width(), longest->longestLine(), 0.01);
}

TEST(ParagraphMetrics, EllipsisAtTwoLinesCutsTheSecondLineAndEndsItWithAnEllipsis)
{
    const QString text = u"The quick brown fox jumps over the lazy dog again and again"_qs;
    auto p = paragraph(text, {.maxLines = 2, .overflow = TextOverflow::ellipsis});
    p->layout(0, 120);
    ASSERT_EQ(p->lineMetrics().size(), 2u);
    EXPECT_TRUE(p->didExceedMaxLines());
    EXPECT_TRUE(p->hasVisualOverflow());
    EXPECT_LE(p->lineMetrics()[1].width, 120.01);
    const std::vector<LineMetrics>& lines = p->lineMetrics();
    // The height counts the two kept lines; the text cut off adds nothing.
    EXPECT_NEAR(p->height(), lines[0].height + lines[1].height, 1e-9);

    // The ellipsis is the last glyph drawn, right after the kept text of the second line.
    const std::vector<DrawGlyphRunOp> runs = glyphRuns(*p);
    ASSERT_FALSE(runs.empty());
    const QGlyphRun& last = runs.back().run;
    // Glyph indexes have meaning only within one font, so the ellipsis is looked up in the font of
    // the run that was drawn last.
    const QList<quint32> ellipsisGlyph = last.rawFont().glyphIndexesForString(u"\u2026"_qs);
    EXPECT_EQ(last.glyphIndexes().back(), ellipsisGlyph.front());

    auto fits = paragraph(u"short"_qs, {.maxLines = 2, .overflow = TextOverflow::ellipsis});
    fits->layout(0, 120);
    EXPECT_FALSE(fits->didExceedMaxLines());
    EXPECT_FALSE(fits->hasVisualOverflow());
}

TEST(ParagraphMetrics, BaselinesFollowLineHeightLeadingAndStrut)
{
    auto natural = paragraph(u"Hxg"_qs, {}, inter(20));
    natural->layout(0, kInfinity);
    // The natural ascent and descent at size 20 are the base from which the cases below derive
    // their expected baselines.
    const LineMetrics plain = natural->lineMetrics().at(0);
    EXPECT_EQ(natural->alphabeticBaseline(), plain.ascent);
    EXPECT_NEAR(natural->ideographicBaseline(), plain.ascent + plain.descent, 1e-9);

    struct Case {
        const char* name;
        TextStyle style;
        StrutStyle strut;
        double height;
        double baseline;
    };
    const double a = plain.ascent;
    const double dsc = plain.descent;
    TextStyle tall = inter(20);
    tall.height = 2.0;
    TextStyle tallEven = tall;
    tallEven.leadingDistribution = TextLeadingDistribution::even;
    // Line heights are multiples of the font size: 2.0 x 20 gives 40. If the ascent were 18 and
    // the descent 6, the proportional baseline would be 40 x 18 / 24 = 30, and the even one 18 +
    // (40 - 24) / 2 = 26. The strut of 3.0 x 20 raises the line to 60 with its baseline at 45; the
    // forced strut of 20 overrides the style's 40 and puts it at 15.
    const std::vector<Case> cases = {
        {"height shares the room in proportion", tall, {}, 40, 40 * a / (a + dsc)},
        {"even leading splits the extra room", tallEven, {}, 40, a + (40 - a - dsc) / 2},
        {"a strut raises short lines", inter(20),
         StrutStyle{.fontFamily = kInterFamily, .fontSize = 20, .height = 3.0}, 60,
         60 * a / (a + dsc)},
        {"a forced strut also lowers tall lines", tall,
         StrutStyle{
             .fontFamily = kInterFamily, .fontSize = 20, .height = 1.0, .forceStrutHeight = true},
         20, 20 * a / (a + dsc)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = paragraph(u"Hxg"_qs, {.strut = c.strut}, c.style);
        p->layout(0, kInfinity);
        EXPECT_NEAR(p->height(), c.height, 1e-6);
        EXPECT_NEAR(p->alphabeticBaseline(), c.baseline, 1e-6);
    }
}

TEST(ParagraphMetrics, TextScalerScalesFontSizes)
{
    auto one = paragraph(u"scale me"_qs);
    // The factor of 2 turns the 14 pixel font into 28, so both height and width should double.
    auto two = paragraph(u"scale me"_qs, {.textScaler = TextScaler::linear(2)});
    one->layout(0, kInfinity);
    two->layout(0, kInfinity);
    EXPECT_NEAR(two->height(), 2 * one->height(), 0.05);
    EXPECT_NEAR(two->width(), 2 * one->width(), 0.5);
}

TEST(ParagraphMetrics, RussianAndArabicLayOutWithoutLoss)
{
    struct Case {
        const char* name;
        QString text;
        TextDirection direction;
    };
    const std::vector<Case> cases = {
        {"Russian",
         u"Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства."_qs,
         TextDirection::ltr},
        {"Arabic", u"نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر ومغلف بجلد أزرق."_qs,
         TextDirection::rtl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = paragraph(c.text, {.textDirection = c.direction});
        p->layout(0, 200);
        ASSERT_GT(p->lineMetrics().size(), 1u);
        // Every character lies on a line, in order.
        int expectedStart = 0;
        // Each line must start where the one before ended, so a gap or an overlap shows at once.
        // The space at a wrap counts as part of the line it ends.
        for (const LineMetrics& line : p->lineMetrics()) {
            EXPECT_EQ(line.start, expectedStart);
            expectedStart = line.end;
            EXPECT_LE(line.width, 200.01);
        }
        EXPECT_EQ(expectedStart, c.text.size());
        // No character falls back to the missing-glyph box.
        for (const DrawGlyphRunOp& run : glyphRuns(*p)) {
            for (quint32 glyph : run.run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << qPrintable(run.run.rawFont().familyName());
        }
        // Right-to-left lines start at the right.
        const LineMetrics& first = p->lineMetrics().front();
        if (c.direction == TextDirection::rtl) {
            // The line's right edge meets the paragraph's right edge, so any spare room lies on
            // the left.
            EXPECT_NEAR(first.left + first.width, p->width(), 0.01);
            EXPECT_EQ(p->boxesForRange(0, 3).front().direction, TextDirection::rtl);
        } else {
            EXPECT_EQ(first.left, 0);
        }
    }
}

TEST(ParagraphLayout, AlignmentPlacesLinesInTheParagraphWidth)
{
    const QString text = u"one two three four five six seven eight nine ten"_qs;
    struct Case {
        const char* name;
        TextAlign align;
        TextDirection direction;
        // Where a line's left edge lies for a line of width w in a paragraph of width p.
        std::function<double(double w, double p)> left;
    };
    // The left and right cases use the opposite text direction, which shows that they ignore it,
    // while start and end follow it. In a paragraph 150 wide, a line of 120 starts at 30 when
    // placed right and at 15 when centred.
    const std::vector<Case> cases = {
        {"left", TextAlign::left, TextDirection::rtl, [](double, double) { return 0.0; }},
        {"right", TextAlign::right, TextDirection::ltr, [](double w, double p) { return p - w; }},
        {"center", TextAlign::center, TextDirection::ltr,
         [](double w, double p) { return (p - w) / 2; }},
        {"start in rtl is the right", TextAlign::start, TextDirection::rtl,
         [](double w, double p) { return p - w; }},
        {"end in ltr is the right", TextAlign::end, TextDirection::ltr,
         [](double w, double p) { return p - w; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = paragraph(text, {.textAlign = c.align, .textDirection = c.direction});
        p->layout(0, 150);
        ASSERT_GT(p->lineMetrics().size(), 1u);
        for (const LineMetrics& line : p->lineMetrics()) {
            // Takes the paragraph's own width, which the alignment uses, and not the 150 passed to
            // layout().
            EXPECT_NEAR(line.left, c.left(line.width, p->width()), 1e-6);
            // The caret, the hit test and the selection boxes agree with where the line is drawn.
            if (c.direction == TextDirection::ltr) {
                EXPECT_NEAR(p->caretRect(line.start).left, line.left, 0.5);
                // Half a pixel in from the edge and one down from the top lands inside the first
                // glyph, near its leading side, so the hit resolves to the line's start.
                EXPECT_EQ(p->positionForOffset({line.left + 0.5, line.top + 1}).offset, line.start);
                // Does the same two characters in: a point just right of that caret must give its
                // offset back. Lines here need at least three characters.
                EXPECT_EQ(
                    p->positionForOffset({p->caretRect(line.start + 2).left + 0.2, line.top + 1})
                        .offset,
                    line.start + 2);
                const std::vector<TextBox> boxes = p->boxesForRange(line.start, line.start + 3);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NEAR(boxes.front().rect.left, line.left, 0.5);
            }
        }
    }

    auto justified = paragraph(text, {.textAlign = TextAlign::justify});
    justified->layout(0, 150);
    const std::vector<LineMetrics>& lines = justified->lineMetrics();
    ASSERT_GT(lines.size(), 2u);
    // Stops before the last line, which justification leaves alone. Having more than two lines
    // ensures that at least two filled ones are checked.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_NEAR(lines[i].width, 150, 1e-6) << "line " << i << " fills the width";
    EXPECT_LT(lines.back().width, 150) << "the last line keeps its natural width";
}

TEST(ParagraphLayout, SpacingSoftWrapAndWidthBasis)
{
    const double plain = unwrappedWidth(u"a b c"_qs);
    TextStyle spaced = inter(14);
    spaced.letterSpacing = 2;
    // Letter spacing is added after each of the five characters, spaces and the last one included,
    // which gives 10 pixels more.
    EXPECT_NEAR(unwrappedWidth(u"a b c"_qs, spaced), plain + 5 * 2, 0.01);
    TextStyle wordSpaced = inter(14);
    wordSpaced.wordSpacing = 10;
    // Word spacing applies to the two spaces, which gives 20 pixels more.
    EXPECT_NEAR(unwrappedWidth(u"a b c"_qs, wordSpaced), plain + 2 * 10, 0.01);

    auto noWrap = paragraph(u"a line that will not wrap at all"_qs, {.softWrap = false});
    noWrap->layout(0, 60);
    EXPECT_EQ(noWrap->lineMetrics().size(), 1u);
    // The paragraph keeps to its maximum width although its single line is wider, and that
    // difference is the overflow reported below.
    EXPECT_EQ(noWrap->width(), 60);
    EXPECT_TRUE(noWrap->hasVisualOverflow());
}

// Relies on the dump giving each op a line that begins with the op's name, and returns the matches
// in paint order.
std::vector<QString> opsOfKind(const Paragraph& p, const QString& prefix)
{
    Canvas canvas;
    p.paint(canvas, {});
    std::vector<QString> found;
    for (const QString& line : canvas.finish()->dump().split(u'\n')) {
        if (line.startsWith(prefix))
            found.push_back(line);
    }
    return found;
}

TEST(ParagraphPainting, BackgroundsDecorationsShadowsAndFade)
{
    TextStyle marked = inter(14);
    marked.backgroundColor = Color(0xFFFFEB3B);
    marked.decoration = underline | overline;
    // The double style draws two strokes for the underline and two for the overline, hence the
    // four lines expected below.
    marked.decorationStyle = TextDecorationStyle::double_;
    marked.shadows = std::vector<TextShadow>{{Color(0x80000000), {1, 2}, 0}};
    Paragraph p(TextSpan{.text = u"marked"_qs, .style = marked}, {});
    p.layout(0, kInfinity);
    const std::vector<QString> rects = opsOfKind(p, u"drawRect"_qs);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(rects[0].contains(u"#ffffeb3b")) << qPrintable(rects[0]);
    EXPECT_EQ(opsOfKind(p, u"drawLine"_qs).size(), 4u) << "two double lines";
    // One run for the shadow and one for the text. The shadow comes first so that the text covers
    // it, and with the paragraph at the origin its position is the shadow's own offset.
    const std::vector<QString> glyphs = opsOfKind(p, u"drawGlyphRun"_qs);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_TRUE(glyphs[0].contains(u"at 1.00,2.00 size=14.00 fill #80000000"))
        << "the shadow first, offset: " << qPrintable(glyphs[0]);

    auto faded = paragraph(u"fading text that is longer than its room"_qs,
                           {.overflow = TextOverflow::fade, .softWrap = false});
    faded->layout(0, 100);
    std::vector<int> alphas;
    // A run carries a single colour, so the fade shows as a falling alpha from run to run.
    for (const DrawGlyphRunOp& run : glyphRuns(*faded))
        alphas.push_back(run.color.alpha());
    ASSERT_GT(alphas.size(), 3u);
    EXPECT_EQ(alphas.front(), 255);
    // Sorted when read backwards means that the alpha never rises from left to right; equal
    // neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "fading towards the edge";
    EXPECT_LT(alphas.back(), 255);
}

TEST(ParagraphPositions, CaretsAndPositionsRoundTripAndBoxesCoverRanges)
{
    auto p = paragraph(u"hello world again"_qs);
    // One pixel more than the first two words need, so the third wraps. The first line covers [0,
    // 12) with its trailing space, the second [12, 17).
    p->layout(0, unwrappedWidth(u"hello world"_qs) + 1);
    ASSERT_EQ(p->lineMetrics().size(), 2u);
    for (int offset : {0, 1, 5, 7, 12, 14}) {
        const Rect caret = p->caretRect(offset);
        // The caret has no width, so its centre lies on the boundary between two characters at
        // mid-height of the line.
        const TextPosition back = p->positionForOffset(caret.center());
        EXPECT_EQ(back.offset, offset) << offset;
    }
    EXPECT_GT(p->caretRect(12).top, 0) << "offset 12 starts the second line";
    // Past the end of a wrapped line: before its trailing space.
    EXPECT_EQ(p->positionForOffset({1000, 1}).offset, 11);
    // A point below all lines falls to the last one, and far to the right there means the end of
    // the text.
    EXPECT_EQ(p->positionForOffset({1000, 1000}).offset, 17);
    // The range crosses the wrap at 12, so it splits into [6, 12) on the first line and [12, 15)
    // on the second.
    const std::vector<TextBox> boxes = p->boxesForRange(6, 15);
    ASSERT_EQ(boxes.size(), 2u) << "one box per line";
    EXPECT_NEAR(boxes[0].rect.left, p->caretRect(6).left, 1e-6);
    // Offset 8 lies inside the second word, whose range leaves out the spaces on both sides.
    EXPECT_EQ(p->wordBoundary(8), (std::pair<int, int>{6, 11}));
}

TEST(ParagraphCache, EqualSpansShareOneParagraph)
{
    // With room for two entries, the third distinct key evicts the oldest. In order the calls are
    // a miss, a hit, a miss for the other style, a miss for the other text that pushes out the
    // first paragraph, and a miss when that one is asked for again: one hit and four misses.
    ParagraphCache cache(2);
    const TextSpan span{.text = u"cached"_qs, .style = inter(14)};
    auto first = cache.obtain(span, {}, {});
    auto second = cache.obtain(TextSpan{.text = u"cached"_qs, .style = inter(14)}, {}, {});
    EXPECT_EQ(first, second);
    EXPECT_NE(cache.obtain(span, {.maxLines = 1}, {}), first) << "another paragraph style";
    (void)cache.obtain(TextSpan{.text = u"other"_qs}, {}, {});
    // The test still holds the evicted paragraph, so a new one cannot reuse its address and the
    // pointer comparison is reliable.
    EXPECT_NE(cache.obtain(span, {}, {}), first) << "the least recently used went first";
    EXPECT_EQ(cache.stats().hits, 1);
    EXPECT_EQ(cache.stats().misses, 4);
}

// Returns the dump of all ops, not just the glyph runs.
QString glyphRunsDump(const Paragraph& p)
{
    Canvas canvas;
    p.paint(canvas, {});
    return canvas.finish()->dump();
}

// The paragraph sits 8 pixels in from the top left and the image is 16 larger each way, which
// leaves a margin on all sides for strokes and shadows that reach past the paragraph's box.
QImage render(const Paragraph& p, double dpr)
{
    Canvas canvas;
    p.paint(canvas, {8, 8});
    return rasterize(*canvas.finish(), {p.width() + 16, p.height() + 16},
                     {.devicePixelRatio = dpr, .background = Color(0xFFFFFFFF)});
}

TEST(TextGoldens, OutlinedDecoratedShadowedTextAndAnIconLigature)
{
    TextStyle outlined = inter(32);
    outlined.fontWeight = 700;
    outlined.foreground = Paint::stroke(Color(0xFF1565C0), 1.5);
    // Clears the black that inter() sets, leaving the stroke paint to colour the outlined text.
    outlined.color.reset();
    TextStyle underlined = inter(20);
    underlined.decoration = underline | lineThrough;
    underlined.decorationStyle = TextDecorationStyle::wavy;
    underlined.decorationColor = Color(0xFFD32F2F);
    Paragraph text(TextSpan{.style = inter(20),
                            .children = {TextSpan{.text = u"Outline "_qs, .style = outlined},
                                         TextSpan{.text = u"wavy"_qs, .style = underlined}}},
                   {});
    text.layout(0, kInfinity);
    // Rendered at a device pixel ratio of 2, which the golden's name records; the two must change
    // together.
    const GoldenResult textResult =
        matchesGolden(render(text, 2), QStringLiteral(TK_GOLDEN_DIR), u"outlined_text@2x"_qs);
    EXPECT_TRUE(textResult.matches) << qPrintable(textResult.message);

    TextStyle icon{.color = Color(0xFF2E7D32),
                   .fontFamily = kMaterialIconsFamily,
                   .fontSize = 48,
                   .height = 1.0};
    // The font shapes the four letters into a single glyph, so one glyph index is expected, as
    // wide as the font size of 48.
    Paragraph ligature(TextSpan{.text = u"home"_qs, .style = icon}, {});
    ligature.layout(0, kInfinity);
    EXPECT_NEAR(ligature.width(), 48, 0.5) << "the ligature is one square glyph";
    EXPECT_EQ(glyphRuns(ligature).front().run.glyphIndexes().size(), 1);
    TextStyle shadowed = inter(28);
    shadowed.fontWeight = 700;
    shadowed.color = Color(0xFFFFFFFF);
    shadowed.shadows = std::vector<TextShadow>{{Color(0xCC000000), {2, 3}, 4}};
    Paragraph shadow(TextSpan{.text = u"Soft shadow"_qs, .style = shadowed}, {});
    shadow.layout(0, kInfinity);
    // The style's blur of 4 is converted on the way to the canvas and appears in the dump as 2.81.
    EXPECT_TRUE(glyphRunsDump(shadow).contains(u"blur=2.81")) << qPrintable(glyphRunsDump(shadow));
    const GoldenResult shadowResult =
        matchesGolden(render(shadow, 2), QStringLiteral(TK_GOLDEN_DIR), u"text_shadow@2x"_qs);
    EXPECT_TRUE(shadowResult.matches) << qPrintable(shadowResult.message);

    const GoldenResult iconResult =
        matchesGolden(render(ligature, 2), QStringLiteral(TK_GOLDEN_DIR), u"icon_ligature@2x"_qs);
    EXPECT_TRUE(iconResult.matches) << qPrintable(iconResult.message);
}

} // namespace
} // namespace tk
