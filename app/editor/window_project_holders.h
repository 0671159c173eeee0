#pragma once

// Which window of this process holds which project folder: one window per project. The editor
// runs one process per user (a second launch hands its command line to the running one), so the
// windows of that process are all there is to ask. A window holds the folder it has open; opening
// a folder that another window holds brings that window to the front instead.
//
// Process-wide; thread-safe.

#include "engine/engine_context.h"

#include <QString>

#include <optional>

namespace quorl {

class WindowProjectHolders {
public:
    // The window (engine) that holds `path`, other than `asking`; none when no other does.
    [[nodiscard]] static std::optional<EngineId> holderOf(const QString& path, EngineId asking);
    // Records that `window` now holds `path` (the empty path: nothing).
    static void hold(EngineId window, const QString& path);
    static void release(EngineId window);
};

} // namespace quorl
