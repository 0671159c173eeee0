#pragma once

// The elements of the studio's sample screens: "AiOutputTheme", "AiSpecHandoff",
// "AiVersionHistory" and "AiStyleLibrary" build their screens with the window's chrome loader
// (the last two with the empty product data), and the data elements of their documents, whose
// sources are always empty here:
//   "ProjectVersionsData"  "items" (an empty list) and "count" (0);
//   "StyleRecipesData"     the same;
//   "ImageGalleryData"     "items", "count", "categories", "query", "loading", "error", "empty",
//                          each at its empty value.
// The data elements always show their "ready" child and publish no action.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "render/builder_kinds.h"

#include <memory>
#include <vector>

namespace quorl {

[[nodiscard]] std::vector<QuorlElementBuilderRef>
sampleScreenBuilders(std::shared_ptr<const AiShellServices> services);

} // namespace quorl
