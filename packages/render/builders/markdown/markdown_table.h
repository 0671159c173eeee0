#pragma once

// The layout of a Markdown table: the toolkit's Table with each column as wide as its own widest
// cell and a border on every cell edge; rows shorter than the longest get empty cells.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/view.h"

#include <vector>

namespace quorl {

[[nodiscard]] tk::ViewPtr quorlMarkdownTableLayout(std::vector<std::vector<tk::ViewPtr>> rows,
                                                   tk::Color borderColor);

} // namespace quorl
