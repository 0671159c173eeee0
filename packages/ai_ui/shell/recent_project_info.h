#pragma once

// One recent or known project as the studio shows it (the palette, the home and projects
// screens, the application menu).

#include <QString>

#include <cstdint>

namespace quorl {

struct RecentProjectInfo {
    QString path;
    // The project index's label for the path, else the path's last non-empty segment.
    QString name;
    // Milliseconds since the Unix epoch; 0 when unknown.
    std::int64_t openedAt = 0;

    friend bool operator==(const RecentProjectInfo&, const RecentProjectInfo&) = default;
};

} // namespace quorl
