#pragma once

// The preview's device size, appearance and language settings: the size a preset gives, the size
// a motion scene fixes, the languages a project's strings folder offers, the system's match
// among them, and the settings as the project's editor state stores them. Pure functions and a
// plain record; the panel holds one.

#include "editor_builders/preview_toolbar_data.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

struct BuildConfiguration;
struct EditorViewState;

struct PreviewSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const PreviewSize&, const PreviewSize&) = default;
};

struct PreviewSettings {
    std::optional<QString> source;
    QString preset = QStringLiteral("Responsive");
    bool landscape = false;
    double customWidth = 375;
    double customHeight = 667;
    QString brightness = QStringLiteral("dark");
    std::optional<QString> locale;

    // From the project's editor state: an unknown preset (letter case counts) is "Responsive".
    [[nodiscard]] static PreviewSettings fromViewState(const EditorViewState& state);
    void storeInto(EditorViewState& state) const;
};

// The preset of exactly that name, else "Responsive".
[[nodiscard]] const DeviceSizePreset& presetByName(const QString& name);
// The preset's size, swapped in landscape; none for a preset without one.
[[nodiscard]] std::optional<PreviewSize> presetSize(const DeviceSizePreset& preset, bool landscape);
// The chosen device's size ("Custom" takes the custom size); none for "Responsive".
[[nodiscard]] std::optional<PreviewSize> deviceSizeOf(const PreviewSettings& settings);
// A motion configuration's frame size wins over the device.
[[nodiscard]] std::optional<PreviewSize> previewSizeFor(const BuildConfiguration* configuration,
                                                        std::optional<PreviewSize> deviceSize);

// The locales of a strings folder's files ("app_ru.arb" and "ru.json" give "ru"), sorted.
[[nodiscard]] QStringList
localesOfStringFiles(const std::vector<std::pair<QString, bool>>& entries);
// The available locale the system's preferred languages match best; none without locales.
[[nodiscard]] std::optional<QString> systemMatchedLocale(const QStringList& available,
                                                         const QStringList& systemLocales);

// "WxH" of `quorl preview --size`, both whole numbers from 1 to 10000.
[[nodiscard]] std::optional<PreviewSize> parsePreviewSize(const QString& text);

} // namespace quorl
