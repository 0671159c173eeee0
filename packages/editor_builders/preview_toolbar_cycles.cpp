/*
 * Finds the current entry by name and steps one place on, falling back to a fixed entry for an
 * unknown name, so that a stale choice never blocks a toolbar button.
 */
#include "editor_builders/preview_toolbar_cycles.h"

namespace quorl {

std::optional<std::optional<QString>>
nextPreviewSource(const QStringList& configurationNames, const std::optional<QString>& current)
{
    if (configurationNames.size() + 1 < 2)
        return std::nullopt;
    if (!current)
        return std::optional<QString>(configurationNames.first());
    const qsizetype position = configurationNames.indexOf(*current);
    // The last name and an unknown one both lead to the active tab: an outer value that holds an
    // inner none, unlike the nullopt above.
    if (position < 0 || position + 1 >= configurationNames.size())
        return std::optional<QString>();
    return std::optional<QString>(configurationNames[position + 1]);
}

std::optional<QString> nextLocale(const QStringList& locales,
                                  const std::optional<QString>& current)
{
    if (locales.isEmpty())
        return std::nullopt;
    const qsizetype position = current ? locales.indexOf(*current) : -1;
    if (position < 0)
        return locales.first();
    return locales[(position + 1) % locales.size()];
}

const DeviceSizePreset& nextPreset(const QString& currentName)
{
    const auto& presets = deviceSizePresets();
    qsizetype position = -1;
    for (qsizetype i = 0; i < qsizetype(presets.size()); ++i)
        if (presets[size_t(i)].name == currentName)
            position = i;
    // An unknown name leaves position at -1, so (-1 + 1) % 12 picks the first preset.
    return presets[size_t((position + 1) % qsizetype(presets.size()))];
}

} // namespace quorl
