// Where the project's theme comes from (configuration over manifest over the data/theme folder,
// over the brand kit's layer), what leads outside the project, and which layer a token is from.

#include "workspace_test_support.h"

#include "workspace/theme_sources.h"

#include <QFile>

namespace quorl::workspace_test {
namespace {

// Builds the expected layers in the order written. The tests rely on that order, both for the
// modes and for the files within a mode, where the brand kit's file comes before the project's
// own.
QuorlThemeLayers layers(std::initializer_list<std::pair<const char16_t*, QStringList>> entries)
{
    QuorlThemeLayers result;
    for (const auto& [mode, files] : entries)
        result.emplace_back(QString::fromUtf16(mode), files);
    return result;
}

TEST(ThemeSourcesTest, ConfigurationOverManifestOverTheThemeFolder)
{
    struct Case {
        const char* name;
        // Empty means no project.json is written at all, which is a different path from a manifest
        // without a theme.
        QString manifest;
        QString selected;
        QuorlThemeLayers expected;
    };
    // Only a fragment of an object: the cases that use it put a "theme" entry before it and the
    // closing brace after it. "web" has a theme of its own and "plain" has none, so selecting one
    // or the other shows both sides of the fallback.
    const QString configurations = uR"("configurations": [
             {"name": "web", "target": "web", "theme": {"light": "themes/web.json"}},
             {"name": "plain", "target": "web"}])"_qs;
    // In the first case app_dark.json sorts before light.json and its key is the text after the
    // last underscore, so "dark" comes first. Manifest themes list light before dark instead. The
    // "web" case has no dark entry at all, because a configuration's theme replaces the manifest's
    // as a whole and is not merged mode by mode.
    const Case cases[] = {
        {"no manifest: the folder's files by key, in name order", QString(), QString(),
         layers({{u"dark", {u"data/theme/app_dark.json"_qs}},
                 {u"light", {u"data/theme/light.json"_qs}}})},
        {"the manifest's theme", uR"({"theme": {"light": "t/l.json", "dark": "t/d.json"}})"_qs,
         QString(), layers({{u"light", {u"t/l.json"_qs}}, {u"dark", {u"t/d.json"_qs}}})},
        {"one text names both modes", uR"({"theme": "t/one.json"})"_qs, QString(),
         layers({{u"light", {u"t/one.json"_qs}}, {u"dark", {u"t/one.json"_qs}}})},
        {"the selected configuration's theme wins",
         uR"({"theme": "t/one.json", )"_qs + configurations + u"}"_qs, u"web"_qs,
         layers({{u"light", {u"themes/web.json"_qs}}})},
        {"a configuration without a theme falls back to the manifest's",
         uR"({"theme": "t/one.json", )"_qs + configurations + u"}"_qs, u"plain"_qs,
         layers({{u"light", {u"t/one.json"_qs}}, {u"dark", {u"t/one.json"_qs}}})},
        {"a brand kit goes under every mode",
         uR"({"theme": {"light": "t/l.json"}, "brandKit": {"uid": "kit-1"}})"_qs, QString(),
         layers({{u"light", {u"data/theme/brandkit/light.json"_qs, u"t/l.json"_qs}},
                 {u"dark", {u"data/theme/brandkit/dark.json"_qs}}})},
    };
    // The theme folder is filled in every case, so the cases with a manifest also show that its
    // files are ignored once a theme is named. The text file checks the "*.json" filter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFolder project;
        project.write(u"data/theme/light.json"_qs, u"{}"_qs);
        project.write(u"data/theme/app_dark.json"_qs, u"{}"_qs);
        project.write(u"data/theme/notes.txt"_qs, u"-"_qs);
        if (!c.manifest.isEmpty())
            project.write(u"project.json"_qs, c.manifest);
        // The files the manifests name, such as t/l.json, do not exist on disk. Choosing layers
        // only checks where a path leads, not whether something is there.
        const ProjectThemeSources sources = projectThemeSourcesOf(project.root(), c.selected);
        EXPECT_EQ(sources.layers, c.expected);
        EXPECT_TRUE(sources.outside.isEmpty());
    }
}

TEST(ThemeSourcesTest, ThemeFilesOutsideTheProjectAreNotLayered)
{
    ProjectFolder project;
    ProjectFolder elsewhere;
    elsewhere.write(u"secret.json"_qs, u"{\"colors\": {\"primary\": \"#000000\"}}"_qs);
    // The link's own path looks like an ordinary relative one, so only following it shows that it
    // leaves the project.
    ASSERT_TRUE(QFile::link(elsewhere.path(u"secret.json"_qs), project.path(u"linked.json"_qs)));
    project.write(u"project.json"_qs, uR"({"theme": {"light": ")"_qs +
                                          elsewhere.path(u"secret.json"_qs) +
                                          uR"(", "dark": "../x/dark.json"}})"_qs);
    // An absolute path and one that climbs with ".." are both refused. Refusal comes after the
    // source has been chosen, so losing both files leaves no layers instead of falling back to
    // another source.
    ProjectThemeSources sources = projectThemeSourcesOf(project.root());
    EXPECT_TRUE(sources.layers.empty());
    // Refused paths are reported as the manifest spells them, light before dark.
    EXPECT_EQ(sources.outside,
              QStringList({elsewhere.path(u"secret.json"_qs), u"../x/dark.json"_qs}));

    project.write(u"project.json"_qs,
                  uR"({"theme": {"light": "linked.json", "dark": "d.json"}})"_qs);
    // One refused mode does not take the other with it: dark keeps its layer although light is
    // dropped.
    sources = projectThemeSourcesOf(project.root());
    EXPECT_EQ(sources.layers, layers({{u"dark", {u"d.json"_qs}}})) << "a link out is refused";
    EXPECT_EQ(sources.outside, QStringList{u"linked.json"_qs});
}

// With two files the first is the kit's and the last is the project's. A single file counts as the
// project's, so "dark" has no kit path, and a mode that is not listed has neither.
TEST(ThemeSourcesTest, LayerPathsAreTheLastAndTheFirstOfAMode)
{
    const QuorlThemeLayers given =
        layers({{u"light", {u"kit.json"_qs, u"own.json"_qs}}, {u"dark", {u"dark.json"_qs}}});
    EXPECT_EQ(themeLayerPaths(given, u"light"_qs).project, u"own.json"_qs);
    EXPECT_EQ(themeLayerPaths(given, u"light"_qs).kit, u"kit.json"_qs);
    EXPECT_EQ(themeLayerPaths(given, u"dark"_qs).project, u"dark.json"_qs);
    EXPECT_FALSE(themeLayerPaths(given, u"dark"_qs).kit);
    EXPECT_FALSE(themeLayerPaths(given, u"sepia"_qs).project);
}

TEST(ThemeSourcesTest, TokenProvenanceNamesTheLayerThatDefinesEachToken)
{
    ProjectFolder project;
    project.write(
        u"own.json"_qs,
        uR"({"brightness": "light", "colors": {"brand": "#112233"}, "spacing": {"md": 8}})"_qs);
    project.write(u"kit.json"_qs, uR"({"colors": {"accent": "#445566"}, "radius": 4})"_qs);
    // "dark" is listed with no files, which must count the same as a mode that is not listed.
    const QuorlThemeLayers given =
        layers({{u"light", {u"kit.json"_qs, u"own.json"_qs}}, {u"dark", {}}});

    EXPECT_FALSE(tokenProvenance(project.root(), given, u"dark"_qs, {u"colors.brand"_qs}))
        << "no project layer gives none";
    EXPECT_FALSE(tokenProvenance(project.root(), {}, u"light"_qs, {u"colors.brand"_qs}));

    // Colours are asked for both by full path and by bare key, and both forms must find the layer.
    // The last two names end as "base" for different reasons: own.json does contain "brightness",
    // but it is not counted among a layer's tokens, while "colors.surface" is in neither file.
    const auto provenance = tokenProvenance(project.root(), given, u"light"_qs,
                                            {u"colors.brand"_qs, u"brand"_qs, u"spacing.md"_qs,
                                             u"accent"_qs, u"colors.accent"_qs, u"radius"_qs,
                                             u"brightness"_qs, u"colors.surface"_qs});
    ASSERT_TRUE(provenance);
    const QHash<QString, QString> expected{
        {u"colors.brand"_qs, u"project"_qs}, {u"brand"_qs, u"project"_qs},
        {u"spacing.md"_qs, u"project"_qs},   {u"accent"_qs, u"kit"_qs},
        {u"colors.accent"_qs, u"kit"_qs},    {u"radius"_qs, u"kit"_qs},
        {u"brightness"_qs, u"base"_qs},      {u"colors.surface"_qs, u"base"_qs}};
    EXPECT_EQ(*provenance, expected);
}

// A valid array, cut-off JSON, a missing file and a path out of the project all give the same
// empty set, so callers need no separate error case.
TEST(ThemeSourcesTest, ALayerThatIsNotAJsonObjectHasNoLeaves)
{
    ProjectFolder project;
    project.write(u"list.json"_qs, u"[1, 2]"_qs);
    project.write(u"broken.json"_qs, u"{\"colors\": "_qs);
    EXPECT_TRUE(themeLayerFileLeaves(project.root(), u"list.json"_qs).isEmpty());
    EXPECT_TRUE(themeLayerFileLeaves(project.root(), u"broken.json"_qs).isEmpty());
    EXPECT_TRUE(themeLayerFileLeaves(project.root(), u"missing.json"_qs).isEmpty());
    EXPECT_TRUE(themeLayerFileLeaves(project.root(), u"../outside.json"_qs).isEmpty());
}

} // namespace
} // namespace quorl::workspace_test
