#pragma once

// The page script lines that attach the code runtime (R$code) to every code toolbar of a page.

#include "web_render/code_highlight.h"

#include <QString>

#include <vector>

namespace quorl {

struct WebCodeWords;

// "var _rcodeWords = {copy, copied, notes};" and one "R$code(id, live, _rcodeWords);" per block,
// joined by line feeds.
[[nodiscard]] QString codeToolsCalls(const std::vector<WebCodeBlock>& blocks,
                                     const WebCodeWords& words);

} // namespace quorl
