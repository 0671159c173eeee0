#pragma once

// The screen checks run on the settled preview's screen facts, as the panel publishes them to the
// problems list: the vision tools' checks (the same an agent's "quorl_screen_check" runs), their
// cascades suppressed, each finding with where its element is written.

#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// One problem a check found on one node of the screen.
struct ScreenFinding {
    // The check's name, which is also its diagnostic's wire code ("overflow").
    QString check;
    // Where the node's element is written.
    std::optional<QString> sourceFile;
    std::optional<int> sourceOffset;
    QString message;
    std::optional<QString> messageRu;
};

// The checks in their order, the findings that are mere consequences of others left out.
using ScreenChecks = std::function<std::vector<ScreenFinding>(const Value& facts)>;

// The screen checks over facts of the current format; nothing for facts it cannot read.
[[nodiscard]] std::vector<ScreenFinding> visionScreenChecks(const Value& facts);

} // namespace quorl
