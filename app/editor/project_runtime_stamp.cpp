/*
 * Works out which runtime number a project's markup calls for and returns it beside the previous
 * one, with the causes that decided it. Source files are gathered from disk first, then passed
 * with the manifest and the vocabulary versions to the stamping function; the outcome is reduced
 * to what the caller displays or compares.
 */
#include "editor/project_runtime_stamp.h"

#include "analyzer/runtime/runtime_requirement.h"
#include "fs/files.h"
#include "platform_client/sync_files.h"
#include "project/project_manifest.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/vocabulary_versions.h"

#include <QDebug>

#include <algorithm>

namespace quorl {

namespace {

// The syncable ".quorl" files below the root by relative path, in path order.
SourceFiles stampedSources(const QString& root)
{
    std::vector<QString> paths = listRegularFilesBelow(root);
    // Sorting makes the result independent of the listing order, including which files fall past
    // the limit.
    std::sort(paths.begin(), paths.end());
    SourceFiles files;
    for (const QString& path : paths) {
        const QString relative = relativeSyncPath(root, path);
        if (!relative.endsWith(u".quorl") || !isSyncablePath(relative))
            continue;
        // Tested after the filter and before reading, so other files and unreadable ones do not
        // use up the limit. Exactly 5000 accepted files pass without a warning; the next matching
        // one logs it and ends the loop.
        if (int(files.size()) >= kMaxStampedSources) {
            qWarning().noquote() << "[builds] runtime stamp: more than" << kMaxStampedSources
                                 << "markup files, the rest left out";
            break;
        }
        Result<QString> text = readTextFile(path, kMaxStampedSourceBytes);
        if (!text) {
            qWarning().noquote() << "[builds] runtime stamp leaves out" << relative << "-"
                                 << text.error().message;
            continue;
        }
        files.emplace_back(relative, std::move(*text));
    }
    return files;
}

} // namespace

ProjectRuntimeStamp projectRuntimeStamp(const QString& root, const ProjectManifest& manifest,
                                        const BuilderRegistry* registry)
{
    const VocabularyVersions versions = registry && !registry->isEmpty()
                                            ? VocabularyVersions::fromRegistry(*registry)
                                            : VocabularyVersions();
    // Only the stamp, the second half of the returned pair, is kept; the manifest passed in is
    // const and stays unchanged.
    const RuntimeStamp stamp =
        stampRuntimeRequirement(manifest, stampedSources(root), versions).second;
    ProjectRuntimeStamp result{.previous = stamp.previous, .stamped = stamp.stamped, .decisive = {}};
    // Each cause becomes its name followed by its kind in parentheses.
    for (const RuntimeCause& cause : stamp.requirement.decisive())
        result.decisive << cause.name + u" (" + runtimeCauseKindName(cause.kind) + u')';
    return result;
}

} // namespace quorl
