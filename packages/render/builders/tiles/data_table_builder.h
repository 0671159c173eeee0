#pragma once

// "DataTable": a table declared by its children. A child with the "id" "column" is a column
// (the child built as a view is its heading; its own "numeric" and "tooltip"), a child with the
// "id" "row" is a row (its own children built as views are its cells, cut or filled with empty
// cells to the column count; its own "selected" and "color"); other children are ignored. These
// facts are read from each child's parameters as written: "numeric" and "selected" count only
// when written as the literal true. The table holds no state and offers no sort or selection
// callbacks.

#include "render/builder_kinds.h"

#include "base/value.h"

#include "toolkit/foundation/color.h"
#include "toolkit/material/data_table.h"

#include <optional>

namespace quorl {

class QuorlDataTableBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    // The row child's own children built as cells, in order, until `columnCount` are collected;
    // then empty cells up to that count.
    [[nodiscard]] static std::vector<tk::DataCell> buildCells(const QuorlElementRef& row,
                                                              std::size_t columnCount);
    // A row's colour as written: none for none; a whole number as 0xAARRGGBB; anything else
    // through the colour parser, opaque black when it cannot read it.
    [[nodiscard]] static std::optional<tk::Color> rowColor(const Value& written);
};

} // namespace quorl
