#pragma once

// The documents a project's manifest names, found in the project folder. Document paths from the
// manifest are resolved inside the project folder (symlinks included); a path that leads out of
// it is treated as missing. Reading and writing the manifest itself is manifest_file.h.
//
// Free functions; safe on any thread.

#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

struct BuildConfiguration;
struct ProjectManifest;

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

// The manifest after a file or folder of the project moved from `fromPath` to `toPath` (both
// project-relative, "/"-separated): every document it names there (the entry, the theme files,
// each configuration's entry, theme and pages) names the new place, so that a rename in the
// editor does not leave the project pointing at nothing. Without an entry of its own, a moved
// "quorl/main.quorl" becomes the manifest's entry. Nothing when the manifest names nothing there.
[[nodiscard]] std::optional<ProjectManifest>
manifestAfterMove(const ProjectManifest& manifest, const QString& fromPath, const QString& toPath);

} // namespace quorl
