#pragma once

// Content-update settings of built applications, passed to them unchanged. Immutable value.

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

class Value;

struct ProjectUpdateSettings {
    // Name of the update policy; may be empty.
    std::optional<QString> policy;
    // How often a built application checks for new content; at least 1.
    std::optional<std::int64_t> intervalMinutes;
    // The window for applying a downloaded update, in milliseconds; at least 1.
    std::optional<std::int64_t> applyWindowMs;

    // Nothing when the value is not an object or none of the three fields reads.
    [[nodiscard]] static std::optional<ProjectUpdateSettings> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const ProjectUpdateSettings&, const ProjectUpdateSettings&) = default;
};

} // namespace quorl
