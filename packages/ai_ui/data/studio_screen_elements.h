#pragma once

// The studio's screen elements and the data elements of their documents: "AiHome",
// "AiProjects" and "AiTemplates" build the home, projects and templates screens with the
// window's screen services; "HomeData", "ProjectCatalogData" and "TemplatesData" publish what
// their documents show (studio_screen_data.h); "HostSlot" places a native island by name
// (studioIslands).
//
// Engine thread only.

#include "ai_ui/screens/studio_screen_services.h"

#include "render/builder_kinds.h"

#include <memory>
#include <vector>

namespace quorl {

[[nodiscard]] std::vector<QuorlElementBuilderRef>
studioScreenBuilders(std::shared_ptr<const StudioScreenServices> services);

// The "HostSlot" element alone.
[[nodiscard]] QuorlElementBuilderRef
hostSlotBuilder(std::shared_ptr<const StudioScreenServices> services);

} // namespace quorl
