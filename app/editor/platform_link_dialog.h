#pragma once

// The platform link dialog: links the open project folder to a cloud project of the signed-in
// account. The person picks an organisation, then one of its projects or creates a new one from
// a name and a checked slug (PlatformLinkForm holds what it shows and does). English or Russian
// by the editor localisation of the opening context.
//
// Engine thread only.

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <optional>

namespace quorl {

class PlatformSyncService;

// True once a project was linked, false after Cancel, none when dismissed otherwise (a click
// outside, Escape).
Task<std::optional<bool>> showPlatformLinkDialog(tk::BuildContext& context, PlatformSyncService& sync);

} // namespace quorl
