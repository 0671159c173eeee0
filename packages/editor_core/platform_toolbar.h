#pragma once

// What the project window's top bar decides from the selected build configuration and the sync
// state: whether the header offers the build button or a film export in its place, and the sync
// status text beside the sync button.
//
// Pure functions; any thread.

#include "editor_core/platform_sync_state.h"

#include <QString>

#include <optional>

namespace quorl {

struct BuildConfiguration;

// `exportFilm` is the film export ("export" is a word of the language).
enum class HammerAction { build, exportFilm };

// A configuration of kind "motion" exports a film; any other, and none, builds.
[[nodiscard]] HammerAction hammerActionFor(const BuildConfiguration* configuration);
[[nodiscard]] bool showsHammer(const BuildConfiguration* configuration);
[[nodiscard]] bool offersHeaderExport(const BuildConfiguration* configuration);

// The text beside the sync button, in English or Russian; none while idle. `warning` is set for
// the failed phase, which shows in the warning colour.
struct SyncStatusText {
    QString text;
    bool warning = false;
};
[[nodiscard]] std::optional<SyncStatusText> syncStatusText(const PlatformSyncState& state,
                                                           bool russian);

} // namespace quorl
