// DataTable: column widths from the widest cell, numeric columns aligned to the end, the
// checkbox column only with selection callbacks, row colours, rows of the wrong length, and the
// keyboard reaching sortable headings and tappable cells.

#include "toolkit/material/data_table.h"
#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/toggles.h"
#include "toolkit/rendering/paragraph_box.h"
#include "toolkit/rendering/table_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/table.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace data_table_test {

using quorl::Value;

ViewPtr box(const QString& id, double width)
{
    return make<SizedBox>({.key = valueKey(Value(id)), .width = width, .height = 20});
}

ViewPtr page(ViewPtr child)
{
    return make<Material>(
        {.child = make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)})});
}

RenderTable& tableOf(const ViewTester& t)
{
    return static_cast<RenderTable&>(*t.renderBox(Finder::byType<Table>()));
}

Rect rectOf(const ViewTester& t, const QString& id)
{
    return t.globalRect(Finder::byKey(Value(id)));
}

DataTable::Props twoColumns()
{
    return {
        .columns = {{.label = box(u"h0"_qs, 30)}, {.label = box(u"h1"_qs, 20), .numeric = true}},
        .rows = {{.cells = {{box(u"a"_qs, 80)}, {box(u"b"_qs, 10)}}},
                 {.cells = {{box(u"c"_qs, 40)}, {box(u"d"_qs, 60)}}}}};
}

TEST(DataTable, ColumnsTakeTheWidestCellAndNumericCellsAlignToTheEnd)
{
    ViewTester t({.size = {800, 400}});
    t.pumpView(page(make<DataTable>(twoColumns())));
    // The margin of 24 at both edges, half the spacing of 56 between the columns.
    EXPECT_EQ(tableOf(t).columnWidths(), (std::vector<double>{24 + 80 + 28, 28 + 60 + 24}));
    EXPECT_EQ(tableOf(t).rowHeights(), (std::vector<double>{56, 48, 48}));
    EXPECT_EQ(rectOf(t, u"a"_qs).left, 24);
    EXPECT_EQ(rectOf(t, u"c"_qs).left, 24) << "text columns align to the start";
    // Numeric: the right edge of the cell's content meets the end padding.
    EXPECT_EQ(rectOf(t, u"b"_qs).right, 132 + 112 - 24);
    EXPECT_EQ(rectOf(t, u"d"_qs).right, 132 + 112 - 24);
    EXPECT_EQ(rectOf(t, u"h1"_qs).right, 132 + 112 - 24) << "the heading too";
    EXPECT_TRUE(t.findAll(Finder::byType<Checkbox>()).empty())
        << "no checkbox column without selection callbacks";
}

TEST(DataTable, SelectableRowsGetACheckboxColumnAndRowColours)
{
    ViewTester t({.size = {800, 400}});
    std::vector<bool> changes;
    DataTable::Props props = twoColumns();
    props.rows[0].onSelectChanged = [&](bool v) { changes.push_back(v); };
    props.rows[1].color = Color(0xFFFF0000);
    t.pumpView(page(make<DataTable>(props)));
    // One in the heading, one per row.
    ASSERT_EQ(t.findAll(Finder::byType<Checkbox>()).size(), 3u);
    EXPECT_EQ(tableOf(t).columnCount(), 3);
    EXPECT_TRUE(t.dumpDisplayList().contains(u"fill #ffff0000"_qs));

    props.showCheckboxColumn = false;
    t.pumpView(page(make<DataTable>(props)));
    EXPECT_TRUE(t.findAll(Finder::byType<Checkbox>()).empty());
}

// A sortable heading and a tappable cell are Tab stops that Enter presses.
TEST(DataTable, TabReachesASortableHeadingAndATappableCell)
{
    ViewTester t({.size = {800, 400}});
    std::vector<QString> heard;
    DataTable::Props props = twoColumns();
    props.columns[1].onSort = [&](int column, bool ascending) {
        heard.push_back(u"sort "_qs + QString::number(column) +
                        (ascending ? u" up"_qs : u" down"_qs));
    };
    props.rows[1].cells[0].onTap = [&] { heard.push_back(u"cell c"_qs); };
    t.pumpView(page(make<DataTable>(props)));
    for (int i = 0; i < 2; ++i) {
        t.sendKey(LogicalKeyboardKey::tab);
        t.sendKey(LogicalKeyboardKey::enter);
        t.pump();
    }
    EXPECT_EQ(heard, (std::vector<QString>{u"sort 1 up"_qs, u"cell c"_qs}));
}

TEST(DataTable, RowsOfTheWrongLengthAndNoColumns)
{
    ViewTester t({.size = {800, 400}});
    DataTable::Props props = twoColumns();
    props.rows[0].cells.push_back({box(u"extra"_qs, 500)});
    props.rows[1].cells.pop_back();
    t.pumpView(page(make<DataTable>(props)));
    EXPECT_EQ(tableOf(t).columnCount(), 2);
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"extra"_qs))).empty()) << "the extra cell is cut";
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"fewer than 2"_qs)) << qPrintable(issues[0].message);
    EXPECT_TRUE(issues[0].message.contains(u"more than 2"_qs));

    t.pumpView(page(make<DataTable>({.rows = twoColumns().rows})));
    EXPECT_TRUE(t.findAll(Finder::byType<Table>()).empty()) << "no columns: an empty box";
}

// The heading takes the theme's heading style and the cells its data style, each over the text
// style around the table and not over each other (the data style here underlines, which the
// heading style says nothing about). When the style around the table or a cell's text changes,
// the next frame shows what a table built afresh shows.
TEST(DataTable, HeadingAndCellsTakeTheirStylesOverTheStyleAroundTheTable)
{
    ThemeData theme = ThemeData::light();
    theme.textTheme.bodyMedium.decoration = TextDecoration::underline;
    const auto screen = [&](FontStyle around, const QString& cell) {
        return make<Theme>(
            {.data = theme,
             // Not a merge: the Material's own style (the data style) stays outside.
             .child = page(make<DefaultTextStyle>(
                 {.style = TextStyle{.fontStyle = around},
                  .maxLines = 1,
                  .child = make<DataTable>(
                      {.columns = {{.label = make<Text>({.data = u"Name"_qs})}},
                       .rows = {{.cells = {{make<Text>({.data = cell})}}}}})}))});
    };
    const auto paragraph = [](const ViewTester& t, const QString& text) {
        return static_cast<RenderParagraph*>(t.renderBox(Finder::byPredicate(
            u"the paragraph of "_qs + text, [text](const Element& e) {
                return dynamic_cast<const RichText*>(&e.view()) && e.view().shownText() == text;
            })));
    };
    struct Expected {
        QString text;
        std::optional<int> weight;
        int decoration;
    };
    const auto expectStyles = [&](const ViewTester& t, FontStyle around, const QString& cell) {
        for (const Expected& e : {Expected{u"Name"_qs, 500, TextDecoration::noDecoration},
                                  Expected{cell, 400, TextDecoration::underline}}) {
            SCOPED_TRACE(qPrintable(e.text));
            RenderParagraph* p = paragraph(t, e.text);
            ASSERT_NE(p, nullptr);
            const TextStyle& style = *p->text().style;
            EXPECT_EQ(style.fontWeight, e.weight);
            EXPECT_EQ(style.decoration.value_or(TextDecoration::noDecoration), e.decoration);
            EXPECT_EQ(style.fontStyle, around) << "the style around the table reaches every cell";
            EXPECT_EQ(p->style().maxLines, std::optional<int>(1));
        }
    };
    ViewTester t({.size = {400, 200}});
    t.pumpView(screen(FontStyle::italic, u"Before"_qs));
    expectStyles(t, FontStyle::italic, u"Before"_qs);

    t.pumpView(screen(FontStyle::normal, u"After"_qs));
    expectStyles(t, FontStyle::normal, u"After"_qs);
    ViewTester fresh({.size = {400, 200}});
    fresh.pumpView(screen(FontStyle::normal, u"After"_qs));
    EXPECT_EQ(t.dumpDisplayList(), fresh.dumpDisplayList());
}

} // namespace data_table_test
} // namespace tk
