#pragma once

// The typed content of a project's "project.json": title and version, the entry document,
// documentation paths, theme and locale, design width, build configurations, custom domains, the
// cloud link, the brand kit, the minimum runtime, content-update and git settings.
//
// An immutable record: changes are made by building a changed copy (copyWith, withGit,
// withRemote, withBrandKit, withMinRuntime) and saving it. Manifests compare by identity (no
// operator==): holders share one through std::shared_ptr<const ProjectManifest>. The record does
// no file access; manifest_file.h reads and writes it.

#include "base/result.h"
#include "base/value_map.h"
#include "project/artifact_ref.h"
#include "project/build_configuration.h"
#include "project/project_git.h"
#include "project/project_remote.h"
#include "project/project_update_settings.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

struct ProjectManifest {
    // Version of the manifest format; any integer is accepted.
    std::int64_t schemaVersion = 1;
    // Trimmed, never empty.
    std::optional<QString> title;
    std::optional<QString> version;
    // Project-relative path of the entry document.
    std::optional<QString> entry;
    // Project-relative documentation paths; an empty list is not the same as none.
    std::optional<QStringList> docs;
    std::optional<ProjectTheme> theme;
    std::optional<ProjectLocales> locales;
    // Logical width the project's screens were designed for; above 0.
    std::optional<double> designWidth;
    std::vector<BuildConfiguration> configurations;
    // Custom domains of the project's site: normalised, without duplicates.
    QStringList domains;
    std::optional<ProjectRemote> remote;
    std::optional<ArtifactRef> brandKit;
    std::optional<std::int64_t> minRuntime;
    std::optional<ProjectUpdateSettings> update;
    std::optional<ProjectGit> git;
    // Top-level keys this version does not know, in file order. They are written back after the
    // known keys, so that saving never drops what a newer version or another tool stored.
    ValueMap otherKeys;

    // Reads the decoded top-level object. The first broken rule ends the read with a
    // "project.format" error whose message names the key ("project.json: \"domains\" must be a
    // list of host names."), or a "project.type" error for a mistyped "remote" field or
    // "minRuntime".
    [[nodiscard]] static Result<ProjectManifest> fromJson(const ValueMap& map);
    // Keys in field order, each only when it says something; "configurations" always.
    [[nodiscard]] Value toJson() const;

    [[nodiscard]] ProjectManifest copyWith(std::vector<BuildConfiguration> configurations) const;
    [[nodiscard]] ProjectManifest withGit(std::optional<ProjectGit> git) const;
    [[nodiscard]] ProjectManifest withRemote(std::optional<ProjectRemote> remote) const;
    [[nodiscard]] ProjectManifest withBrandKit(std::optional<ArtifactRef> brandKit) const;
    [[nodiscard]] ProjectManifest withMinRuntime(std::optional<std::int64_t> minRuntime) const;

    // The first configuration of that exact name, or null.
    [[nodiscard]] const BuildConfiguration* configurationByName(QStringView name) const;
};

} // namespace quorl
