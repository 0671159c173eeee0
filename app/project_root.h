#pragma once

#include <QString>

#include <optional>

namespace quorl {

// The nearest folder at or above `folder` that holds a project.json; none when there is none.
[[nodiscard]] std::optional<QString> findProjectRoot(const QString& folder);

} // namespace quorl
