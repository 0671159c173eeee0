#pragma once

// The project manifest file, "project.json": its name and place in a project folder, its text
// form, and reading and writing it. Every reader and writer of a manifest goes through here: the
// project folder on disk, the editor's project service (through its own file system), scaffold
// plans and templates.
//
// The manifest is written with two-space indentation and a final line break, atomically (a
// temporary sibling renamed over it), so a crash mid-write never leaves a truncated manifest. In a
// project folder the manifest is resolved inside the folder (symlinks included): one that is a
// link out of the project is neither read nor written ("fs.outside").
//
// Free functions; safe on any thread, but callers serialise writes of one project.

#include "base/result.h"

#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorl {

struct ProjectManifest;

inline constexpr QStringView kProjectManifestFileName = u"project.json";

// root + "/project.json" (a forward slash on every system).
[[nodiscard]] QString projectManifestPath(const QString& root);

// ---- Text form

[[nodiscard]] Result<QString> encodeProjectManifest(const ProjectManifest& manifest);

// Reads a "project.json" text: JSON syntax errors ("json.syntax"), a document that is not an
// object and the manifest's own format and type errors ("project.format", "project.type") fail.
[[nodiscard]] Result<ProjectManifest> decodeProjectManifest(QStringView text);

// The kinds of the configurations a manifest text declares, for a quick look before the manifest
// is read in full. Lenient where the full read would fail: a text that is not JSON, a
// configuration that is not an object and a kind that is not a text give no kinds. Fails with
// "project.type" when the document is not an object or "configurations" is not a list.
[[nodiscard]] Result<QStringList> peekConfigurationKinds(QStringView text);

// ---- In a project folder

// The folder's manifest; nothing when the folder has no "project.json". Fails with the file's
// read errors ("fs.read", "fs.encoding") and the errors of decodeProjectManifest.
[[nodiscard]] Result<std::optional<ProjectManifest>> readProjectManifest(const QString& root);

[[nodiscard]] Result<void> saveProjectManifest(const QString& root,
                                               const ProjectManifest& manifest);

} // namespace quorl
