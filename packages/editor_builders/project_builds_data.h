#pragma once

// "ProjectBuildsData": the state of the builds-and-publishing window for its screen
// ("chrome/project_builds"), read from the window's ProjectBuildsSession, found through the getter
// the element was registered with each time it is built. It shows its "loading" child while the
// session's builds controller loads the history, "ready" otherwise. Its outputs and actions are
// listed in project_builds_outputs.h; the window's host runs the "builds:" actions.
//
//   ProjectBuildsData listState:@state items:@items payAction:@pay
//     Text 'Loading…' id:'loading'
//     Column id:'ready'
//       Text {state}
//
// Engine thread only.

#include "render/builder_kinds.h"

#include <functional>
#include <memory>

namespace quorl {

class ProjectBuildsSession;

using ProjectBuildsSessionGetter = std::function<std::shared_ptr<ProjectBuildsSession>()>;

[[nodiscard]] QuorlElementBuilderRef makeProjectBuildsDataBuilder(ProjectBuildsSessionGetter session);

} // namespace quorl
