#pragma once

// fixSweep: the project-wide repair of the sources that have fixable findings. Each selected
// source is analysed and run through the autofix engine again and again until its text stops
// changing (at most five passes); components split off an over-long source become importable at
// once for the sources after it, but are never swept themselves. Nothing is written: the result
// holds the new texts and the caller writes them (created files first).
//
// Engine thread; every analysis is awaited before the next step.

#include "async/task.h"
#include "base/value.h"
#include "mcp_tools/project_content.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorl {

class BuilderRegistry;

struct FixSweepResult {
    // Sources the repairs created, in creation order.
    ProjectContents created;
    // Every input source (changed ones with their new text), then the created ones.
    ProjectContents contents;
    // The selected sources whose text changed, in processing order.
    QStringList changed;
    // {"file", "line", "code", "description", "from"?, "to", "ambiguous"?} per repair.
    ValueList fixed;
    // {"file", "line", "code", "message", "reason"} per finding left, each once per source.
    ValueList unresolved;
};

inline constexpr int kFixSweepPasses = 5;

[[nodiscard]] Task<FixSweepResult> fixSweep(ProjectContents contents, bool extractComponents,
                                            QSet<QString> selected,
                                            std::shared_ptr<const BuilderRegistry> registry,
                                            ProjectSourceLoader importLoader);

// Whether the source path is one of the selected ones: the same stem, or a stem ending in "/"
// and the selected one's.
[[nodiscard]] bool fixSweepMatches(const QString& path, const QSet<QString>& selected);
// The text of the first created source the import path names the same way; nothing otherwise.
[[nodiscard]] std::optional<QString> fixSweepCreatedFor(const QString& importPath,
                                                        const ProjectContents& created);

} // namespace quorl
