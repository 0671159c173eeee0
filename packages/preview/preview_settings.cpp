/*
 * Turns stored or typed preview settings into values the panel can use, mainly a size or a locale.
 * A size is found in two steps: deviceSizeOf() resolves the preset name and orientation, then
 * previewSizeFor() lets a motion scene override the result. An empty optional size means that no
 * fixed size applies, and it is passed along as such.
 */
#include "preview/preview_settings.h"

#include "common/accept_language.h"
#include "editor_core/editor_view_state.h"
#include "project/build_configuration.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

PreviewSettings PreviewSettings::fromViewState(const EditorViewState& state)
{
    PreviewSettings settings;
    settings.source = state.previewSource;
    // An unknown or missing name is replaced here, so a later storeInto() writes the replacement
    // back to the editor state.
    settings.preset = presetByName(state.previewPreset.value_or(QString())).name;
    settings.landscape = state.previewLandscape;
    settings.brightness = state.previewBrightness == u"light" ? u"light"_qs : u"dark"_qs;
    settings.locale = state.previewLocale;
    settings.customWidth = state.previewCustomWidth.value_or(375);
    settings.customHeight = state.previewCustomHeight.value_or(667);
    return settings;
}

void PreviewSettings::storeInto(EditorViewState& state) const
{
    state.previewSource = source;
    state.previewPreset = preset;
    state.previewLandscape = landscape;
    state.previewBrightness = brightness;
    state.previewLocale = locale;
    state.previewCustomWidth = customWidth;
    state.previewCustomHeight = customHeight;
}

const DeviceSizePreset& presetByName(const QString& name)
{
    const std::vector<DeviceSizePreset>& presets = deviceSizePresets();
    for (const DeviceSizePreset& preset : presets)
        if (preset.name == name)
            return preset;
    // The first preset is the fallback, so the list needs at least one entry and "Responsive" has
    // to stay at its head.
    return presets.front();
}

std::optional<PreviewSize> presetSize(const DeviceSizePreset& preset, bool landscape)
{
    if (!preset.width || !preset.height)
        return std::nullopt;
    if (landscape)
        return PreviewSize{double(*preset.height), double(*preset.width)};
    return PreviewSize{double(*preset.width), double(*preset.height)};
}

std::optional<PreviewSize> deviceSizeOf(const PreviewSettings& settings)
{
    const DeviceSizePreset& preset = presetByName(settings.preset);
    if (preset.custom) {
        // The custom size comes from the settings and not from the preset, so it is swapped here:
        // 375 by 667 becomes 667 by 375.
        if (settings.landscape)
            return PreviewSize{settings.customHeight, settings.customWidth};
        return PreviewSize{settings.customWidth, settings.customHeight};
    }
    return presetSize(preset, settings.landscape);
}

std::optional<PreviewSize> previewSizeFor(const BuildConfiguration* configuration,
                                          std::optional<PreviewSize> deviceSize)
{
    // The frame size is taken as it is, without the landscape swap; a motion configuration that
    // has none falls through to the device size.
    if (configuration && configuration->kind == u"motion")
        if (const std::optional<FrameSize> frame = configuration->frameSize())
            return PreviewSize{frame->width, frame->height};
    return deviceSize;
}

QStringList localesOfStringFiles(const std::vector<std::pair<QString, bool>>& entries)
{
    QStringList locales;
    for (const auto& [name, isFolder] : entries) {
        if (isFolder)
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        // Skips names without a dot (-1) and names such as ".json", whose only dot comes first
        // (0).
        if (dot <= 0)
            continue;
        const QString extension = name.mid(dot + 1).toLower();
        if (extension != u"arb" && extension != u"json")
            continue;
        QString locale = name.left(dot);
        // In "app_ru.arb" the dot is at 6 and the underscore at 3, which leaves "ru". "app_.arb"
        // leaves an empty text, dropped below, as is a second file for a locale already listed.
        if (const qsizetype underscore = locale.lastIndexOf(u'_'); underscore >= 0)
            locale = locale.mid(underscore + 1);
        if (!locale.isEmpty() && !locales.contains(locale))
            locales.append(locale);
    }
    std::sort(locales.begin(), locales.end());
    return locales;
}

std::optional<QString> systemMatchedLocale(const QStringList& available,
                                           const QStringList& systemLocales)
{
    if (available.isEmpty())
        return std::nullopt;
    return negotiateAcceptLanguage(acceptLanguageHeader(systemLocales), available);
}

std::optional<PreviewSize> parsePreviewSize(const QString& text)
{
    // At most five digits keep toInt() clear of overflow; the range check below then turns away 0
    // and 10001 to 99999.
    static const QRegularExpression kSize(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = kSize.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > 10000 || height > 10000)
        return std::nullopt;
    return PreviewSize{double(width), double(height)};
}

} // namespace quorl
