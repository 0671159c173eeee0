#pragma once

// Where new projects go and how their folders are named: the projects base folder (the
// "projectsBaseDir" preference, else "QuorlProjects" in the user's documents folder), an
// identifier from the first of slug, name and template id whose ASCII snake slug is not empty
// ("app" when none is), and the first free folder for it: base/id, then base/id_2, base/id_3, ...
// (a file of that name counts as taken).
//
//   "My App!"  -> my_app        "Привет" -> (empty: the next candidate decides)
//
// Pure functions, except the ones that look at the disk (freshProjectFolder, ensureFolder), which
// are small blocking calls.

#include <QString>

#include <optional>

namespace quorl {

// Lower case; every run of characters other than a-z and 0-9 becomes one "_"; no "_" at either
// end. Letters outside a-z are not transliterated: they separate.
[[nodiscard]] QString asciiSnakeSlug(const QString& text);

// The first of slug, name and template id with a non-empty slug, as that slug; else "app".
[[nodiscard]] QString projectIdentifier(const std::optional<QString>& slug, const QString& name,
                                        const QString& templateId);

// The documents folder followed by "/QuorlProjects".
[[nodiscard]] QString defaultProjectsBaseDir();

// The preference when it is not empty, else the default.
[[nodiscard]] QString projectsBaseDir(const std::optional<QString>& preference);

// Creates the folder (and its parents); false when it cannot be had.
[[nodiscard]] bool ensureFolder(const QString& folder);

// base + "/" + identifier, or the first of "_2", "_3", ... behind it that nothing occupies.
// `identifier` must be a slug (no separators), so the folder stays inside `base`.
[[nodiscard]] QString freshProjectFolder(const QString& base, const QString& identifier);

// The folder name of a downloaded cloud project: its slug, else its name, slugged like every new
// project's folder, so that a name such as "../x" cannot lead out of the projects folder; "app"
// when both slug to nothing.
[[nodiscard]] QString cloudProjectIdentifier(const QString& slug, const QString& name);

} // namespace quorl
