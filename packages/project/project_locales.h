#pragma once

// The locale choice of a project or of one build configuration. Immutable value.

#include <QString>

#include <optional>

namespace quorl {

class Value;

struct ProjectLocales {
    // A non-empty locale code such as "ru" or "en".
    QString defaultLocale;

    // A non-empty text, or the "default" text of an object; nothing otherwise.
    [[nodiscard]] static std::optional<ProjectLocales> fromJson(const Value& value);
    // Always the object form {"default": code}, also when the file held the short text form.
    [[nodiscard]] Value toJson() const;
    // "ProjectLocales(default: ru)"
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ProjectLocales&, const ProjectLocales&) = default;
};

} // namespace quorl
