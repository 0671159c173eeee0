#pragma once

// The toolbar's cycle buttons: the next preview source, device size preset and simulated
// language. Pure functions.

#include "editor_builders/preview_toolbar_data.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

// The source after `current` in the ring [active tab (none), each configuration]: nothing to do
// (the outer none) with fewer than two entries; a name not in the ring is followed by the
// active tab.
[[nodiscard]] std::optional<std::optional<QString>>
nextPreviewSource(const QStringList& configurationNames, const std::optional<QString>& current);

// The locale after `current` in the list, wrapping round; one not in the list is followed by the
// first; none without locales.
[[nodiscard]] std::optional<QString> nextLocale(const QStringList& locales,
                                                const std::optional<QString>& current);

// The preset after the one of that name in the list, wrapping round; an unknown name is followed
// by the first one.
[[nodiscard]] const DeviceSizePreset& nextPreset(const QString& currentName);

} // namespace quorl
