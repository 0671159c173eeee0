#pragma once

// A project folder's manifest on disk, and the project documents it names.
//
// "project.json" is written atomically (a ".tmp" sibling renamed over it), so a crash mid-write
// never leaves a truncated manifest. Document paths from the manifest are resolved inside the
// project folder (symlinks included); a path that leads out of it is treated as missing.
//
// Free functions; safe on any thread, but callers serialise writes of one project.

#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

struct BuildConfiguration;
struct ProjectManifest;

// root + "/project.json" (a forward slash on every system).
[[nodiscard]] QString projectManifestPath(const QString& root);

// The folder's manifest; nothing when the folder has no "project.json". Fails with the file's
// read errors ("fs.read", "fs.encoding"), "json.syntax", and the manifest's own errors.
[[nodiscard]] Result<std::optional<ProjectManifest>> readProjectManifest(const QString& root);

// Writes the manifest with two-space indentation and a final line break.
[[nodiscard]] Result<void> saveProjectManifest(const QString& root,
                                               const ProjectManifest& manifest);

// The project-relative path of a configuration's entry document: its own entry, else the
// manifest's, else "quorl/main.quorl".
[[nodiscard]] QString entryDocumentOf(const ProjectManifest& manifest,
                                      const BuildConfiguration* configuration);

// The absolute path of an existing document inside the project. Fails with "project.outside" when
// the path leads out of the project folder, and with "project.missing" when nothing is there.
[[nodiscard]] Result<QString> resolveProjectDocument(const QString& root, const QString& path);

// The entry document of a configuration (or of the manifest, without one), resolved as above.
[[nodiscard]] Result<QString> resolveEntryDocument(const QString& root,
                                                   const ProjectManifest& manifest,
                                                   const BuildConfiguration* configuration);

// The document of one page of a web site configuration, resolved as above; "project.missing"
// also when the configuration has no such page.
[[nodiscard]] Result<QString> resolvePageDocument(const QString& root,
                                                  const BuildConfiguration& configuration,
                                                  const QString& pageKey);

} // namespace quorl
