#pragma once

// One thing a motion check found wrong across the frames of a scene: the check's code, how bad it
// is, the English text, the moments it concerns and the element it is about.
//
// A plain value; the node is a copy, so a finding outlives the model it came from.

#include "diagnostics/diagnostic.h"
#include "mcp_tools/vision/screen_model.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorl {

struct MotionFinding {
    // "dead_layer", "dead_air" or "value_jump".
    QString check;
    DiagnosticSeverity severity = DiagnosticSeverity::warning;
    QString message;
    // The moments concerned ("1s–1.5s").
    std::optional<QString> at;
    std::optional<ScreenFactNode> node;
};

// Ascending by the id of the finding's node; a finding without a node counts as id 0.
inline void sortByNodeId(std::vector<MotionFinding>& findings)
{
    std::stable_sort(findings.begin(), findings.end(),
                     [](const MotionFinding& a, const MotionFinding& b) {
                         return (a.node ? a.node->id : 0) < (b.node ? b.node->id : 0);
                     });
}

} // namespace quorl
