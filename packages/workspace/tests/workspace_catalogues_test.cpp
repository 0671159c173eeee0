// The workspace's catalogues: read on the worker and swapped whole, theme origins per layer,
// one change notice per real change, bursts of file events folded, and rebuilds for a project
// that is no longer open dropped.

#include "workspace_test_support.h"

#include "workspace/workspace_catalogues.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "base/json.h"
#include "base/value.h"

#include <QFile>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

namespace quorl::workspace_test {
namespace {

// Text that does not decode gives a default Value instead of stopping the test, so a typo in a
// literal shows up only in later expectations.
Value json(const QString& text)
{
    return decodeJson(text).value_or(Value());
}

// QSet has no fixed iteration order, so lists made from it are sorted before they are compared.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

class WorkspaceCataloguesTest : public EngineTest {
protected:
    // Drives the fake clock and the Qt event loop until no rebuild is running or waiting. The wait
    // ends by itself after ten seconds, so the state is checked once more to turn a hang into a
    // failure.
    void settle(WorkspaceCatalogues& catalogues)
    {
        runUntil(*clock, [&] { return !catalogues.filesBusy(); });
        EXPECT_FALSE(catalogues.filesBusy());
    }
};

// Covers the whole path of a file rebuild: switching the root, reading on the worker, and
// publishing new asset and font snapshots on this thread.
TEST_F(WorkspaceCataloguesTest, AssetsAndFontsOfTheProjectArePublishedFromTheWorker)
{
    ProjectFolder project;
    project.write(u"images/logo.png"_qs, u"png"_qs);
    // This file and the thumbnail below must stay out of the asset list; the second shows that a
    // dot folder counts at any depth.
    project.write(u".git/config"_qs, u"x"_qs);
    project.write(u"images/.cache/thumb.png"_qs, u"x"_qs);
    // The default locale "en" asks for Latin and the supported "ru" for Cyrillic, which gives the
    // two required scripts checked below.
    project.write(u"project.json"_qs, uR"({"locales": {"default": "en", "supported": ["ru"]}})"_qs);
    // The font's path starts with a slash but means a file under the project root, the one copied
    // in next.
    project.write(u"data/fonts/fonts.json"_qs, uR"({"Inter": "/data/fonts/inter.ttf"})"_qs);
    // A real font is needed here, since coverage is worked out from the font and not from its
    // name.
    QFile::copy(QStringLiteral(WORKSPACE_LATIN_FONT), project.path(u"data/fonts/inter.ttf"_qs));

    WorkspaceCatalogues catalogues;
    int filesNotices = 0;
    Subscription listening = catalogues.filesChanged.addListener([&] { ++filesNotices; });
    // Holding the old snapshot keeps it alive, so the pointer comparison below cannot be fooled by
    // a reused address.
    const auto before = catalogues.assetCatalog();
    catalogues.setProjectRoot(project.root());
    settle(catalogues);

    EXPECT_NE(catalogues.assetCatalog(), before) << "swapped whole";
    EXPECT_EQ(sorted(catalogues.assetCatalog()->paths()),
              QStringList({u"data/fonts/fonts.json"_qs, u"data/fonts/inter.ttf"_qs,
                           u"images/logo.png"_qs, u"project.json"_qs}))
        << "no path with a segment starting with a dot";
    const auto fonts = catalogues.fontCatalog();
    EXPECT_EQ(sorted(fonts->families()), QStringList{u"Inter"_qs});
    EXPECT_EQ(fonts->coverage().value(u"Inter"_qs), QStringList{u"latin"_qs});
    EXPECT_EQ(fonts->requiredScripts(), QStringList({u"latin"_qs, u"cyrillic"_qs}));
    EXPECT_EQ(filesNotices, 2) << "the switch empties the snapshots, the rebuild fills them";

    // There is no settle after this: closing the project has to empty both catalogues at once, not
    // when a rebuild returns.
    catalogues.setProjectRoot(std::nullopt);
    EXPECT_TRUE(catalogues.assetCatalog()->isEmpty());
    EXPECT_TRUE(catalogues.fontCatalog()->isEmpty());
}

// A token's value comes from the resolved theme passed to rebuildTheme, while its origin comes
// from looking it up in the layers of the current mode. The same theme is used for both modes, so
// differences in origin can come only from the layers.
TEST_F(WorkspaceCataloguesTest, ThemeTokensCarryTheLayerTheyComeFromInEachMode)
{
    ProjectFolder project;
    project.write(u"data/theme/light.json"_qs,
                  uR"({"brightness": "light", "colors": {"brand": "#112233"}})"_qs);
    project.write(u"data/theme/dark.json"_qs, uR"({"colors": {"surface": "#000000"}})"_qs);
    project.write(u"data/theme/brandkit/light.json"_qs, uR"({"colors": {"accent": "#445566"}})"_qs);
    project.write(u"data/theme/brandkit/dark.json"_qs, uR"({"colors": {"accent": "#778899"}})"_qs);
    // Kit first and project last in each mode, the order by which the two origins are told apart.
    QuorlThemeLayers layers{
        {u"light"_qs, {u"data/theme/brandkit/light.json"_qs, u"data/theme/light.json"_qs}},
        {u"dark"_qs, {u"data/theme/brandkit/dark.json"_qs, u"data/theme/dark.json"_qs}}};
    const Value theme = json(uR"({"mode": "light", "brightness": "light", "sizeClass": "compact",
        "colors": {"brand": "#112233", "accent": "#445566", "surface": "#FFFFFF"},
        "spacing": {"md": 8}})"_qs);

    struct Case {
        const char* mode;
        QHash<QString, QString> origins;
    };
    // "colors.brand" is defined only in the light project layer, so it is "project" in light and
    // "base" in dark. "colors.surface" goes the other way. Entries such as "mode" and "brightness"
    // are marked "builtin" and not traced to a layer.
    const Case cases[] = {
        {"light",
         {{u"mode"_qs, u"builtin"_qs},
          {u"sizeClass"_qs, u"builtin"_qs},
          {u"colors.brand"_qs, u"project"_qs},
          {u"colors.accent"_qs, u"kit"_qs},
          {u"colors.surface"_qs, u"base"_qs},
          {u"spacing.md"_qs, u"base"_qs}}},
        {"dark",
         {{u"brightness"_qs, u"builtin"_qs},
          {u"colors.brand"_qs, u"base"_qs},
          {u"colors.accent"_qs, u"kit"_qs},
          {u"colors.surface"_qs, u"project"_qs}}},
    };
    WorkspaceCatalogues catalogues;
    catalogues.setProjectRoot(project.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The layers and mode are set before the rebuild, which takes its origins from them.
        catalogues.setThemeLayers(layers, QString::fromLatin1(c.mode));
        catalogues.rebuildTheme(theme, {u"title"_qs});
        const auto catalog = catalogues.themeCatalog();
        for (auto origin = c.origins.begin(); origin != c.origins.end(); ++origin)
            EXPECT_EQ(catalog->tokens().value(origin.key()).origin, origin.value())
                << origin.key().toStdString();
        EXPECT_EQ(catalog->tokens().value(u"colors.brand"_qs).value, u"#112233"_qs);
        EXPECT_TRUE(catalog->groups().contains(u"colors"_qs));
        EXPECT_EQ(catalog->strings(), QStringList{u"title"_qs});
    }
    // Switching the root also started a file rebuild on the worker; it is waited for before the
    // catalogues and the folder go away.
    settle(catalogues);
}

// The count runs 1, 1, 2, 3, 4 over the five rebuilds: only the second, with equal content in a
// newly decoded value, raises nothing.
TEST_F(WorkspaceCataloguesTest, ThemeChangedIsRaisedOncePerRealChange)
{
    WorkspaceCatalogues catalogues;
    int changes = 0;
    Subscription listening = catalogues.themeChanged.addListener([&] { ++changes; });
    const Value theme = json(uR"({"colors": {"primary": "#FF0000"}})"_qs);

    catalogues.rebuildTheme(theme, {u"a"_qs});
    // Kept to check identity and not just equality: readers that compare pointers must see no
    // change after an equal rebuild.
    const auto first = catalogues.themeCatalog();
    catalogues.rebuildTheme(json(uR"({"colors": {"primary": "#FF0000"}})"_qs), {u"a"_qs});
    EXPECT_EQ(changes, 1) << "an equal catalogue is no change";
    EXPECT_EQ(catalogues.themeCatalog(), first) << "and keeps the old object";
    catalogues.rebuildTheme(theme, {u"a"_qs, u"b"_qs});
    EXPECT_EQ(changes, 2) << "a new string key is one";
    catalogues.rebuildTheme(json(uR"({"colors": {"primary": "#00FF00"}})"_qs), {u"a"_qs, u"b"_qs});
    EXPECT_EQ(changes, 3) << "a new value is one";
    // A theme that is not a map gives an empty catalogue. That differs from the one before, so it
    // counts as a change.
    catalogues.rebuildTheme(Value(u"not a map"_qs), {});
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(catalogues.themeCatalog()->isEmpty());
}

// The gate holds the first read on the worker while the events arrive, which makes the overlap
// certain instead of a matter of timing.
TEST_F(WorkspaceCataloguesTest, ABurstOfFileEventsGivesAtMostTwoRebuilds)
{
    ProjectFolder project;
    // Atomic because the reader runs on a pool thread while the test reads the count here.
    std::atomic<int> reads{0};
    // Declared before the pool and the catalogues so that it is destroyed after them; a reader
    // still running at the end would otherwise use a dead semaphore.
    QSemaphore gate;
    QThreadPool pool;
    WorkspaceCatalogues catalogues({.readAssets =
                                        [&](const QString& root) {
                                            ++reads;
                                            gate.acquire();
                                            return assetCatalogOf(root);
                                        },
                                    .readFonts = {},
                                    .worker = &pool});
    catalogues.setProjectRoot(project.root());
    // Together with the root switch this makes 51 requests. The first is being read and the other
    // fifty fold into one that follows it.
    for (int event = 0; event < 50; ++event)
        catalogues.rebuildFiles();
    // More permits than the 51 reads that could happen without folding, so such a failure shows as
    // a wrong count and not as a blocked worker.
    gate.release(100);
    settle(catalogues);
    EXPECT_EQ(reads.load(), 2) << "the running rebuild and one queued for the newest state";
    EXPECT_EQ(catalogues.fileRebuilds(), 2);
}

// The root is switched twice while the reader is held at the gate, so a result for the first
// folder can arrive only after the second is already open.
TEST_F(WorkspaceCataloguesTest, ARebuildForAnEarlierProjectPublishesNothing)
{
    ProjectFolder first;
    ProjectFolder second;
    first.write(u"a.png"_qs, u"a"_qs);
    second.write(u"b.png"_qs, u"b"_qs);
    QSemaphore gate;
    QThreadPool pool;
    WorkspaceCatalogues catalogues({.readAssets =
                                        [&](const QString& root) {
                                            gate.acquire();
                                            return assetCatalogOf(root);
                                        },
                                    .readFonts = {},
                                    .worker = &pool});
    // Neither reader can get past the gate yet, so nothing from this folder can be published
    // before the next switch.
    catalogues.setProjectRoot(first.root());
    catalogues.setProjectRoot(second.root());
    int published = 0;
    // Added after both switches, so the notices for emptying the snapshots are not counted. The
    // single one expected is the second project's rebuild. The check inside runs at the moment of
    // each notice, which would catch a wrong list even if it were replaced later.
    Subscription listening = catalogues.filesChanged.addListener([&] {
        ++published;
        EXPECT_TRUE(catalogues.assetCatalog()->isEmpty() ||
                    catalogues.assetCatalog()->has(u"b.png"_qs))
            << "the first project's files never show in the second";
    });
    gate.release(10);
    settle(catalogues);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(sorted(catalogues.assetCatalog()->paths()), QStringList{u"b.png"_qs});
}

// Here nobody calls rebuildTheme; the theme comes from the readTheme function, and its result is
// compared with the published catalogue in the same way.
TEST_F(WorkspaceCataloguesTest, WithoutAThemeControllerTheThemeIsReadFromTheFiles)
{
    ProjectFolder project;
    project.write(u"data/theme/light.json"_qs, uR"({"colors": {"primary": "#FF0000"}})"_qs);
    WorkspaceCatalogues catalogues(
        {.readTheme = [](const QString& root) { return projectThemeCatalogOf(root); }});
    int changes = 0;
    Subscription listening = catalogues.themeChanged.addListener([&] { ++changes; });
    // Opening the project is enough to start the first theme read, without a call to
    // rebuildThemeFromFiles.
    catalogues.setProjectRoot(project.root());
    settle(catalogues);
    EXPECT_TRUE(catalogues.themeCatalog()->tokens().contains(u"colors.primary"_qs));
    EXPECT_FALSE(catalogues.themeCatalog()->tokens().contains(u"colors.brand"_qs));
    EXPECT_EQ(changes, 1);

    catalogues.rebuildThemeFromFiles();
    settle(catalogues);
    EXPECT_EQ(changes, 1) << "the same files are no change";

    project.write(u"data/theme/light.json"_qs,
                  uR"({"colors": {"primary": "#FF0000", "brand": "#112233"}})"_qs);
    catalogues.rebuildThemeFromFiles();
    settle(catalogues);
    // The origin is worked out as well, although no layers were set by hand.
    EXPECT_EQ(catalogues.themeCatalog()->tokens().value(u"colors.brand"_qs).origin, u"project"_qs);
    EXPECT_EQ(changes, 2);
}

// Separates input that is bad for the moment, which keeps the last good state, from a layer that
// was really removed, which has to take effect.
TEST_F(WorkspaceCataloguesTest, BadInputLeavesThePreviousCataloguesInPlace)
{
    ProjectFolder project;
    project.write(u"images/a.png"_qs, u"a"_qs);
    project.write(u"data/theme/light.json"_qs, uR"({"colors": {"brand": "#112233"}})"_qs);
    // Read by the worker's reader, so it is changed only after settle, when no rebuild is running.
    bool overBudget = false;
    WorkspaceCatalogues catalogues({.readAssets = [&](const QString& root) {
        // An empty listing is what the reader gives for a project over its budget, and it must not
        // replace the files already published.
        return overBudget ? QuorlAssetCatalog() : assetCatalogOf(root);
    }});
    catalogues.setProjectRoot(project.root());
    settle(catalogues);
    const QuorlThemeLayers layers{{u"light"_qs, {u"data/theme/light.json"_qs}}};
    const Value theme = json(uR"({"colors": {"brand": "#112233"}})"_qs);
    catalogues.setThemeLayers(layers, u"light"_qs);
    catalogues.rebuildTheme(theme, {});
    ASSERT_EQ(catalogues.themeCatalog()->tokens().value(u"colors.brand"_qs).origin, u"project"_qs);

    // A layer caught half written, and a project grown past the listing's budget.
    project.write(u"data/theme/light.json"_qs, uR"({"colors": {"brand": )"_qs);
    // The layer list is the same as before; it is set again so that the changed file is taken into
    // account.
    catalogues.setThemeLayers(layers, u"light"_qs);
    catalogues.rebuildTheme(theme, {});
    // The file no longer decodes, yet the token keeps the origin from the last good read and does
    // not drop to "base".
    EXPECT_EQ(catalogues.themeCatalog()->tokens().value(u"colors.brand"_qs).origin, u"project"_qs);
    overBudget = true;
    catalogues.rebuildFiles();
    settle(catalogues);
    EXPECT_TRUE(catalogues.assetCatalog()->has(u"images/a.png"_qs));

    // A layer that is gone no longer defines anything.
    QFile::remove(project.path(u"data/theme/light.json"_qs));
    catalogues.setThemeLayers(layers, u"light"_qs);
    catalogues.rebuildTheme(theme, {});
    // The token itself is still in the theme that was passed in. Only its origin changes, because
    // no layer defines it now.
    EXPECT_EQ(catalogues.themeCatalog()->tokens().value(u"colors.brand"_qs).origin, u"base"_qs);
}

// The keys come in the order of the map whatever the type of their value, so the number counts
// too. A value that is not a map has no keys.
TEST(StringKeysTest, KeysOfTheStringsMapExceptCallables)
{
    const Value strings = decodeJson(uR"({"title": "T", "count": 2})"_qs).value_or(Value());
    EXPECT_EQ(stringKeysOf(strings), QStringList({u"title"_qs, u"count"_qs}));
    EXPECT_TRUE(stringKeysOf(Value(u"x"_qs)).isEmpty());
}

} // namespace
} // namespace quorl::workspace_test
