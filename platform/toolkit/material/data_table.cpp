/*
 * Turns a list of columns and rows into one Table view, rebuilt in full from the props each time.
 * The build first resolves the lengths, then decides on a checkbox column, whose presence shifts
 * each data column one place to the right. The heading row comes first and the data rows follow.
 * The cells of both go through the same padding and placement helpers, which keeps a heading in
 * line with the cells below it. The view keeps no selection or sort state: taps only call the
 * callbacks in the props, and the caller must pass new props for the table to change.
 */
#include "toolkit/material/data_table.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/toggles.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/table.h"

#include <cmath>

namespace tk {

namespace {

// Absent, NaN, infinite and negative values give the fallback, but zero is kept: with a fallback
// of 56, -4 gives 56 and 0 gives 0.
double lengthOr(std::optional<double> value, double fallback)
{
    return value && std::isfinite(*value) && *value >= 0 ? *value : fallback;
}

// The lengths after defaults are applied, each finite and not negative as long as the defaults
// are. metricsOf fills the fields by position, so their order must match its return list.
struct DataTableMetrics {
    double headingHeight, rowMinHeight, rowMaxHeight, margin, spacing, divider;
};

DataTableMetrics metricsOf(const DataTable::Props& p)
{
    const double rowMin = lengthOr(p.dataRowMinHeight, m3::kDataTableRowMinHeight);
    // The maximum is raised to the minimum when it is smaller, so the row constraints stay valid:
    // a minimum of 80 with a maximum of 60 gives 80 for both.
    return {lengthOr(p.headingRowHeight, m3::kDataTableHeadingRowHeight),
            rowMin,
            std::max(rowMin, lengthOr(p.dataRowMaxHeight, m3::kDataTableRowMaxHeight)),
            lengthOr(p.horizontalMargin, m3::kDataTableHorizontalMargin),
            lengthOr(p.columnSpacing, m3::kDataTableColumnSpacing),
            lengthOr(p.dividerThickness, m3::kDataTableDividerThickness)};
}

// The padding around column `index` of `count`: the margin at the table's edges, half the
// spacing between columns.
EdgeInsetsDirectional cellPadding(int index, int count, const DataTableMetrics& m)
{
    // With a margin of 24, a spacing of 56 and three columns, the start and end paddings are 24
    // and 28, then 28 and 28, then 28 and 24. A single column is both first and last and gets the
    // margin on both sides.
    const double start = index == 0 ? m.margin : m.spacing / 2;
    const double end = index == count - 1 ? m.margin : m.spacing / 2;
    return EdgeInsetsDirectional::only(start, 0, end, 0);
}

// A table has a cell for every row and column, so each is built from the few views it needs
// (what a Container with these options builds, without the Container).
ViewPtr placedCell(ViewPtr content, bool numeric, EdgeInsetsDirectional padding,
                   BoxConstraints height)
{
    return make<ConstrainedBox>(
        {.constraints = height,
         .child = make<Padding>(
             {.padding = EdgeInsetsGeometry(padding),
              .child = make<Align>(
                  {.alignment = numeric ? AlignmentGeometry(AlignmentDirectional::centerEnd())
                                        : AlignmentGeometry(AlignmentDirectional::centerStart()),
                   .child = std::move(content)})})});
}

// The text options of `style` merged over `ambient`, as DefaultTextStyle::merge makes them.
DefaultTextStyle::Props mergedTextStyle(const DefaultTextStyle::Props& ambient,
                                        const TextStyle& style, ViewPtr child)
{
    // Only the style, alignment and line limit are carried over from `ambient`.
    return {.style = style.mergedOver(ambient.style),
            .textAlign = ambient.textAlign,
            .maxLines = ambient.maxLines,
            .child = std::move(child)};
}

} // namespace

// One row with a callback is enough. The selected flag plays no part, so rows that are selected
// but cannot be changed do not bring up the column by themselves.
bool DataTable::showsCheckboxColumn() const
{
    if (!m_props.showCheckboxColumn)
        return false;
    for (const DataRow& row : m_props.rows) {
        if (row.onSelectChanged)
            return true;
    }
    return false;
}

ViewPtr DataTable::build(BuildContext& context) const
{
    const Props& p = m_props;
    // Rows are ignored when there are no columns, and the code below can count on at least one
    // column.
    if (p.columns.empty())
        return SizedBox::shrink();
    const ThemeData theme = Theme::of(context);
    const ColorScheme& scheme = theme.colorScheme;
    const DataTableMetrics m = metricsOf(p);
    const bool checkboxes = showsCheckboxColumn();
    const int dataColumns = int(p.columns.size());
    // `columns` includes the checkbox column and is what padding and the Table use, while
    // `dataColumns` indexes the props. Three data columns with checkboxes make four, and data
    // column 0 is then padded as column 1.
    const int columns = dataColumns + (checkboxes ? 1 : 0);
    const BoxConstraints headingHeight = BoxConstraints::tightFor({}, m.headingHeight);
    const BoxConstraints rowHeight{0, kInfinity, m.rowMinHeight, m.rowMaxHeight};

    TextStyle headingStyle = theme.textTheme.titleSmall;
    headingStyle.color = scheme.onSurface;
    TextStyle dataStyle = theme.textTheme.bodyMedium;
    dataStyle.color = scheme.onSurface;
    // The data rows' style is set once around the table, the heading's over it in each heading
    // cell, both merged over the style around the table: the same for every cell as a merge in
    // each, with two views fewer per cell.
    const DefaultTextStyle::Props ambient = DefaultTextStyle::of(context);

    std::vector<TableRow> rows;
    TableRow heading{.color = p.headingRowColor};
    if (checkboxes) {
        // Rows that cannot be selected do not count against the heading checkbox: it is ticked
        // when every row with a callback is selected.
        bool allSelected = true;
        for (const DataRow& row : p.rows)
            allSelected = allSelected && (row.selected || !row.onSelectChanged);
        // The handler runs after the build has returned, so it holds its own copy of the rows,
        // with the selection this build showed.
        std::vector<DataRow> rowsCopy = p.rows;
        heading.children.push_back(
            placedCell(make<Checkbox>({.value = allSelected && !p.rows.empty(),
                                       .onChanged =
                                           [rowsCopy](std::optional<bool> v) {
                                               for (const DataRow& row : rowsCopy) {
                                                   // Only rows whose state would change are told. With
                                                   // three selectable rows, one of them selected,
                                                   // ticking the heading makes two calls. An absent
                                                   // value counts as unticked.
                                                   if (row.onSelectChanged &&
                                                       row.selected != v.value_or(false))
                                                       row.onSelectChanged(v.value_or(false));
                                               }
                                           }}),
                       false, cellPadding(0, columns, m), headingHeight));
    }
    for (int c = 0; c < dataColumns; ++c) {
        const DataColumn& column = p.columns[std::size_t(c)];
        const int index = c + (checkboxes ? 1 : 0);
        ViewPtr label = column.label ? column.label : SizedBox::shrink();
        // An absent sort index equals no column, so no arrow is shown.
        if (p.sortColumnIndex == c) {
            ViewPtr arrow = make<Icon>(
                {.icon = IconData::material(p.sortAscending ? QStringLiteral("arrow_upward")
                                                            : QStringLiteral("arrow_downward")),
                 .size = m3::kDataTableSortArrowSize});
            ViewPtr gap = make<SizedBox>({.width = m3::kDataTableSortArrowGap});
            // The arrow goes on the inner side of the label: before it in a numeric column, so
            // that the label still ends flush with the numbers below.
            label =
                make<Row>({.mainAxisSize = MainAxisSize::min,
                           .children = column.numeric ? std::vector<ViewPtr>{arrow, gap, label}
                                                      : std::vector<ViewPtr>{label, gap, arrow}});
        }
        if (column.tooltip)
            label = make<Tooltip>({.message = *column.tooltip, .child = std::move(label)});
        if (column.onSort) {
            // Tapping the sorted column flips its direction and any other column starts ascending.
            // If column 1 is sorted ascending, tapping it calls onSort(1, false) and tapping
            // column 2 calls onSort(2, true). The index passed never counts the checkbox column.
            const bool ascending = p.sortColumnIndex == c ? !p.sortAscending : true;
            // InkWells, so that Tab reaches a sortable heading or a tappable cell and Enter or
            // Space presses it.
            label = make<InkWell>(
                {.child = std::move(label),
                 .onTap = [onSort = column.onSort, c, ascending] { onSort(c, ascending); }});
        }
        heading.children.push_back(placedCell(
            make<DefaultTextStyle>(mergedTextStyle(ambient, headingStyle, std::move(label))),
            column.numeric, cellPadding(index, columns, m), headingHeight));
    }
    rows.push_back(std::move(heading));

    for (const DataRow& row : p.rows) {
        TableRow tableRow{.key = row.key};
        // The row's own colour wins over the selection tint, so a selected row with a colour looks
        // the same as an unselected one.
        if (row.color)
            tableRow.color = row.color;
        else if (row.selected)
            tableRow.color = scheme.primary.withOpacity(m3::kDataTableSelectedRowOpacity);
        else
            tableRow.color = p.dataRowColor;
        if (checkboxes) {
            // A row without a callback still gets a checkbox, with no handler, so that its other
            // cells stay under their headings.
            const auto changed = row.onSelectChanged;
            tableRow.children.push_back(placedCell(
                make<Checkbox>({.value = row.selected,
                                .onChanged = changed ? std::function<void(std::optional<bool>)>(
                                                           [changed](std::optional<bool> v) {
                                                               changed(v.value_or(false));
                                                           })
                                                     : nullptr}),
                false, cellPadding(0, columns, m), rowHeight));
        }
        // Cut or filled by the table to the column count.
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const DataCell& cell = row.cells[c];
            // A row may have more cells than there are columns, so the index is checked before the
            // column is read.
            const bool numeric = c < p.columns.size() && p.columns[c].numeric;
            ViewPtr content = cell.child ? cell.child : SizedBox::shrink();
            if (cell.onTap)
                content = make<InkWell>({.child = std::move(content), .onTap = cell.onTap});
            tableRow.children.push_back(
                placedCell(std::move(content), numeric,
                           cellPadding(int(c) + (checkboxes ? 1 : 0), columns, m), rowHeight));
        }
        rows.push_back(std::move(tableRow));
    }

    // Only the inside horizontal lines are set, so dividers run between rows and not around the
    // table.
    const BorderSide divider{.color = scheme.outlineVariant, .width = m.divider};
    return make<DefaultTextStyle>(
        mergedTextStyle(ambient, dataStyle,
                        make<Table>({.rows = std::move(rows),
                                     .columns = columns,
                                     .defaultColumnWidth = TableColumnWidth::intrinsic(),
                                     .border = TableBorder{.horizontalInside = divider}})));
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::DataTable)
