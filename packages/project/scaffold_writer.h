#pragma once

// Writes a new project's plan into its folder.

#include "base/result.h"

namespace quorl {

struct ScaffoldPlan;

// Checks every path of the plan first (checkScaffoldPath, then that it resolves inside `folder`
// with symlinks followed), so that a bad path writes nothing at all; then writes each file, text
// as UTF-8 or its bytes, creating the folders the paths need. Each file is written atomically.
[[nodiscard]] Result<void> writeScaffoldPlan(const QString& folder, const ScaffoldPlan& plan);

} // namespace quorl
