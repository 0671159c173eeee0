#pragma once

// The motion check report an agent reads: the motion checks' findings across the frames, then
// the ordinary screen problems of every frame, each with the moments it occurs at, and where in
// the sources each element comes from. At most 20 lines a section.
//
// Pure computation over the model, apart from the source files read to turn offsets into line
// numbers; one report runs on one thread.

#include "mcp_tools/vision/motion/motion_model.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// The whole text of a source file, or nothing when it cannot be read.
using SourceReader = std::function<std::optional<QString>(const QString& path)>;

// Turns a node's source position into "<relative path>:<line>". Reads each file at most once and
// keeps a failed read as failed, for its own lifetime (one report).
class SourceLocator {
public:
    SourceLocator(std::optional<QString> workspaceRoot, SourceReader readSource);

    // "<path>:<line>" with the path relative to the workspace root when under it; the path alone
    // without an offset or when the file cannot be read; nothing without a source path.
    [[nodiscard]] std::optional<QString> of(const ScreenFactNode& node);

private:
    // The offsets at which the file's lines start; nothing when it could not be read.
    const std::optional<std::vector<qsizetype>>& lineStartsOf(const QString& path);

    std::optional<QString> m_workspaceRoot;
    SourceReader m_readSource;
    QHash<QString, std::optional<std::vector<qsizetype>>> m_lineStarts;
};

// The report of the motion checks and of every frame's screen checks.
[[nodiscard]] QString checkMotion(const MotionModel& model, const SourceReader& readSource,
                                  const std::optional<QString>& workspaceRoot);

} // namespace quorl
