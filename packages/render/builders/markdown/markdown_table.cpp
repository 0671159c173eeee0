#include "render/builders/markdown/markdown_table.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

tk::ViewPtr quorlMarkdownTableLayout(std::vector<std::vector<tk::ViewPtr>> rows,
                                     tk::Color borderColor)
{
    const tk::BorderSide side{.color = borderColor, .width = 1};
    std::vector<tk::ViewPtr> rowViews;
    rowViews.reserve(rows.size());
    for (std::vector<tk::ViewPtr>& row : rows) {
        std::vector<tk::ViewPtr> cells;
        cells.reserve(row.size());
        for (tk::ViewPtr& cell : row) {
            cells.push_back(tk::make<tk::Expanded>(
                {.child = tk::make<tk::Container>(
                     {.decoration = tk::BoxDecoration::make({.border = tk::Border::all(side)}),
                      .child = std::move(cell)})}));
        }
        // Every cell of a row as tall as its tallest.
        rowViews.push_back(tk::make<tk::IntrinsicHeight>(
            {.child = tk::make<tk::Row>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                         .children = std::move(cells)})}));
    }
    return tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                 .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = std::move(rowViews)});
}

} // namespace quorl
