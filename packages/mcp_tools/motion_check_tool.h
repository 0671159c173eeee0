#pragma once

// "quorl_motion_check": a motion scene measured across a span. The tool asks the live preview for
// the screen facts at evenly spread moments, one after another, and answers with the motion
// report: elements never shown, stretches where nothing moves, jumps, and every frame's screen
// problems with the moments they occur at. Moments the preview drew at another time (it was
// playing or exporting) are left out and noted.
//
// Engine thread. A call keeps its handler alive while it waits and asks for one moment at a time.

#include "base/value.h"
#include "mcp_tools/tool_set.h"
#include "mcp_tools/vision/motion/motion_report.h"

namespace quorl {

class MotionCheckTool {
public:
    // `workspace`: the project root; the report's source files are read inside it, and its paths
    // are shown relative to it. `motionFacts`: {"seconds": t} -> the screen facts drawn at that
    // moment, {"error": text} when the preview refuses, or nothing.
    MotionCheckTool(QString workspace, ToolArgsHandler motionFacts = {});

    [[nodiscard]] static Task<Value> call(MotionCheckTool tool, Value args);

    // Reads a source file (absolute, or relative to `workspace`) that lies inside `workspace`;
    // nothing for a file outside it, one that does not exist or cannot be read, and for every
    // file when there is no workspace.
    [[nodiscard]] static SourceReader sourceReader(const QString& workspace);

private:
    QString m_workspace;
    ToolArgsHandler m_motionFacts;
};

} // namespace quorl
