#pragma once

// The layout of a Markdown table: rows of cells with a border on every cell edge.
//
// Each row shares its width evenly between its cells, so under an intrinsic width every column
// is as wide as the widest cell of the table; every cell of a row is as tall as its tallest.
// This stands in until the toolkit's Table layout (each column as wide as its own widest cell)
// is there; only this function changes then.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/view.h"

#include <vector>

namespace quorl {

[[nodiscard]] tk::ViewPtr quorlMarkdownTableLayout(std::vector<std::vector<tk::ViewPtr>> rows,
                                                   tk::Color borderColor);

} // namespace quorl
