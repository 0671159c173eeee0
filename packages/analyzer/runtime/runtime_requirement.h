#pragma once

// The lowest runtime number that can run a project, the reasons for it, and the stamp of that
// number into the manifest's "minRuntime". Pure and synchronous; reads and writes no files. Uses
// the current engine's expression function table.

#include "project/project_manifest.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlRootElement;
struct VocabularyVersions;

enum class RuntimeCauseKind { element, parameter, function, syntax };
// "element", "parameter", "function" or "syntax".
[[nodiscard]] QString runtimeCauseKindName(RuntimeCauseKind kind);

struct RuntimeCause {
    QString name;
    int version = 0;
    QString file;
    RuntimeCauseKind kind = RuntimeCauseKind::element;

    // "{name} ({kind}, since {version}) in {file}"
    [[nodiscard]] QString toString() const;
};

struct RuntimeRequirement {
    // None when nothing versioned is used.
    std::optional<int> version;
    // Highest version first.
    std::vector<RuntimeCause> causes;

    // The causes that need exactly `version`.
    [[nodiscard]] std::vector<RuntimeCause> decisive() const;
};

struct RuntimeStamp {
    std::optional<std::int64_t> previous;
    RuntimeRequirement requirement;
    // The vocabulary was missing or a document did not parse: the requirement may be too low, so
    // the stamp never lowers the previous number. A caller that publishes must refuse then.
    bool incomplete = false;
    // What the manifest now says.
    std::optional<std::int64_t> stamped;

    [[nodiscard]] bool changed() const { return previous != stamped; }
    [[nodiscard]] bool rose() const { return stamped && (!previous || *previous < *stamped); }
};

using ParsedDocuments = std::vector<std::pair<QString, std::shared_ptr<QuorlRootElement>>>;
using SourceFiles = std::vector<std::pair<QString, QString>>;

// `documents` holds the parsed root of every text of `files` that parsed, by path.
[[nodiscard]] RuntimeRequirement requiredRuntimeFor(const ParsedDocuments& documents,
                                                    const SourceFiles& files,
                                                    const VocabularyVersions& versions);

// Parses every file on its own (no imports) and returns the manifest with "minRuntime" set to the
// requirement (removed when there is none) and the stamp.
[[nodiscard]] std::pair<ProjectManifest, RuntimeStamp>
stampRuntimeRequirement(const ProjectManifest& manifest, const SourceFiles& files,
                        const VocabularyVersions& versions);

} // namespace quorl
