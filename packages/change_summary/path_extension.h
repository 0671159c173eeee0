#pragma once

#include <QString>
#include <QStringView>

namespace quorl {

// The lower-cased extension of a path's last segment, dot included (".json"); empty when the
// segment has no dot or its only dot opens it (".gitignore"). Slashes and backslashes both
// separate segments.
[[nodiscard]] QString lowerExtensionOf(QStringView path);

// True for ".json" and ".arb" files: the files whose objects are compared and merged by key.
[[nodiscard]] bool hasJsonObjectExtension(QStringView path);

} // namespace quorl
