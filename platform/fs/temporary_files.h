#pragma once

// The temporary siblings of the atomic write: how they are named, and how those of a writer that
// was killed before its rename are cleared away. Internal to the fs library.
//
// A temporary of "name" is "name.<12 lowercase hexadecimal digits>.tmp". One that is older than
// kStaleTemporaryAge can only be left over: a live writer renames its temporary within moments
// of its last write.

#include <QByteArray>
#include <QString>

#include <chrono>

namespace quorl {

inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// A fresh random temporary name for the file `name`.
[[nodiscard]] QString temporaryNameFor(const QString& name);

// Whether `candidate` (an entry of the folder, as the file system spells it) is named as a
// temporary of the file `name` (likewise encoded).
[[nodiscard]] bool isTemporaryNameOf(const QByteArray& candidate, const QByteArray& name);

// Removes the temporaries of `name` in the open folder that are regular files last written more
// than kStaleTemporaryAge ago. A link is never followed nor removed; failures are ignored, since
// the write that asks for this does not depend on it.
void removeStaleTemporaries(int folder, const QByteArray& name);

} // namespace quorl
