#pragma once

// The element vocabulary the commands analyse a project's markup with: the detected vocabulary
// with the project's own descriptors (its "analyzer" folder) merged over it.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class BuilderRegistry;

// Fails when no vocabulary loads; null when the loaded one is empty.
[[nodiscard]] Task<Result<std::shared_ptr<const BuilderRegistry>>>
loadElementVocabulary(std::optional<QString> projectRoot);

} // namespace quorl
