#pragma once

// The open project's runtime stamp for the builds window's pre-publish check: the app runtime
// number its markup needs now against the one its manifest carries, computed without saving.
// Reads the project's syncable ".quorl" files (each at most kMaxStampedSourceBytes, at most
// kMaxStampedSources of them); a file past that or unreadable is left out and logged.
//
// Engine thread; reads files synchronously.

#include "editor_core/project_builds_actions.h"

#include <QString>

#include <memory>

namespace quorl {

class BuilderRegistry;
struct ProjectManifest;

inline constexpr qint64 kMaxStampedSourceBytes = qint64(4) << 20;
inline constexpr int kMaxStampedSources = 5000;

// `registry`: the element vocabulary whose versions date the elements; null or empty: none.
[[nodiscard]] ProjectRuntimeStamp projectRuntimeStamp(const QString& root,
                                                      const ProjectManifest& manifest,
                                                      const BuilderRegistry* registry);

} // namespace quorl
