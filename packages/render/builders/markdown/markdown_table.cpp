#include "render/builders/markdown/markdown_table.h"

#include "toolkit/widgets/table.h"

namespace quorl {

tk::ViewPtr quorlMarkdownTableLayout(std::vector<std::vector<tk::ViewPtr>> rows,
                                     tk::Color borderColor)
{
    std::vector<tk::TableRow> tableRows;
    tableRows.reserve(rows.size());
    for (std::vector<tk::ViewPtr>& row : rows)
        tableRows.push_back({.children = std::move(row)});
    // Each column as wide as its own widest cell, a line on every cell edge.
    return tk::make<tk::Table>({.rows = std::move(tableRows),
                                .defaultColumnWidth = tk::TableColumnWidth::intrinsic(),
                                .border = tk::TableBorder::all(borderColor, 1)});
}

} // namespace quorl
