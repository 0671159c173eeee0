/*
 * Builds a table view from child elements that play the part of columns and rows. build first
 * sorts the children by their written "id", then turns the columns into headings and the rows into
 * cells, and finally adds the table's own measures and colours. Columns have to come first,
 * because their number fixes how many cells a row gets. A table without columns becomes an empty
 * box.
 */
#include "render/builders/tiles/data_table_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/choices/choice_builders.h"
#include "render/builders/tiles/written_params.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/value_parser.h"

#include "element_parser/markup/element.h"

#include <algorithm>

namespace quorl {

using namespace builderReads;

namespace {

bool hasRole(const QuorlElementRef& child, QStringView role)
{
    // The type is checked before the comparison, so an "id" that is not a string gives the child
    // no role and build skips it.
    const Value id = quorlWrittenParam(child, u"id"_qs);
    return id.isString() && id.toString() == role;
}

tk::DataColumn tableColumn(const QuorlElementRef& child)
{
    // A heading that builds to nothing is replaced by an empty box, so the column still exists and
    // the cell count stays right.
    return {
        .label = childOrEmptyBox(buildWidgetFromQuorlElement(child)),
        .tooltip = quorlWrittenText(child, u"tooltip"_qs),
        .numeric = quorlWrittenTrue(child, u"numeric"_qs),
    };
}

} // namespace

std::vector<tk::DataCell> QuorlDataTableBuilder::buildCells(const QuorlElementRef& row,
                                                            std::size_t columnCount)
{
    std::vector<tk::DataCell> cells;
    cells.reserve(columnCount);
    for (const QuorlElementRef& child : row->childElements()) {
        // Stops before building, so surplus children are never turned into views. With 3 columns,
        // a row of 5 children builds the first 3; a row of 1 child builds it and gets 2 empty
        // cells below.
        if (cells.size() >= columnCount)
            break;
        cells.push_back({.child = childOrEmptyBox(buildWidgetFromQuorlElement(child))});
    }
    while (cells.size() < columnCount)
        cells.push_back({.child = emptyBox()});
    return cells;
}

std::optional<tk::Color> QuorlDataTableBuilder::rowColor(const Value& written)
{
    // Null has to be caught before parsing: the parser answers opaque black for what it cannot
    // read, which would paint a row that wrote no colour.
    if (written.isNull())
        return std::nullopt;
    return QuorlValueParser::parseColor(written);
}

tk::ViewPtr QuorlDataTableBuilder::build(const QuorlParamsRef& params,
                                         const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // Two lists keep the order within each role, so column and row children may be mixed freely in
    // the document.
    std::vector<QuorlElementRef> columnChildren;
    std::vector<QuorlElementRef> rowChildren;
    for (const QuorlElementRef& child : children) {
        if (hasRole(child, u"column"))
            columnChildren.push_back(child);
        else if (hasRole(child, u"row"))
            rowChildren.push_back(child);
    }
    if (columnChildren.empty())
        return emptyBox(p.getWidgetKey());

    std::vector<tk::DataColumn> columns;
    columns.reserve(columnChildren.size());
    for (const QuorlElementRef& child : columnChildren)
        columns.push_back(tableColumn(child));
    // Needs the finished column list, whose size is passed to buildCells, and so has to run before
    // the columns are moved into the props.
    std::vector<tk::DataRow> rows;
    rows.reserve(rowChildren.size());
    for (const QuorlElementRef& child : rowChildren) {
        rows.push_back({
            .selected = quorlWrittenTrue(child, u"selected"_qs),
            .color = rowColor(quorlWrittenParam(child, u"color"_qs)),
            .cells = buildCells(child, columns.size()),
        });
    }

    tk::DataTable::Props props{
        .key = p.getWidgetKey(),
        .columns = std::move(columns),
        .rows = std::move(rows),
        .sortAscending = p.getValue<bool>(Value(u"sortAscending"_qs), true),
        .headingRowColor = p.getColor(Value(u"headingRowColor"_qs)),
        .dataRowColor = p.getColor(Value(u"dataRowColor"_qs)),
        .dataRowMinHeight = p.get<double>(Value(u"dataRowMinHeight"_qs)),
        .dataRowMaxHeight = p.get<double>(Value(u"dataRowMaxHeight"_qs)),
        .headingRowHeight = p.get<double>(Value(u"headingRowHeight"_qs)),
        .horizontalMargin = p.get<double>(Value(u"horizontalMargin"_qs)),
        .columnSpacing = p.get<double>(Value(u"columnSpacing"_qs)),
        .dividerThickness = p.get<double>(Value(u"dividerThickness"_qs)),
        .showCheckboxColumn = p.getValue<bool>(Value(u"showCheckboxColumn"_qs), true),
    };
    // Clamped while still 64 bits wide, so the narrowing to int cannot wrap: 5000000000 becomes
    // 1048576 (1 << 20), and anything below -1 becomes -1.
    if (const std::optional<std::int64_t> sorted =
            p.get<std::int64_t>(Value(u"sortColumnIndex"_qs)))
        props.sortColumnIndex = int(std::clamp<std::int64_t>(*sorted, -1, 1 << 20));
    return tk::make<tk::DataTable>(std::move(props));
}

} // namespace quorl
