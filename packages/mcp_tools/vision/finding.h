#pragma once

// One thing a screen check found wrong on a rendered screen: the check's code (which is also its
// diagnostic's code), how bad it is, the node it is about, and the text in English and Russian.
//
// A plain value; the node is a copy, so a finding outlives the model it came from.

#include "diagnostics/diagnostic.h"
#include "mcp_tools/vision/screen_model.h"

#include <QString>

namespace quorl {

struct Finding {
    QString check;
    DiagnosticSeverity severity = DiagnosticSeverity::warning;
    ScreenFactNode node;
    QString message;
    QString messageRu;
};

} // namespace quorl
