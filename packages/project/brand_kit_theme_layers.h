#pragma once

// Where a project's theme comes from, per mode, in layer order: the compiled brand-kit theme
// first (when the project uses a kit), then the project's own theme file.

#include "project/named_entries.h"

#include <QStringList>

namespace quorl {

// `files` maps modes to the project's own theme files. Without a brand kit each mode has its own
// file alone. With one, "light" and "dark" are added after the project's modes when missing, and
// every mode starts with "data/theme/brandkit/<mode>.json".
[[nodiscard]] NamedEntries<QStringList> brandKitThemeLayers(const NamedEntries<QString>& files,
                                                            bool hasBrandKit);

// "data/theme/brandkit/<mode>.json"
[[nodiscard]] QString brandKitThemePath(const QString& mode);

} // namespace quorl
