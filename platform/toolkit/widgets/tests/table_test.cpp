/*
 * Lays out Table views in a ViewTester and compares column widths, row heights, cell rectangles,
 * painted lines and reported issues with known values. tableUnderTest fetches the table's render
 * object for its measurements, while rectOfKey gives the place of a keyed cell. Two tests work
 * differently: one changes a cell through its own state and compares the table with a freshly
 * built one, and one compares a captured image with a stored golden. ChangingText and
 * ChangingTextState serve the first of these.
 */
#include "layout_test_support.h"

#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/value_printers.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/table.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tk {
namespace {

using testing::atTopLeft;
using testing::keyedBox;
using testing::rectOfKey;

// The cast is unchecked and relies on the finder returning the render object of a Table. The
// reference points into the tester's tree, so it must not outlive the tester.
RenderTable& tableUnderTest(const ViewTester& t)
{
    return static_cast<RenderTable&>(*t.renderBox(Finder::byType<Table>()));
}

// Two rows of boxes keyed 0..3 (row-major), each `cellWidth` wide and 10 tall.
std::vector<TableRow> twoByTwoRows(double w0, double w1)
{
    // For (40, 60) the second row holds a 20 x 20 and a 30 x 10 box, so intrinsic columns take
    // their widths from the first row and the second row takes its height from key 2.
    return {TableRow{.children = {keyedBox(0, w0, 10), keyedBox(1, w1, 10)}},
            TableRow{.children = {keyedBox(2, w0 / 2, 20), keyedBox(3, w1 / 2, 10)}}};
}

struct ColumnWidthCase {
    const char* name;
    Table::Props props;
    // The table's maximum width (unbounded when infinite).
    double maxWidth;
    std::vector<double> expected;
};

TEST(TableLayout, ColumnWidthsFollowTheirKind)
{
    // Flex factors 1 and 2 split 300 into 100 and 200. A fraction of 0.1 is 30, so next to a fixed
    // 70 the flex column gets 300 - 70 - 30 = 200. With no bound there is nothing to share, so
    // flex columns fall back to their widest cells, 40 and 60.
    const std::vector<ColumnWidthCase> cases = {
        {"flex columns share a bounded width", {.rows = twoByTwoRows(40, 60)}, 300, {150, 150}},
        {"flex factors weigh the shares",
         {.rows = twoByTwoRows(40, 60),
          .columnWidths = {{0, TableColumnWidth::flex(1)}, {1, TableColumnWidth::flex(2)}}},
         300,
         {100, 200}},
        {"intrinsic columns take their widest cell",
         {.rows = twoByTwoRows(40, 60), .defaultColumnWidth = TableColumnWidth::intrinsic()},
         300,
         {40, 60}},
        {"fixed and fraction columns, flex takes the rest",
         {.rows = {TableRow{.children = {keyedBox(0, 5, 5), keyedBox(1, 5, 5), keyedBox(2, 5, 5)}}},
          .columnWidths = {{0, TableColumnWidth::fixed(70)}, {1, TableColumnWidth::fraction(0.1)}}},
         300,
         {70, 30, 200}},
        {"flex columns under an unbounded width take their cells' widths",
         {.rows = twoByTwoRows(40, 60)},
         INFINITY,
         {40, 60}},
        {"a fixed column wider than the table stays as it is",
         {.rows = twoByTwoRows(40, 60),
          .columnWidths = {{0, TableColumnWidth::fixed(500)}},
          .defaultColumnWidth = TableColumnWidth::intrinsic()},
         300,
         {500, 60}},
    };
    for (const ColumnWidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {1000, 400}});
        // Copied because the case is const and the props are moved into the view.
        Table::Props props = c.props;
        ViewPtr table = make<Table>(std::move(props));
        // The SizedBox alone would force its width on the table; the Align between them turns it
        // into an upper limit, so intrinsic columns can stay at 40 + 60 = 100 inside 300. An
        // infinite limit takes the UnconstrainedBox branch.
        ViewPtr bounded =
            std::isfinite(c.maxWidth)
                ? make<SizedBox>(
                      {.width = c.maxWidth,
                       .child = make<Align>({.alignment = Alignment::topLeft(), .child = table})})
                : make<UnconstrainedBox>({.child = table});
        t.pumpView(atTopLeft(bounded));
        EXPECT_EQ(tableUnderTest(t).columnWidths(), c.expected);
        // Empties the issue list unread: this test judges widths alone, whatever issues a case
        // raises.
        t.takeIssues();
    }
}

TEST(TableLayout, PlacesCellsInRowsAndColumns)
{
    ViewTester t({.size = {400, 300}});
    t.pumpView(atTopLeft(make<Table>(
        {.rows = twoByTwoRows(40, 60), .defaultColumnWidth = TableColumnWidth::intrinsic()})));
    EXPECT_EQ(rectOfKey(t, 0), Rect::fromLTWH(0, 0, 40, 10));
    EXPECT_EQ(rectOfKey(t, 1), Rect::fromLTWH(40, 0, 60, 10));
    // The second row is as tall as its tallest cell (20).
    EXPECT_EQ(rectOfKey(t, 2), Rect::fromLTWH(0, 10, 40, 20));
    // The 30 x 10 box is widened to its 60-wide column but keeps its height of 10 in the 20-tall
    // row, as cells sit at the top by default.
    EXPECT_EQ(rectOfKey(t, 3), Rect::fromLTWH(40, 10, 60, 10));
    EXPECT_EQ(tableUnderTest(t).size(), (Size{100, 30}));
    EXPECT_EQ(tableUnderTest(t).rowHeights(), (std::vector<double>{10, 20}));

    t.pumpView(atTopLeft(make<Table>({.rows = twoByTwoRows(40, 60),
                                      .defaultColumnWidth = TableColumnWidth::intrinsic(),
                                      .textDirection = TextDirection::rtl})));
    EXPECT_EQ(rectOfKey(t, 0), Rect::fromLTWH(60, 0, 40, 10))
        << "right to left: first on the right";
    EXPECT_EQ(rectOfKey(t, 1), Rect::fromLTWH(0, 0, 60, 10));
}

TEST(TableLayout, TooWideIntrinsicColumnsShrinkTowardsTheirLongestWord)
{
    ViewTester t({.size = {400, 300}});
    const QString words = QStringLiteral("several words that wrap");
    // Both cells hold the same text and so want equal widths; the limit of 120 then has to split
    // evenly, 60 each.
    t.pumpView(atTopLeft(make<SizedBox>(
        {.width = 120.0,
         .child = make<Table>({.rows = {TableRow{.children = {make<Text>({.data = words}),
                                                              make<Text>({.data = words})}}},
                               .defaultColumnWidth = TableColumnWidth::intrinsic()})})));
    RenderTable& table = tableUnderTest(t);
    ASSERT_EQ(table.columnWidths().size(), 2u);
    EXPECT_NEAR(table.columnWidths()[0] + table.columnWidths()[1], 120, 1e-6);
    EXPECT_NEAR(table.columnWidths()[0], table.columnWidths()[1], 1e-6);
    EXPECT_GT(table.rowHeights()[0], 20) << "the text wraps inside its narrower column";
}

TEST(TableLayout, CellsSitInTheirRowByVerticalAlignment)
{
    struct AlignCase {
        const char* name;
        // An empty value leaves the choice to the table's default.
        std::optional<TableCellVerticalAlignment> alignment;
        Rect expected;
    };
    // The neighbour keyed 0 makes the row 50 tall and the cell itself is 10 tall: middle gives (50
    // - 10) / 2 = 20, bottom gives 50 - 10 = 40, and fill stretches the cell to 50. The x of 50
    // comes from two default flex columns sharing 100.
    const std::vector<AlignCase> cases = {
        {"table default (top)", std::nullopt, Rect::fromLTWH(50, 0, 50, 10)},
        {"middle", TableCellVerticalAlignment::middle, Rect::fromLTWH(50, 20, 50, 10)},
        {"bottom", TableCellVerticalAlignment::bottom, Rect::fromLTWH(50, 40, 50, 10)},
        {"fill", TableCellVerticalAlignment::fill, Rect::fromLTWH(50, 0, 50, 50)},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = {400, 300}});
        t.pumpView(atTopLeft(make<SizedBox>(
            {.width = 100.0,
             .child = make<Table>(
                 {.rows = {TableRow{
                      .children = {keyedBox(0, 50, 50),
                                   make<TableCell>({.verticalAlignment = c.alignment,
                                                    .child = keyedBox(1, 50, 10)})}}}})})));
        EXPECT_EQ(rectOfKey(t, 1), c.expected);
    }
}

TEST(TableLayout, BaselineCellsShareTheRowsBaseline)
{
    ViewTester t({.size = {400, 300}});
    const auto text = [](int id, double size) {
        return make<Text>({.key = valueKey(quorl::Value(id)),
                           .data = QStringLiteral("Ag"),
                           .style = TextStyle{.fontSize = size}});
    };
    t.pumpView(
        atTopLeft(make<Table>({.rows = {TableRow{.children = {text(0, 30), text(1, 12)}}},
                               .defaultColumnWidth = TableColumnWidth::intrinsic(),
                               .defaultVerticalAlignment = TableCellVerticalAlignment::baseline,
                               .textBaseline = TextBaseline::alphabetic})));
    RenderBox* big = t.renderBox(Finder::byKey(quorl::Value(0)));
    RenderBox* small = t.renderBox(Finder::byKey(quorl::Value(1)));
    // distanceToBaseline counts from the top of the text's own box, so the box's top is added to
    // compare both texts in the same coordinates. The result is dereferenced, so each text must
    // have a baseline.
    const double bigBaseline =
        rectOfKey(t, 0).top + *big->distanceToBaseline(TextBaseline::alphabetic);
    const double smallBaseline =
        rectOfKey(t, 1).top + *small->distanceToBaseline(TextBaseline::alphabetic);
    EXPECT_NEAR(bigBaseline, smallBaseline, 1e-6);
    EXPECT_GT(rectOfKey(t, 1).top, 0) << "the small text moves down to the shared baseline";
}

TEST(TableLayout, BordersLineEveryEdgeAndRowColoursPaintUnderTheCells)
{
    ViewTester t({.size = {400, 300}});
    t.pumpView(atTopLeft(
        make<Table>({.rows = {TableRow{.color = Color(0xFFFF0000),
                                       .children = {keyedBox(0, 40, 10), keyedBox(1, 60, 10)}},
                              TableRow{.children = {keyedBox(2, 40, 20), keyedBox(3, 60, 20)}}},
                     .defaultColumnWidth = TableColumnWidth::intrinsic(),
                     .border = TableBorder::all(Color(0xFF0000FF), 2)})));
    // The table is 40 + 60 = 100 wide and 10 + 20 = 30 tall. The outer lines are 2 thick and
    // centred 1 inside the edge, hence 1, 99 and 29; the inner ones run at the column boundary 40
    // and the row boundary 10.
    const QString dump = t.dumpDisplayList();
    // Outer edges lie inside the table; inner lines sit on the boundaries.
    for (const char* line : {"drawLine 0.00,1.00 -> 100.00,1.00",     // top
                             "drawLine 0.00,29.00 -> 100.00,29.00",   // bottom
                             "drawLine 1.00,0.00 -> 1.00,30.00",      // left
                             "drawLine 99.00,0.00 -> 99.00,30.00",    // right
                             "drawLine 0.00,10.00 -> 100.00,10.00",   // between the rows
                             "drawLine 40.00,0.00 -> 40.00,30.00"}) { // between the columns
        EXPECT_TRUE(dump.contains(QString::fromLatin1(line))) << line << "\n" << qPrintable(dump);
    }
    EXPECT_TRUE(dump.contains(u"drawRect 0.00,0.00,100.00,10.00 fill #ffff0000"))
        << qPrintable(dump);
}

TEST(TableLayout, BadInputGivesASaneTableAndIsReportedOnce)
{
    // One tester serves every step, since the check that a repair is not reported again depends on
    // an earlier pump having reported it.
    ViewTester t({.size = {400, 300}});
    // No columns at all.
    t.pumpView(atTopLeft(make<Table>({.rows = {TableRow{}, TableRow{}}})));
    EXPECT_EQ(tableUnderTest(t).size(), (Size{0, 0}));

    // A short row is filled with an empty cell; the longest row sets the column count.
    t.pumpView(atTopLeft(
        make<Table>({.rows = {TableRow{.children = {keyedBox(0, 40, 10), keyedBox(1, 60, 10)}},
                              TableRow{.children = {keyedBox(2, 40, 20)}}},
                     .defaultColumnWidth = TableColumnWidth::intrinsic()})));
    EXPECT_EQ(tableUnderTest(t).columnCount(), 2);
    EXPECT_EQ(tableUnderTest(t).size(), (Size{100, 30}));
    std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"fewer than 2 cells")) << qPrintable(issues[0].message);
    // Only the default column width differs from the previous pump, so the second row is still one
    // cell short.
    t.pumpView(atTopLeft(
        make<Table>({.rows = {TableRow{.children = {keyedBox(0, 40, 10), keyedBox(1, 60, 10)}},
                              TableRow{.children = {keyedBox(2, 40, 20)}}},
                     .defaultColumnWidth = TableColumnWidth::fixed(30)})));
    EXPECT_TRUE(t.takeIssues().empty()) << "the same repair is reported once";

    // NaN and negative widths count as 0.
    t.pumpView(atTopLeft(make<Table>(
        {.rows = twoByTwoRows(40, 60),
         .columnWidths = {{0, TableColumnWidth::fixed(NAN)}, {1, TableColumnWidth::flex(-2)}}})));
    // The NaN fixed width gives 0. The negative flex factor counts as 0, which leaves column 1 at
    // its widest cell, 60, rather than at a share of the 400-wide view. The two bad widths
    // together produce a single issue.
    EXPECT_EQ(tableUnderTest(t).columnWidths(), (std::vector<double>{0, 60}));
    issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"is not a length")) << qPrintable(issues[0].message);
}

TEST(TableLayout, IntrinsicSizesAndDryLayoutMatchTheLaidOutTable)
{
    ViewTester t({.size = {400, 300}});
    t.pumpView(atTopLeft(make<IntrinsicWidth>(
        {.child = make<Table>({.rows = twoByTwoRows(40, 60),
                               .defaultColumnWidth = TableColumnWidth::intrinsic()})})));
    RenderTable& table = tableUnderTest(t);
    EXPECT_EQ(table.size(), (Size{100, 30}));
    // The intrinsic queries and the dry layout must agree with the real layout above: 40 + 60 =
    // 100 wide and 10 + 20 = 30 tall.
    EXPECT_EQ(table.maxIntrinsicWidth(kInfinity), 100);
    EXPECT_EQ(table.maxIntrinsicHeight(100), 30);
    EXPECT_EQ(table.dryLayout(BoxConstraints::loose({400, 300})), (Size{100, 30}));
}

// A text that changes by itself (setState), not through a rebuild of the table.
class ChangingText final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        QString initial;
    };
    TK_VIEW_CLASS(ChangingText)
    explicit ChangingText(Props p)
        : StatefulView(p.key)
        , m_p(std::move(p))
    {}
    const Props& props() const { return m_p; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_p;
};

class ChangingTextState final : public State<ChangingText> {
public:
    // Read once at creation; a later view with another initial text would not change what is
    // shown.
    void initState() override { m_text = view().props().initial; }
    ViewPtr build(BuildContext&) override { return make<Text>({.data = m_text}); }
    void set(const QString& text)
    {
        setState([&] { m_text = text; });
    }

private:
    QString m_text;
};

// Defined here because make_unique needs ChangingTextState to be complete.
std::unique_ptr<StateBase> ChangingText::createState() const
{
    return std::make_unique<ChangingTextState>();
}

// The table keeps its columns' widest cells between layouts: a cell whose text grows or shrinks
// by itself, in a table that fits or one that has to shrink its columns towards their longest
// word, gives the columns and rows of a table built afresh with that text.
TEST(TableLayout, ACellThatChangesByItselfLaysTheTableOutAsAFreshOne)
{
    // An empty width leaves out the SizedBox, so the table can use the view's 600; a width of 140
    // confines it.
    const auto screen = [](const QString& text, std::optional<double> width) {
        ViewPtr table = make<Table>(
            {.rows = {TableRow{.children = {make<ChangingText>({.initial = text}),
                                            make<Text>({.data = u"a neighbour"_qs})}},
                      TableRow{.children = {make<Text>({.data = u"x"_qs}),
                                            make<Text>({.data = u"y"_qs})}}},
             .defaultColumnWidth = TableColumnWidth::intrinsic()});
        return atTopLeft(width ? make<SizedBox>({.width = width, .child = table}) : table);
    };
    // The order matters: the first is also the initial text, the second grows the cell, the third
    // brings in a long unbreakable word and the last shrinks the cell again. A widest cell wrongly
    // kept from an earlier step would then show up as a different column width.
    const QString texts[] = {u"short"_qs, u"a much longer text than before"_qs,
                             u"unbreakablelongword and more"_qs, u"s"_qs};
    for (const std::optional<double> width : {std::optional<double>(), std::optional(140.0)}) {
        SCOPED_TRACE(width ? "a table that shrinks" : "a table that fits");
        // Lives through all the texts so that what the table keeps carries over from step to step,
        // while fresh starts anew for each.
        ViewTester t({.size = {600, 300}});
        t.pumpView(screen(texts[0], width));
        for (const QString& text : texts) {
            SCOPED_TRACE(qPrintable(text));
            // The new text reaches the layout with the pump that follows, so nothing may be
            // measured in between.
            t.state<ChangingTextState>(Finder::byType<ChangingText>())->set(text);
            t.pump();
            ViewTester fresh({.size = {600, 300}});
            fresh.pumpView(screen(text, width));
            EXPECT_EQ(tableUnderTest(t).columnWidths(), tableUnderTest(fresh).columnWidths());
            EXPECT_EQ(tableUnderTest(t).rowHeights(), tableUnderTest(fresh).rowHeights());
            // Also catches stale painting that equal widths and heights would hide.
            EXPECT_EQ(t.dumpDisplayList(), fresh.dumpDisplayList());
        }
    }
}

// The look of borders on every edge, row colours and cells aligned in their rows; regenerate with
// QUORL_UPDATE_GOLDEN=1 and review the image by eye.
TEST(TableGolden, BordersRowColoursAndAlignment)
{
    ViewTester t({.size = {240, 120}});
    // The Align takes up the cell and lets the coloured box keep its own size; without it a
    // 20-wide box would be stretched over the 60-wide column.
    const auto swatch = [](Color c, double w, double h) {
        return make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<SizedBox>(
                 {.width = w, .height = h, .child = make<ColoredBox>({.color = c})})});
    };
    const Color blue(0xFF1E88E5), orange(0xFFFB8C00), green(0xFF43A047);
    // The padding leaves 240 - 20 = 220 for the table. Column 0 is 40 wide from its widest swatch,
    // column 1 is fixed at 60, and column 2, with no width given, flexes over the remaining 120.
    // The 50-tall blue swatch gives the middle and fill cells room to differ.
    t.pumpView(make<ColoredBox>(
        {.color = Color(0xFFFFFFFF),
         .child = make<Padding>(
             {.padding = EdgeInsets::all(10),
              .child = atTopLeft(make<Table>(
                  {.rows = {TableRow{.color = Color(0xFFECEFF1),
                                     .children = {swatch(blue, 40, 20), swatch(orange, 20, 20),
                                                  swatch(green, 30, 20)}},
                            TableRow{.children = {swatch(blue, 20, 50),
                                                  make<TableCell>(
                                                      {.verticalAlignment =
                                                           TableCellVerticalAlignment::middle,
                                                       .child = swatch(orange, 20, 10)}),
                                                  make<TableCell>(
                                                      {.verticalAlignment =
                                                           TableCellVerticalAlignment::fill,
                                                       .child = swatch(green, 30, 10)})}}},
                   .columnWidths = {{0, TableColumnWidth::intrinsic()},
                                    {1, TableColumnWidth::fixed(60)}},
                   .border =
                       TableBorder::symmetric({.color = Color(0xFF9E9E9E), .width = 1},
                                              {.color = Color(0xFF212121), .width = 2})}))})}));
    // Captured at scale 1.0, which the @1x in the golden's name reflects; change the two together.
    const GoldenResult result =
        matchesGolden(t.captureImage(1.0), QStringLiteral(TK_GOLDEN_DIR), u"table@1x"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace
} // namespace tk
