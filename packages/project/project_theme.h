#pragma once

// The theme documents of a project or of one build configuration: project-relative paths of the
// theme file for light mode and for dark mode. Immutable value; at least one side is present in
// every theme that reading produces.

#include <QString>

#include <optional>

namespace quorl {

class Value;

struct ProjectTheme {
    std::optional<QString> light;
    std::optional<QString> dark;

    // A non-empty text names one file for both modes; an object gives "light" and "dark" when
    // they are non-empty texts. Nothing when neither side is found.
    [[nodiscard]] static std::optional<ProjectTheme> fromJson(const Value& value);
    // The single text when both modes use the same file, else an object of the present sides.
    [[nodiscard]] Value toJson() const;
    // "ProjectTheme(light: ..., dark: ...)", "null" for an absent side.
    [[nodiscard]] QString toString() const;

    friend bool operator==(const ProjectTheme&, const ProjectTheme&) = default;
};

} // namespace quorl
