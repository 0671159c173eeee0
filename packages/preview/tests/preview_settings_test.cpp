/*
 * Checks the plain functions behind the preview's settings: the size a device preset resolves to,
 * the round trip through the editor's view state, the locales read from file names, the parsing of
 * a size argument, and the source chosen after the manifest changes. The tests call them directly
 * with literal values, so no panel or guest is started. Empty optionals carry meaning here: no
 * fixed size, no match, or nothing to change.
 */
#include "preview/preview_settings.h"
#include "preview/preview_source.h"

#include "editor_core/editor_view_state.h"
#include "project/build_configuration.h"

#include "base/value_map.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(PreviewDeviceSizeTest, PresetsSwapInLandscapeAndMotionFramesWin)
{
    PreviewSettings settings;
    settings.preset = u"iPhone SE"_qs;
    EXPECT_EQ(deviceSizeOf(settings), (PreviewSize{375, 667}));
    settings.landscape = true;
    EXPECT_EQ(deviceSizeOf(settings), (PreviewSize{667, 375}));
    // Landscape is still on, so the empty result also shows that turning the device does not
    // invent a size for a preset that has none.
    settings.preset = u"Responsive"_qs;
    EXPECT_EQ(deviceSizeOf(settings), std::nullopt);
    settings.landscape = false;
    EXPECT_EQ(deviceSizeOf(settings), std::nullopt);
    settings.preset = u"Custom"_qs;
    settings.customWidth = 500;
    settings.customHeight = 300;
    EXPECT_EQ(deviceSizeOf(settings), (PreviewSize{500, 300}));

    BuildConfiguration motion;
    motion.kind = u"motion"_qs;
    // A motion configuration's own frame size beats the chosen preset: 1080x1920 comes out
    // although Desktop would give 1440x900.
    motion.settings.insert(Value(u"frameSize"_qs), Value::list({Value(1080), Value(1920)}));
    settings.preset = u"Desktop"_qs;
    EXPECT_EQ(previewSizeFor(&motion, deviceSizeOf(settings)), (PreviewSize{1080, 1920}));
    BuildConfiguration broken = motion;
    // A zero width makes the frame size unusable, so the result falls back to the size of the
    // Desktop preset.
    broken.settings.insert(Value(u"frameSize"_qs), Value::list({Value(0), Value(1920)}));
    EXPECT_EQ(previewSizeFor(&broken, deviceSizeOf(settings)), (PreviewSize{1440, 900}));
}

TEST(PreviewDeviceSizeTest, SeedsFromTheEditorStateAndFallsBackOnUnknownValues)
{
    EditorViewState state;
    state.previewPreset = u"iphone se"_qs;
    state.previewBrightness = u"sepia"_qs;
    PreviewSettings seeded = PreviewSettings::fromViewState(state);
    EXPECT_EQ(seeded.preset, u"Responsive"_qs) << "letter case counts";
    EXPECT_EQ(seeded.brightness, u"dark"_qs);
    // The state was given no custom size, so 375x667 is the default pair.
    EXPECT_EQ(seeded.customWidth, 375);
    EXPECT_EQ(seeded.customHeight, 667);

    seeded.preset = u"iPad"_qs;
    seeded.landscape = true;
    seeded.locale = u"ru"_qs;
    seeded.source = u"web"_qs;
    // Stored into the same state that held the unknown values, so reading it back also shows that
    // they were replaced.
    seeded.storeInto(state);
    const PreviewSettings again = PreviewSettings::fromViewState(state);
    EXPECT_EQ(again.preset, u"iPad"_qs);
    EXPECT_TRUE(again.landscape);
    EXPECT_EQ(again.locale, u"ru"_qs);
    EXPECT_EQ(again.source, u"web"_qs);
}

TEST(PreviewLocaleTest, StringFilesGiveSortedLocalesAndTheSystemPicksAmongThem)
{
    // The code is the part after the underscore, or the whole base name. "ru.json" and
    // "app_ru.ARB" both give "ru", which is listed once, and the extension's letter case does not
    // matter. ".json" has no name to take a code from.
    EXPECT_EQ(localesOfStringFiles({{u"strings_en.arb"_qs, false},
                                    {u"ru.json"_qs, false},
                                    {u"notes.txt"_qs, false},
                                    {u".json"_qs, false},
                                    {u"de"_qs, true},
                                    {u"app_ru.ARB"_qs, false}}),
              (QStringList{u"en"_qs, u"ru"_qs}));
    // The system's languages are tried in order: "de-DE" matches nothing in the list, then "ru-RU"
    // matches "ru" by its language part.
    EXPECT_EQ(systemMatchedLocale({u"en"_qs, u"ru"_qs}, {u"de-DE"_qs, u"ru-RU"_qs}), u"ru"_qs);
    EXPECT_EQ(systemMatchedLocale({}, {u"ru-RU"_qs}), std::nullopt);
}

TEST(PreviewSizeArgumentTest, ReadsWholeSizesWithinLimits)
{
    EXPECT_EQ(parsePreviewSize(u"390x844"_qs), (PreviewSize{390, 844}));
    for (const QString& bad :
         {u"390"_qs, u"0x10"_qs, u"10x"_qs, u"-1x5"_qs, u"20000x10"_qs, u"3.5x4"_qs})
        EXPECT_EQ(parsePreviewSize(bad), std::nullopt) << bad.toStdString();
}

TEST(PreviewSourceTest, ASourceLeftOutOfTheManifestHealsToTheSelectedOrFirstOrActiveTab)
{
    struct Case {
        const char* name;
        QStringList names;
        std::optional<QString> source;
        std::optional<QString> selected;
        // The outer optional tells whether the source has to change at all; the inner one is the
        // new source, and is empty for the active tab.
        std::optional<std::optional<QString>> expected;
    };
    const Case cases[] = {
        {"still there", {u"app"_qs}, u"app"_qs, std::nullopt, std::nullopt},
        {"active tab stays", {u"app"_qs}, std::nullopt, std::nullopt, std::nullopt},
        {"the selected one",
         {u"app"_qs, u"web"_qs},
         u"old"_qs,
         u"web"_qs,
         std::optional<QString>(u"web"_qs)},
        {"the first one",
         {u"app"_qs, u"web"_qs},
         u"old"_qs,
         u"gone"_qs,
         std::optional<QString>(u"app"_qs)},
        {"none left", {}, u"old"_qs, std::nullopt, std::optional<QString>()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto healed = previewSourceAfterManifestChange(c.names, c.source, c.selected);
        // Must hold before the block below, which dereferences `c.expected` whenever `healed` has
        // a value.
        ASSERT_EQ(healed.has_value(), c.expected.has_value());
        if (healed) {
            EXPECT_EQ(healed->first, *c.expected);
        }
    }
    EXPECT_EQ(previewSourceAfterManifestChange({}, u"old"_qs, std::nullopt)->second,
              u"Источника превью «old» больше нет в project.json — превью переключено на "
              u"«Active tab» (конфигураций в project.json не осталось)."_qs);
}

TEST(PreviewSourceTest, PagesTargetsAndTheNothingToShowHint)
{
    const QString root = u"/p"_qs;
    EXPECT_EQ(pageNameOf(u"/p/quorl/pages/about.quorl"_qs, root), u"pages/about"_qs);
    EXPECT_EQ(pageNameOf(u"/p/data/x.quorl"_qs, root), std::nullopt);
    EXPECT_TRUE(previewTarget(false, std::nullopt, std::nullopt).nothingToShow);
    EXPECT_FALSE(previewTarget(true, std::nullopt, std::nullopt).nothingToShow);
    EXPECT_EQ(previewTarget(true, u"about"_qs, std::nullopt).page, u""_qs);
    // An empty page stands for the open file itself, so its own path becomes the entry.
    EXPECT_EQ(previewEntryPath(u""_qs, u"/p/a.quorl"_qs), u"/p/a.quorl"_qs);

    const QString one = previewNothingToShowHint({u"app"_qs});
    EXPECT_TRUE(one.contains(u"quorl_set_preview_source {source:\"app\"}"_qs));
    // "ещё" introduces the list of further configurations, which must be absent when there is only
    // one.
    EXPECT_FALSE(one.contains(u"ещё"_qs));
    const QString three = previewNothingToShowHint({u"app"_qs, u"web"_qs, u"film"_qs});
    EXPECT_TRUE(three.contains(u" (ещё: web, film) — либо откройте файл"_qs));
    EXPECT_TRUE(previewNothingToShowHint({}).contains(u"Конфигураций в project.json тоже нет"_qs));
}

} // namespace
} // namespace quorl
