#pragma once

// A project template's description, "template.json", as the template picker shows it.
// Immutable value.

#include "base/result.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace quorl {

class ValueMap;

struct ProjectTemplate {
    // Never empty; names the template's folder.
    QString id;
    QString name;
    QString description;
    QStringList tags;
    std::optional<QString> icon;
    std::optional<QString> group;
    // Position in the picker.
    std::int64_t order = 0;
    std::optional<QString> level;

    // Fails with a "project.format" error when "id" is not a non-empty text; a missing name is the
    // id; other mistyped keys count as absent (a fractional "order" as 0).
    [[nodiscard]] static Result<ProjectTemplate> fromJson(const ValueMap& map);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const ProjectTemplate&, const ProjectTemplate&) = default;
};

} // namespace quorl
