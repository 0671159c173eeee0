#pragma once

// The answer to an agent's request for the live preview's inspect state: the guest's reported
// variables, storage and document combined with the editor's current selection, whose source
// files are given relative to the project. Pure functions of values; thread-safe.

#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

// Null when both `state` and `selection` are null. Otherwise a map of "variables" and "storage"
// (the state's, empty lists when it has none), its "document" when it has one, and "selection":
// the selection with the "file" of its "source" map and of each map in its "chain" made relative
// to `root` when the file lies inside it (by path segments, not by text prefix). Entries of
// another shape pass through untouched.
[[nodiscard]] Value mergeInspectState(const Value& state, const std::optional<QString>& root,
                                      const Value& selection);

} // namespace quorl
