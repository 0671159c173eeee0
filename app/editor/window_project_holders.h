#pragma once

// Which window of this process holds which project folder: one window per project. The editor
// runs one process per user (a second launch hands its command line to the running one), so the
// windows of that process are all there is to ask. A window holds the folder it has open; opening
// a folder that another window holds brings that window to the front instead.
//
// A window holds what it has open and claims what it is opening; both count as taken.
//
// Process-wide; thread-safe.

#include "editor_core/project_gate.h"
#include "engine/engine_context.h"

#include <QString>

#include <optional>

namespace quorl {

class WindowProjectHolders {
public:
    // The window (engine) that holds or claims `path`, other than `asking`; none when no other
    // does.
    [[nodiscard]] static std::optional<EngineId> holderOf(const QString& path, EngineId asking);
    // Claims `path` for `window` when no other window holds or claims it (under one lock, so two
    // windows asking together cannot both get it); none when granted, else the other window. A
    // window has one claim: a new one replaces it.
    [[nodiscard]] static std::optional<EngineId> claim(EngineId window, const QString& path);
    // Drops the window's claim of `path`, if it still has that one.
    static void releaseClaim(EngineId window, const QString& path);
    // Records that `window` now holds `path` (the empty path: nothing).
    static void hold(EngineId window, const QString& path);
    static void release(EngineId window);
};

// One window's claims over the process's table.
class WindowProjectClaims final : public ProjectClaims {
public:
    explicit WindowProjectClaims(EngineId window)
        : m_window(window)
    {}

    Task<std::optional<ProjectHolder>> claim(QString path) override;
    Task<std::optional<ProjectHolder>> holder(QString path) override;
    Task<> release(QString path) override;

private:
    EngineId m_window;
};

} // namespace quorl
