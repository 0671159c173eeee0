#pragma once

// The screen checks run on the settled preview's screen facts. The checks themselves belong to
// the vision tools; until those exist the panel takes them as a function, and without one finds
// nothing.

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

// The names of the checks, in the order they run.
[[nodiscard]] const std::vector<QString>& screenCheckNames();

} // namespace quorl
