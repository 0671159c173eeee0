// *Text in a motion scene: placed in scene units or laid out as a box of text, and its spoken
// progress by sweep or by word timings, painted as a clip over the spoken layer.

#include "element_test_support.h"

#include "render/motion/component_tree.h"
#include "render/motion/text_component.h"
#include "render/motion/text_layout.h"
#include "render/motion/text_metrics.h"
#include "render/host_hooks.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/widgets/binding.h"

#include <QGlyphRun>
#include <QRawFont>

namespace quorl::testing {
namespace motion_text_test {

// Gives tests the component tree that a markup builds and the operations it paints, so that text
// can be checked by its glyph runs and clips, without comparing pixels that depend on the font.
class MotionTextTest : public ElementsTest {
protected:
    // The reference belongs to the tree that the render box holds, so it should be used only until
    // the next show().
    QuorlComponent& shownTree(const QString& markup, tk::Size size)
    {
        show(markup, size);
        auto* box = dynamic_cast<QuorlComponentRenderBox*>(
            tester.renderBox(tk::Finder::byType<QuorlComponentTreeView>()));
        EXPECT_TRUE(box && box->tree());
        return *box->tree();
    }
    std::vector<tk::DisplayOp> paintOf(QuorlComponent& tree, tk::Size size)
    {
        // The tree is laid out at exactly the given size before it is painted, so the operations
        // belong to that size whatever layout came before.
        layoutQuorlComponent(tree, tk::BoxConstraints::tight(size));
        tk::Canvas canvas;
        paintQuorlComponent(canvas, tree, {}, size);
        // Returned by value: the operations are copied before the finished display list, a
        // temporary here, goes away.
        return canvas.finish()->ops();
    }
};

Value wordMap(double start, double end)
{
    Value map = Value::map();
    // toMap() gives access to the map's own storage, so what is inserted through it is in the
    // value returned.
    map.toMap()->insert(Value(u"start"_qs), Value(start));
    map.toMap()->insert(Value(u"end"_qs), Value(end));
    return map;
}

// Builds the list form of word timings, one [start, end] pair for each word; wordMap() builds a
// single entry of the other form.
Value timings(std::initializer_list<std::pair<double, double>> words)
{
    ValueList list;
    for (const auto& [start, end] : words)
        list.push_back(Value::list({Value(start), Value(end)}));
    return Value::list(std::move(list));
}

TEST_F(MotionTextTest, SpokenCharactersFollowTheSweepOrTheWordTimings)
{
    // A case gives either a sweep or a time with timings. chars is the number of characters
    // spoken, with a fraction for the one in progress; nullopt means there is no spoken progress
    // at all, which is not the same as 0.
    struct SpokenCase {
        const char* name;
        QString text;
        std::optional<double> now;
        Value words;
        std::optional<double> sweep;
        std::optional<double> chars;
    };
    const Value hiThere = timings({{0, 0.5}, {0.5, 1.0}});
    // Positions count the spaces: the second word of "Hi there" starts at 3 and has 5 letters, so
    // half of it is 3 + 2.5 = 5.5. In "one two three" at 0.9 the second word is (0.9 - 0.5) / 0.5
    // = 0.8 done, giving 4 + 0.8 x 3. Between two words the count stays at the finished word's
    // end, before the space. Once the last timing ends, the whole text counts, even words that
    // have no timing.
    const SpokenCase cases[] = {
        {"sweep above 1", u"Hello"_qs, {}, {}, 1.3, 5},
        {"sweep below 0", u"Hello"_qs, {}, {}, -1, 0},
        {"half of the first word", u"Hi there"_qs, 0.25, hiThere, {}, 1.0},
        {"half of the second word", u"Hi there"_qs, 0.75, hiThere, {}, 5.5},
        {"at the last end, the whole text", u"Hi there"_qs, 1.0, hiThere, {}, 8},
        {"between words: the end of the finished one", u"Hi there"_qs, 0.55,
         timings({{0, 0.5}, {0.6, 1.0}}), {}, 2},
        {"more tokens than timings", u"one two three"_qs, 0.9, timings({{0, 0.5}, {0.5, 1.0}}), {},
         4 + 0.8 * 3},
        {"past the last timing with more tokens", u"one two three"_qs, 1.0,
         timings({{0, 0.5}, {0.5, 1.0}}), {}, 13},
        {"timings as maps", u"Hi there"_qs, 0.25,
         Value::list({wordMap(0, 0.5)}), {}, 1.0},
        {"no time", u"Hi"_qs, {}, hiThere, {}, std::nullopt},
        {"no valid timing", u"Hi"_qs, 0.5, Value::list({Value(u"x"_qs)}), {}, std::nullopt},
    };
    for (const SpokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> chars =
            QuorlTextLayout::spokenChars(c.text, c.now, c.words, c.sweep);
        // Compared first, and fatally, so that below a value on one side means there is one on the
        // other.
        ASSERT_EQ(chars.has_value(), c.chars.has_value());
        if (chars) {
            EXPECT_NEAR(*chars, *c.chars, 1e-9);
        }
    }
}

TEST_F(MotionTextTest, ATextInSceneUnitsScalesWithTheBoxAndSitsOnItsAnchor)
{
    QuorlComponent& tree =
        shownTree(u"*Stack\n  *Text 'Title' size:0.1 x:0.5 y:0.2 align:'center' color:#ff0000"_qs,
                  {400, 400});
    // The text is the stack's only child; the cast makes sure that the element built is a text
    // before its bounds are asked for.
    auto* text = dynamic_cast<QuorlText*>(tree.children().at(0).get());
    ASSERT_TRUE(text);
    const auto ops = paintOf(tree, {400, 400});
    // In a 400 px box, size 0.1 is a 40 px font, x 0.5 is 200 and y 0.2 is 80. With align 'center'
    // the x names the middle of the text and not its left edge, while y is its top.
    const std::optional<tk::Rect> bounds = text->paintedBounds({0, 0}, {400, 400});
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->center().dx, 200, 0.5) << "centred on x 0.5";
    EXPECT_DOUBLE_EQ(bounds->top, 80) << "its top on y 0.2";
    EXPECT_GT(bounds->height(), 40) << "a 40 px font's line";
    EXPECT_LT(bounds->height(), 60);
    // A flag is needed because the checks in the loop would pass unnoticed if no glyphs had been
    // painted.
    bool drawn = false;
    for (const tk::DisplayOp& op : ops)
        if (const auto* glyphs = std::get_if<tk::DrawGlyphRunOp>(&op)) {
            drawn = true;
            EXPECT_DOUBLE_EQ(glyphs->run.rawFont().pixelSize(), 40);
            EXPECT_EQ(glyphs->color, tk::Color(0xFFFF0000));
        }
    EXPECT_TRUE(drawn);
}

TEST_F(MotionTextTest, ABoxOfTextWrapsAtItsWidthAndTakesItsTextsSize)
{
    QuorlComponent& tree = shownTree(
        u"*Text 'a line of words long enough to wrap twice or more in three hundred pixels'"_qs,
        {400, 400});
    // A second layout under loose limits: up to 300 px wide and of any height. The tree was shown
    // at 400 x 400, so the width found here comes from wrapping and not from the page.
    const tk::Size laid =
        layoutQuorlComponent(tree, tk::BoxConstraints{0, 300, 0, tk::kInfinity});
    EXPECT_LE(laid.width, 300);
    // The lower limit catches a text that breaks after a word or so instead of filling its lines.
    EXPECT_GT(laid.width, 200);
    EXPECT_GT(laid.height, 30) << "more than one line";
    EXPECT_FALSE(tree.paintedBounds({}, laid)) << "a box of text reports no bounds of its own";
}

TEST_F(MotionTextTest, TheSpokenPartIsClippedToItsCharactersAndPartOfTheNext)
{
    // Size 0.2 in a box of 400 x 200 gives a 40 px font: it is measured against the 200, not the
    // width. The paragraph built below for comparison uses that same size.
    QuorlComponent& tree =
        shownTree(u"*Text 'Hello' size:0.2 sweep:0.5 spokenColor:#00ff00"_qs, {400, 200});
    const auto ops = paintOf(tree, {400, 200});
    std::optional<QPainterPath> clip;
    std::vector<tk::Color> colours;
    // Keeps the last clip path and the colours in painting order. Order matters: the spoken layer
    // has to come after the fill, or the fill would cover it.
    for (const tk::DisplayOp& op : ops) {
        if (const auto* c = std::get_if<tk::ClipPathOp>(&op))
            clip = c->path;
        if (const auto* glyphs = std::get_if<tk::DrawGlyphRunOp>(&op))
            colours.push_back(glyphs->color);
    }
    ASSERT_TRUE(clip) << "2.5 of 5 characters spoken";
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.front(), tk::Color(0xFF000000)) << "the fill first";
    EXPECT_EQ(colours.back(), tk::Color(0xFF00FF00)) << "then the spoken layer";

    // The clip ends half way through the third letter.
    tk::Paragraph hello(tk::TextSpan{.text = u"Hello"_qs, .style = tk::TextStyle{.fontSize = 40}},
                        tk::ParagraphStyle{});
    hello.layout(0, tk::kInfinity);
    // The range is half open, so 2 to 3 is the third letter alone. Half of "Hello" is 2.5
    // characters: two whole letters and half the width of this one.
    const tk::Rect third = hello.boxesForRange(2, 3).front().rect;
    EXPECT_NEAR(clip->boundingRect().right(), third.left + third.width() / 2, 0.01);
    EXPECT_NEAR(clip->boundingRect().left(), 0, 0.01);
}

// ---- Text metrics

Value styleMap(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

// Gives a null value for anything that isn't a map, so lookups can be nested without checking each
// step; a wrong answer then shows up as a failed comparison.
Value field(const Value& map, const QString& key)
{
    return map.isMap() ? map.toMap()->value(Value(key)) : Value();
}

TEST_F(MotionTextTest, TextMetricsAnswerInTheScenesUnits)
{
    const QString words = u"Words enough to wrap over more than one line at this width"_qs;
    show(u"Text 'no scene here'"_qs, {960, 540});
    tk::RenderObject& page = tester.binding().renderView();
    // No size, zero and a string are all refused with the same message, and no results are
    // measured with a default size instead.
    for (const Value& size : {Value(), Value(0), Value(u"big"_qs)})
        EXPECT_EQ(field(measureQuorlTexts(page, std::nullopt, styleMap({{u"fontSize"_qs, size}}),
                                          {u"x"_qs}),
                        u"error"_qs),
                  Value(kFontSizeRequired.toString()));
    // With no scene on the page the answer is in pixels. Results come in the order of the texts,
    // so the first belongs to the long one even with an empty text beside it.
    const Value inPixels =
        measureQuorlTexts(page, 480, styleMap({{u"fontSize"_qs, Value(31)}}), {words, u""_qs});
    EXPECT_EQ(field(inPixels, u"units"_qs), Value(u"px"_qs));
    ASSERT_TRUE(field(inPixels, u"results"_qs).isList());
    const Value pxWords = field(inPixels, u"results"_qs).toList()->at(0);
    EXPECT_EQ(field(pxWords, u"text"_qs), Value(words));
    EXPECT_GT(field(pxWords, u"lines"_qs).toInt(), 1) << "wraps at 480 px";
    EXPECT_LE(field(pxWords, u"width"_qs).toNumber(), 480);
    EXPECT_GT(field(pxWords, u"lineHeight"_qs).toNumber(), 31);

    // A scene of 1920 x 1080 on a page of 960 x 540 is shown at half size, which makes one pixel
    // two scene units.
    show(u"*Scene viewBox:[1920, 1080] size:[1920, 1080] autoplay:false\n  *Rect"_qs, {960, 540});
    tk::RenderObject& scene = tester.binding().renderView();
    // The stroke is there to show that it doesn't count: width and line breaks must still match
    // the measurement above, which was made without one.
    const Value shadowed = styleMap({{u"fontSize"_qs, Value(62)},
                                     {u"strokeWidth"_qs, Value(4)},
                                     {u"strokeColor"_qs, Value(u"#000000"_qs)}});
    const Value inScene = measureQuorlTexts(scene, 960, shadowed, {words});
    EXPECT_EQ(field(inScene, u"units"_qs), Value(u"scene"_qs));
    const Value sceneWords = field(inScene, u"results"_qs).toList()->at(0);
    // 62 scene units are 31 px in a frame shown at half size; 960 units wrap at 480 px.
    EXPECT_EQ(field(sceneWords, u"lines"_qs), field(pxWords, u"lines"_qs));
    // Line height and width are turned back into scene units after measuring, hence the factor of
    // 2, while the number of lines is the same in either unit.
    EXPECT_NEAR(field(sceneWords, u"lineHeight"_qs).toNumber(),
                field(pxWords, u"lineHeight"_qs).toNumber() * 2, 1e-6);
    EXPECT_NEAR(field(sceneWords, u"width"_qs).toNumber(),
                field(pxWords, u"width"_qs).toNumber() * 2, 1e-6);
    EXPECT_TRUE(field(inScene, u"fontFamily"_qs).isNull()) << "no family named, none answered";

    // A family that isn't available is no error: its name is answered as given, with fontLoaded
    // false, and the text is still measured. With no width limit there is no edge to come near, so
    // nearEdge is false.
    const Value family = measureQuorlTexts(
        scene, std::nullopt,
        styleMap({{u"fontSize"_qs, Value(40)}, {u"fontFamily"_qs, Value(u"No Such Face"_qs)}}),
        {u"x"_qs});
    EXPECT_EQ(field(family, u"fontFamily"_qs), Value(u"No Such Face"_qs));
    EXPECT_EQ(field(family, u"fontLoaded"_qs), Value(false));
    EXPECT_EQ(field(family, u"results"_qs).toList()->at(0).toMap()->value(Value(u"nearEdge"_qs)),
              Value(false));
}

TEST_F(MotionTextTest, ATextWithoutItsTextIsAnErrorOfTheElement)
{
    QStringList reported;
    QuorlRegister::hooks().onRenderError = [&reported](const QuorlErrorInfo& info) {
        reported << info.message.toString();
    };
    show(u"*Text size:0.1"_qs, {100, 100});
    tester.pump();
    // Still a single report after a further frame was pumped, so the same error isn't announced
    // again with each frame.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().contains(u"*Text needs its text"_qs)) << reported.front().toStdString();
    (void)tester.takeIssues();
}

} // namespace motion_text_test
} // namespace quorl::testing
