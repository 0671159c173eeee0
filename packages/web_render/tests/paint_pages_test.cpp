/*
 * Checks how paint elements turn into HTML boxes and inline SVG, and how the page script redraws
 * them. Pure geometry functions are tested on numbers first. The fixture then compiles markup to a
 * render plan, whose node tree is compared as dumped text, while its script and CSS are searched
 * for single lines. Coordinates are fractions of the box, from 0 to 1, until a `viewBox` scales
 * them. The last test writes the geometry texts to a table that the script's own functions are
 * held against.
 */
#include "web_render/compile.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "testing/support/golden_file.h"
#include "web_render/builders/paint/svg_paint_props.h"
#include "web_render/builders/paint/svg_shapes.h"
#include "web_render/element_read.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace quorl::testing {
namespace {

// Paint trees through the page compiler: positioned boxes, inline SVG shapes and what the page
// script draws of them.
class PaintPagesTest : public WebTest {
protected:
    // Each call puts a new compiler in `m_compiler`, because tests read its `page()` after
    // compiling. References taken from an earlier call's page end with that compiler.
    RenderPlan compilePaint(const QString& markup)
    {
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(QuorlWebAmbientInputs()).value();
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        // A failed compile is recorded here and the test goes on with an empty plan, so callers
        // look at `root` before they use it.
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    // The tree of the paint element, compiled inside a column; empty when it draws nothing.
    QString paintTree(const QString& markup)
    {
        // Every line moves two spaces to the right, which makes the paint element a child of the
        // column and keeps its own nesting. Only the first child is dumped, so the markup should
        // have one element at the top.
        QString inside = u"Column\n"_qs;
        for (const QString& line : markup.split(u'\n'))
            inside += u"  "_qs + line + u'\n';
        m_plan = compilePaint(inside);
        if (!m_plan.root || m_plan.root->children.empty())
            return QString();
        // The column stretches a child that fills its width; that is the column's doing.
        return dumpWebTree(*m_plan.root->children.front())
            .replace(u"; align-self: stretch"_qs, QString());
    }

    std::unique_ptr<WebCompiler> m_compiler;
    RenderPlan m_plan;
};

TEST(SvgGeometryTest, ArcPathTexts)
{
    // Angles are in degrees, with 0 at the right and -90 at the top; positive sweeps run clockwise
    // because y grows downwards.
    struct ArcCase {
        double sweep;
        double start;
        bool filled;
        bool useCenter;
        const char16_t* path;
    };
    // A sweep of 90 from the top of a circle with centre 0.5 and radius 0.5 ends at its right
    // edge, `1 0.5`. For 200 from 0 the end is 0.5 + 0.5·cos 200° = 0.0302 and 0.5 + 0.5·sin 200°
    // = 0.329. A full ring needs two arcs since SVG draws nothing for an arc that ends where it
    // starts. No sweep, or one that is not a number, gives an empty path.
    const ArcCase cases[] = {
        {90, -90, true, false, u"M 0.5 0 A 0.5 0.5 0 0 1 1 0.5 Z"},
        {90, -90, false, false, u"M 0.5 0 A 0.5 0.5 0 0 1 1 0.5"},
        {90, -90, true, true, u"M 0.5 0.5 L 0.5 0 A 0.5 0.5 0 0 1 1 0.5 Z"},
        // Past half a turn the large arc is taken; a negative sweep turns the other way.
        {-270, -90, false, false, u"M 0.5 0 A 0.5 0.5 0 1 0 1 0.5"},
        {200, 0, false, false, u"M 1 0.5 A 0.5 0.5 0 1 1 0.0302 0.329"},
        // A whole ring is two half turns.
        {360, -90, false, false, u"M 0.5 0 A 0.5 0.5 0 1 1 0.5 1 A 0.5 0.5 0 1 1 0.5 0"},
        {0, -90, true, false, u""},
        {std::numeric_limits<double>::quiet_NaN(), -90, true, false, u""},
    };
    for (const ArcCase& arc : cases) {
        EXPECT_EQ(svgArcPath(0.5, 0.5, 0.5, arc.sweep, arc.start, arc.filled, arc.useCenter),
                  QString::fromUtf16(arc.path))
            << arc.sweep << " from " << arc.start;
    }
    // A radius of 0 leaves nothing to draw, whatever the sweep.
    EXPECT_EQ(svgArcPath(0.5, 0.5, 0, 90, -90, true, false), QString());
}

TEST(SvgGeometryTest, PointLists)
{
    const auto text = [](const std::vector<SvgPoint>& points) {
        return svgPointsAttr(points, SvgCoordSpace{});
    };
    // The x values spread evenly from 0 to 1, and y is turned over so that the largest number is
    // at the top. With a range of 1 to 3, the 1 lands at y 1, the 3 at 0 and the 2 at 0.5.
    EXPECT_EQ(text(seriesPoints({1, 3, 2})), u"0,1 0.5,0 1,0.5"_qs);
    // Equal numbers have no range to divide by; the line then lies at the bottom.
    EXPECT_EQ(text(seriesPoints({5, 5})), u"0,1 1,1"_qs);
    // One number makes no line, so no points come back.
    EXPECT_TRUE(seriesPoints({4}).empty());
    // Flat numbers pair up and drop an odd last one; texts and short pairs are skipped.
    const Value flat =
        Value::list({Value(0), Value(0), Value(1), Value(u"x"_qs), Value(1), Value(2)});
    // The text is dropped before the pairing, which leaves 0, 0, 1, 1, 2: two pairs and an odd 2.
    EXPECT_EQ(text(pointListOfParam(flat)), u"0,0 1,1"_qs);
    const Value pairs = Value::list({Value::list({Value(0), Value(1)}), Value::list({Value(3)}),
                                     Value(u"x"_qs), Value::list({Value(2.5), Value(0.25)})});
    // Scaling multiplies x by 2 and y by 4, so the pair 2.5, 0.25 becomes `5,1`.
    EXPECT_EQ(svgPointsAttr(pointListOfParam(pairs), SvgCoordSpace{2, 4}), u"0,4 5,1"_qs);
    EXPECT_TRUE(pointListOfParam(Value(3)).empty());
}

// A shape that lacks what it needs to be seen, such as a line without a colour or a series of one
// number, must leave no node at all.
TEST_F(PaintPagesTest, ShapesBecomeInlineSvg)
{
    struct ShapeCase {
        const char16_t* markup;
        const char16_t* tree;
    };
    // An arc's `value` is a share of the full turn from the top, so 0.25 sweeps 90 degrees. A
    // `strokeWidth` turns the filled arc into an open stroked one, and a value of 1 becomes a
    // plain circle. In the area case the series 1, 2 scaled to 10 by 5 runs from `0 5` to `10 0`,
    // and the path closes along the bottom edge. Its fill is the stroke's colour at 0.18:
    // `#102030` is 16, 32, 48.
    const ShapeCase cases[] = {
        {u"*Circle color:#f00",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; "
         u"box-sizing: border-box}\n"
         u"  svg! [viewBox=0 0 1 1; preserveAspectRatio=none; data-quorl-aspect=1 1] {position: "
         u"absolute; inset: 0; width: 100%; height: 100%; overflow: visible}\n"
         u"    ellipse [cx=0.5; cy=0.5; fill=#f00] {rx: calc(var(--rkx, 1) * 0.5px); ry: "
         u"calc(var(--rky, 1) * 0.5px)}\n"},
        {u"*Line", u""},
        {u"*Line color:#000000",
         u"  line [x1=0; y1=0; x2=1; y2=1; fill=none; stroke=#000000; stroke-width=1; "
         u"vector-effect=non-scaling-stroke]\n"},
        {u"*Arc value:0.25 color:#00f", u"  path [d=M 0.5 0 A 0.5 0.5 0 0 1 1 0.5 Z; fill=#00f]\n"},
        {u"*Arc value:0.25 color:#00f strokeWidth:4 cap:round",
         u"  path [d=M 0.5 0 A 0.5 0.5 0 0 1 1 0.5; fill=none; stroke=#00f; stroke-width=4; "
         u"vector-effect=non-scaling-stroke; stroke-linecap=round]\n"},
        {u"*Arc value:0.25 color:#00f useCenter:true",
         u"  path [d=M 0.5 0.5 L 0.5 0 A 0.5 0.5 0 0 1 1 0.5 Z; fill=#00f]\n"},
        {u"*Arc value:1 color:#00f", u"  circle [cx=0.5; cy=0.5; r=0.5; fill=#00f]\n"},
        {u"*Arc value:0 color:#00f", u""},
        {u"*Arc value:0.5 r:0 color:#00f", u""},
        {u"*Arc sweep:-270 color:#00f strokeWidth:2",
         u"  path [d=M 0.5 0 A 0.5 0.5 0 1 0 1 0.5; fill=none; stroke=#00f; stroke-width=2; "
         u"vector-effect=non-scaling-stroke]\n"},
        {u"*Points values:[1, 3, 2] color:#123456",
         u"  polyline [points=0,1 0.5,0 1,0.5; fill=none; stroke=#123456; stroke-width=1; "
         u"vector-effect=non-scaling-stroke]\n"},
        {u"*Points values:[4]", u""},
        {u"*Points points:[0, 0, 1, 1, 2] viewBox:[200, 100]",
         u"  polyline [points=0,0 200,100; fill=none]\n"},
        {u"*Points values:[1, 2] mode:area color:#102030 viewBox:[10, 5]",
         u"  path [d=M 0 5 L 10 0 L 10 5 L 0 5 Z; fill=rgba(16,32,48,0.18); stroke=none]\n"
         u"  polyline [points=0,5 10,0; fill=none; stroke=#102030; stroke-width=1; "
         u"vector-effect=non-scaling-stroke]\n"},
        {u"*Polygon points:[[0, 0], [1, 0], [1, 1]] closed:false color:#0a0",
         u"  polyline [points=0,0 1,0 1,1; fill=#0a0]\n"},
        {u"*Polygon points:[[0, 0]] color:#0a0", u""},
        {u"*Path d:'M0 0L1 1' fillRule:evenOdd",
         u"  path [d=M0 0L1 1; fill-rule=evenodd; fill=none]\n"},
    };
    for (const ShapeCase& shape : cases) {
        const QString tree = paintTree(QString::fromUtf16(shape.markup));
        const QString expected = QString::fromUtf16(shape.tree);
        SCOPED_TRACE(QString::fromUtf16(shape.markup).toStdString());
        // An expected text has one of three forms: empty for no output, a whole tree starting with
        // `div`, or just the shape's lines. For the last form the first two lines of the dump are
        // cut off and the expected lines get two more spaces, to match their real depth.
        if (expected.isEmpty())
            EXPECT_EQ(tree, QString());
        else if (expected.startsWith(u"div"))
            EXPECT_EQ(tree, expected);
        else // The shapes alone, below the root box and the surface.
            EXPECT_EQ(tree.section(u'\n', 2),
                      QString(expected).replace(QRegularExpression(u"(^|\n)  "_qs), u"\\1    "_qs));
    }
}

// A lone paint element becomes a box that fills its parent, and children are placed in it by
// percentages. Inside a stack, a wrapper and its only rectangle share one `div` instead of nesting
// two.
TEST_F(PaintPagesTest, BoxesStackMoveAndClip)
{
    struct BoxCase {
        const char16_t* markup;
        const char16_t* tree;
    };
    // A pivot is divided by the `viewBox`, so 25, 50 in 100 by 50 gives `25% 100%`. A `z` of 1.5
    // is rounded to 2, a child's `z` moves up to its wrapper, and the stack is isolated so that a
    // negative one stays within it. Padding needs an inner relative box because absolute children
    // ignore their parent's padding. In the padding case `all` wins over `top`. A gradient angle
    // gains 90 degrees, as CSS counts from the upward direction.
    const BoxCase cases[] = {
        {u"*Stack", u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; "
                    u"box-sizing: border-box}\n"},
        {u"*State", u""},
        {u"*Opacity", u""},
        {u"*Stack\n  *Opacity value:0.5\n    *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; opacity: 0.5}\n"},
        {u"*Opacity value:0.5\n  *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box; opacity: "
         u"0.5}\n  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; "
         u"box-sizing: border-box}\n"},
        {u"*Stack\n  *Transform\n    *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box}\n"},
        {u"*Stack viewBox:[100, 50]\n  *Transform rotate:45 pivot:[50, 25]\n    *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; transform: rotate(45deg); transform-origin: 50% 50%}\n"},
        {u"*Stack viewBox:[100, 50]\n  *Transform rotate:-30 pivot:[25, 50] scale:2\n    *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; transform: rotate(-30deg) scale(2); transform-origin: 25% 100%}\n"},
        {u"*Stack\n  *Transform translateX:0.25 scale:1\n    *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; transform: translate(25%, 0%); transform-origin: 50% 50%}\n"},
        {u"*Stack\n  *Rect z:1.5\n  *Opacity\n    *Rect z:-1",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box; "
         u"isolation: isolate}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; z-index: 2}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; z-index: -1; opacity: 1}\n"},
        {u"*Stack\n  *Clip shape:rrect radius:0\n    *Rect\n  *Clip shape:circle\n    *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; overflow: hidden}\n"
         u"  div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; box-sizing: "
         u"border-box; overflow: hidden; border-radius: 50%}\n"},
        {u"*Padding horizontal:8\n  *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box; padding: "
         u"0px 8px}\n  div {position: relative; width: 100%; height: 100%}\n"
         u"    div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; "
         u"box-sizing: border-box}\n"},
        {u"*Padding all:4 top:10\n  *Rect",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box; padding: "
         u"4px}\n  div {position: relative; width: 100%; height: 100%}\n"
         u"    div {position: absolute; left: 0%; top: 0%; width: 100%; height: 100%; "
         u"box-sizing: border-box}\n"},
        {u"*Gradient from:#ff0000", u"div fillsWidth fillsHeight {position: relative; width: 100%; "
                                    u"height: 100%; box-sizing: border-box}\n"},
        {u"*Gradient from:#ff0000 to:#0000ff angle:90 radius:4",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; box-sizing: "
         u"border-box; "
         u"background: linear-gradient(180deg, #ff0000, #0000ff); border-radius: 4px}\n"},
        {u"*Rect x:0.1 y:0.2 w:0.5 h:0.25 fill:#abcdef radius:3 strokeWidth:2 stroke:#000",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; "
         u"box-sizing: border-box}\n"
         u"  div {position: absolute; left: 10%; top: 20%; width: 50%; height: 25%; box-sizing: "
         u"border-box; background: #abcdef; border-radius: 3px; outline: 2px solid #000; "
         u"outline-offset: -2px}\n"},
        {u"*Text 'Hi' color:#fff fontSize:12",
         u"div fillsWidth fillsHeight {position: relative; width: 100%; height: 100%; "
         u"box-sizing: border-box}\n"
         u"  div {position: absolute; inset: 0; color: #fff; font-size: 12px} text=\"Hi\"\n"},
    };
    // The whole dump is compared, so an added style or a changed order of styles fails here too.
    for (const BoxCase& box : cases) {
        SCOPED_TRACE(QString::fromUtf16(box.markup).toStdString());
        EXPECT_EQ(paintTree(QString::fromUtf16(box.markup)), QString::fromUtf16(box.tree));
    }
}

// The template is copied once for each index from 0, with `index` filled in for each copy.
TEST_F(PaintPagesTest, RepeatsCopyTheTemplateWithinThePageBudget)
{
    const QString tree =
        paintTree(u"*Repeat count:3\n  @Macros\n    *Rect x:{index / 4} z:{index}"_qs);
    // Each copy writes `left` once, so the count of that text is the count of copies. The last
    // index is 2, which gives 2 / 4 = 50% and a `z-index` of 2.
    EXPECT_EQ(tree.count(u"left: "), 3) << tree.toStdString();
    EXPECT_TRUE(tree.contains(u"left: 50%"));
    EXPECT_TRUE(tree.contains(u"z-index: 2"));
    // A count of zero, a negative count and a repeat without a template all draw nothing.
    for (const char16_t* empty : {u"*Repeat count:0\n  @Macros\n    *Rect",
                                  u"*Repeat count:-2\n  @Macros\n    *Rect", u"*Repeat count:3"})
        EXPECT_EQ(paintTree(QString::fromUtf16(empty)), QString())
            << QString::fromUtf16(empty).toStdString();

    // A typo of a count is refused with one warning instead of freezing the compile.
    const RenderPlan huge = compilePaint(u"*Repeat count:1000000000\n  @Macros\n    *Rect"_qs);
    // The size is asserted before `front()` is read, since an empty list has no first element.
    ASSERT_EQ(huge.warnings.size(), 1u);
    EXPECT_EQ(huge.warnings.front().code, u"web_result_limit"_qs);
    // The refused repeat adds no copies at all, not a shortened run of them.
    EXPECT_TRUE(huge.root->children.empty());
}

TEST_F(PaintPagesTest, VariablesDriveGeometryArcsDashesAndNumbers)
{
    // The script keys carry each variable's place in the declarations, from 0: `w_0`, `p_1`, `d_2`
    // and `n_4`. The button assigns `w`, `p`, `d` and `count`, which makes them change in the
    // browser; `n` follows `count` through the animated number.
    const RenderPlan plan = compilePaint(
        u"@w:0.5\n@p:0.5\n@d:0.25\n@count:3\n@n:0\n"
        u"*Stack\n  *Rect w:$w\n  *Arc value:$p color:#00f strokeWidth:3\n"
        u"  *Line color:#000 draw:$d\n  *Path d:'M0 0L1 1' color:#000 draw:0.5\n"
        u"  *Points values:$p mode:area color:#f00\n"
        u"  *Animated value:$n of:{count * 2}\n    *Text '{n}'\n"
        u"  ElevatedButton onPressed:{w = 1; p = 1; d = 1; count = 5}\n    Text 'go'"_qs);
    const WebPageState& page = m_compiler->page();
    ASSERT_TRUE(plan.root);
    ASSERT_FALSE(plan.root->children.empty());
    const WebNode& rect = *plan.root->children.front();
    // The width follows its variable through a custom property the script publishes.
    EXPECT_EQ(rect.styles.value(u"width"), u"calc(var(--v-w_0, 0.5) * 100%)"_qs);
    EXPECT_TRUE(plan.js.contains(u"_pubVar('v-w_0');"_qs)) << plan.js.toStdString();

    // The arc is drawn in the markup for the first value: 0.5 is half a turn, from the top `0.5 0`
    // to the bottom `0.5 1`. The script call checked next repeats the geometry with the live
    // value, so both must use the same centre, radius and start angle.
    ASSERT_EQ(page.reactiveArcs.size(), 1u);
    EXPECT_EQ(page.reactiveArcs.front().node->attributes.value(u"d"),
              u"M 0.5 0 A 0.5 0.5 0 0 1 0.5 1"_qs);
    EXPECT_TRUE(
        plan.js.contains(u"R$svg.arc(state.p_1, null, -90, 0.5, 0.5, 0.5, false, false)"_qs))
        << plan.js.toStdString();
    // The line and the path give one record each. The line's fraction is read from the state, the
    // path's is the constant 0.5.
    ASSERT_EQ(page.dashRecords.size(), 2u);
    EXPECT_TRUE(plan.js.contains(u"R$svg.dash(document.getElementById('r"_qs));
    EXPECT_TRUE(plan.js.contains(u"), state.d_2);"_qs)) << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"), 0.5);"_qs)) << "a static fraction is drawn once";
    EXPECT_TRUE(plan.js.contains(u"R$svg.area(state.p_1, 1, 1)"_qs));
    EXPECT_TRUE(plan.js.contains(u"window.R$svg = "_qs));

    EXPECT_EQ(page.animatedNumbers.size(), 1u);
    // After the compile `n` holds its target, 3 * 2 = 6, instead of the declared 0, so the first
    // render already shows the final number.
    EXPECT_EQ(ElementRead::varAt(*m_root, u"n"_qs)->value(), Value(6));
    EXPECT_TRUE(plan.js.contains(u"window.__quorlTween('n_4', R$op."_qs) ||
                plan.js.contains(u"window.__quorlTween('n_4', "_qs))
        << plan.js.toStdString();
    // The markup names no duration, so 400 is the default. Each frame writes the value back to the
    // state, from where the text follows it.
    EXPECT_TRUE(plan.js.contains(u"{dur: 400, onFrame: function (_x) { state.n_4 = _x; }});"_qs));
    EXPECT_TRUE(plan.js.contains(u"window.__quorlTween = function"_qs));
}

// Texts meant to break out of a declaration, an attribute or the page reach neither CSS nor
// markup from any paint parameter that takes text.
TEST_F(PaintPagesTest, HostilePaintValuesStayInside)
{
    // All three texts hold the marker `QUORLX`, so one search finds any of them in the output.
    // They try the end of a declaration, of an attribute and of the style element.
    const char16_t* const hostile[] = {u"red;}body{outline:QUORLX", u"\"><i>QUORLX</i>",
                                       u"</style><b>QUORLX"};
    // `arg` fills every `%1` of a row with the same text, so each parameter listed is tried in a
    // single compile.
    const char16_t* const shapes[] = {u"*Rect fill:'%1' stroke:'%1' strokeWidth:2",
                                      u"*Colored color:'%1'",
                                      u"*Gradient from:'%1' to:'%1'",
                                      u"*Text 'a' color:'%1' fontSize:'%1'",
                                      u"*Circle color:'%1'",
                                      u"*Points values:[1, 2] mode:area color:'%1'",
                                      u"*Path d:'%1' color:'%1'",
                                      u"*Line stroke:'%1' cap:'%1' join:'%1'"};
    for (const char16_t* shape : shapes) {
        for (const char16_t* text : hostile) {
            // The markup puts the value in single quotes, so a single quote inside it would end it
            // early and is swapped for a double one.
            const QString markup =
                QString::fromUtf16(shape).arg(QString::fromUtf16(text).replace(u'\'', u'"'));
            SCOPED_TRACE(markup.toStdString());
            const RenderPlan plan = compilePaint(markup);
            // In the CSS the marker may appear nowhere. The HTML may hold it as quoted attribute
            // text, so the checks there look for a quote that was closed and for the marker within
            // a `style` attribute.
            EXPECT_FALSE(plan.css.contains(u"QUORLX")) << plan.css.toStdString();
            // Inside a quoted attribute "<" is plain text; a quote would end it.
            EXPECT_FALSE(plan.html.contains(u"\"><i>QUORLX")) << plan.html.toStdString();
            EXPECT_FALSE(plan.html.contains(QRegularExpression(u"style=\"[^\"]*QUORLX"_qs)))
                << plan.html.toStdString();
        }
    }
}

// The C++ texts of arcs, point series and area paths over a grid of inputs, for the script's
// twin to agree with (tests/js/svg_runtime.test.cjs).
TEST(SvgGeometryTest, ReferenceTableForTheScriptTwin)
{
    // Columns are separated by tabs and the numbers within one by spaces, so a path, which has
    // spaces itself, stays in one column.
    QString table = u"# kind\tinputs\ttext\n"_qs;
    // The sweeps sit on both sides of the points where the path changes form: around zero, at 179
    // and 181 for the large arc, and at 359.999, 720 and -400 around and past a full turn.
    for (const double sweep :
         {-400.0, -270.0, -90.0, -0.5, 0.0, 1.0, 45.0, 179.0, 181.0, 300.0, 359.999, 720.0}) {
        for (const double start : {-90.0, 0.0, 33.0}) {
            // The two low bits are the two options: 1 is filled, 2 uses the centre and 3 does
            // both. With 12 sweeps and 3 starts that makes 144 arc rows.
            for (const int flags : {0, 1, 2, 3}) {
                const bool filled = flags & 1;
                const bool useCenter = flags & 2;
                table += u"arc\t"_qs + svgNum(sweep) + u' ' + svgNum(start) + u' ' +
                         (filled ? u"1"_qs : u"0"_qs) + u' ' + (useCenter ? u"1"_qs : u"0"_qs) +
                         u'\t' + svgArcPath(30, 20, 12.5, sweep, start, filled, useCenter) + u'\n';
            }
        }
    }
    // The rows cover a flat series, uneven fractions, negative numbers with a repeated value, and
    // a small step on top of a large number.
    const std::vector<std::vector<double>> series = {
        {1, 3, 2}, {5, 5}, {0.1, 0.2, 0.15, 0.4}, {-3, 7, 2, 2, 9, -1}, {1e6, 1e6 + 1}};
    for (const std::vector<double>& values : series) {
        QStringList texts;
        for (const double value : values)
            texts.append(svgNum(value));
        const std::vector<SvgPoint> points = seriesPoints(values);
        // Each series is written twice, as the line and as the area under it, from the same points
        // and in the same 200 by 100 space.
        table += u"poly\t"_qs + texts.join(u' ') + u'\t' +
                 svgPointsAttr(points, SvgCoordSpace{200, 100}) + u'\n';
        table += u"area\t"_qs + texts.join(u' ') + u'\t' +
                 svgAreaPath(points, SvgCoordSpace{200, 100}) + u'\n';
    }
    // The text is compared as a whole, so changing an input, the loop order or the number format
    // means the stored table has to change with it, and the script's functions have to agree with
    // the new rows.
    expectGoldenText(QStringLiteral(WEB_RENDER_TEST_DATA "/svg_reference.tsv"), table);
}

} // namespace
} // namespace quorl::testing
