// The design system's reads and writes over the project: tokens per mode with their sources, the
// base values that decide how a typed value is checked, and writes that land in the mode's layer.

#include "workspace_test_support.h"

#include "workspace/design_system_source.h"

#include "base/json.h"
#include "base/value.h"

namespace quorl::workspace_test {
namespace {

// Only the light document has "sizeClass", which gives the tests a built-in path to read.
// "spacing.md" is a number in both modes, so text typed for it is checked as a number, while the
// colours are checked as colours.
ValueMap baseDocuments()
{
    const Value documents = decodeJson(uR"({
            "light": {"brightness": "light", "colors": {"primary": "#6750A4", "surface": "#FFFFFF"},
                      "spacing": {"md": 8}, "sizeClass": "expanded"},
            "dark": {"brightness": "dark", "colors": {"primary": "#D0BCFF", "surface": "#141218"},
                     "spacing": {"md": 8}}})"_qs)
                                .value_or(Value());
    return *documents.toMap();
}

// Wires a real controller to sources that read this fixture's fields. The callbacks capture
// `this`, so a test can change `root` after wiring and the next call sees it. The theme controller
// is left empty on purpose, which puts the fallback modes in force.
class DesignSystemSourceTest : public EngineTest {
protected:
    DesignSystemSourceTest()
    {
        wireDesignSystem(controller, {
                                         .projectRoot = [this] { return root; },
                                         .layers = [this] { return layers; },
                                         .baseDocuments = [] { return baseDocuments(); },
                                         .themeController = {},
                                         .refreshThemeSources = [this] { ++refreshes; },
                                     });
    }

    DesignTokenCatalogues read() { return finish(*clock, controller.readTokens()); }

    // Declared before `root`, which is initialised from it.
    ProjectFolder project;
    std::optional<QString> root = project.root();
    // Light lists a kit file and then a project file, dark a project file alone, so a token with
    // the source "kit" can come up in light mode only.
    QuorlThemeLayers layers{
        {u"light"_qs, {u"data/theme/brandkit/light.json"_qs, u"data/theme/light.json"_qs}},
        {u"dark"_qs, {u"data/theme/dark.json"_qs}}};
    DesignSystemController controller;
    // Counts calls of the refresh callback, so a test can tell writes that changed something from
    // refused ones.
    int refreshes = 0;
};

// Writes both light layers but no dark file, so one read covers the merge of three layers and a
// mode whose layer file does not exist.
TEST_F(DesignSystemSourceTest, ReadGivesEachModesTokensWithTheirSources)
{
    project.write(u"data/theme/light.json"_qs,
                  uR"({"brightness": "light", "colors": {"primary": "#112233"}})"_qs);
    // "primary" is in all three layers and "accent" in the kit alone. The first must come out as
    // the project's "#112233", not the kit's "#999999" or the base's "#6750A4"; the second shows
    // that a kit token survives the merge.
    project.write(u"data/theme/brandkit/light.json"_qs,
                  uR"({"colors": {"primary": "#999999", "accent": "#445566"}})"_qs);
    const DesignTokenCatalogues catalogues = read();
    ASSERT_EQ(catalogues.size(), 2u);
    const DesignTokenCatalogue& light = catalogues.at(u"light"_qs);
    EXPECT_EQ(light.value(u"colors.primary"_qs), (DesignToken{u"#112233"_qs, u"project"_qs}));
    EXPECT_EQ(light.value(u"colors.accent"_qs), (DesignToken{u"#445566"_qs, u"kit"_qs}));
    EXPECT_EQ(light.value(u"colors.surface"_qs), (DesignToken{u"#FFFFFF"_qs, u"base"_qs}));
    // The base holds the number 8, and the catalogue carries it as text.
    EXPECT_EQ(light.value(u"spacing.md"_qs), (DesignToken{u"8"_qs, u"base"_qs}));
    // The value comes from the base document, but the built-in check runs before the layer checks
    // and decides the source.
    EXPECT_EQ(light.value(u"sizeClass"_qs).source, u"builtin"_qs);
    EXPECT_FALSE(light.contains(u"brightness"_qs));
    const DesignTokenCatalogue& dark = catalogues.at(u"dark"_qs);
    EXPECT_EQ(dark.value(u"colors.primary"_qs), (DesignToken{u"#D0BCFF"_qs, u"base"_qs}));
    EXPECT_FALSE(dark.contains(u"colors.accent"_qs)) << "the kit layers light mode only";

    // An empty root ends the read early, so the result has no modes at all instead of two empty
    // ones.
    root.reset();
    EXPECT_TRUE(read().empty()) << "no project, no tokens";
}

TEST_F(DesignSystemSourceTest, WritesLandInTheModesLayerAndRefreshTheThemeSources)
{
    // An empty `error` means the write must succeed, and a `typed` of none unsets the token.
    struct Case {
        const char* name;
        QString mode;
        QString path;
        std::optional<QString> typed;
        QString error;
    };
    // The cases run in order against the same dark file, so each one starts from what the earlier
    // ones left. The last case removes the "colors.brand" that the first one added.
    const Case cases[] = {
        {"a colour without its #", u"dark"_qs, u"colors.brand"_qs, u"a1b2c3"_qs, QString()},
        {"a number where the base has one", u"dark"_qs, u"spacing.md"_qs, u"12"_qs, QString()},
        {"not a colour", u"dark"_qs, u"colors.primary"_qs, u"#GGG"_qs, u"Не цвет: #GGG"_qs},
        {"not a number", u"dark"_qs, u"spacing.md"_qs, u"12px"_qs, u"Не число: 12px"_qs},
        {"unset", u"dark"_qs, u"colors.brand"_qs, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finish(*clock, controller.write(c.mode, c.path, c.typed));
        // Also shows that a good write clears the earlier message: "unset" follows a refused
        // number and must end with no error.
        EXPECT_EQ(controller.error, c.error);
    }
    // "colors" remains as an empty group after its only token is unset, and 12 is stored as a
    // number, as in the base. Neither refused value has reached the file.
    EXPECT_EQ(project.read(u"data/theme/dark.json"_qs),
              u"{\n  \"brightness\": \"dark\",\n  \"colors\": {},\n  \"spacing\": {\n    \"md\": "
              u"12\n  }\n}\n"_qs);
    // Three of the five cases write: the new colour, the number and the unset. The two refused
    // values must not refresh.
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(controller.baseValueOf(u"dark"_qs, u"colors.primary"_qs), u"#D0BCFF"_qs);
    // There is no "sepia" document, so the light one answers.
    EXPECT_EQ(controller.baseValueOf(u"sepia"_qs, u"colors.primary"_qs), u"#6750A4"_qs);
    // "colors" is a group and not a leaf, so it has no value text.
    EXPECT_FALSE(controller.baseValueOf(u"dark"_qs, u"colors"_qs));

    root.reset();
    // The colour itself is valid, so the error can only come from the missing project.
    finish(*clock, controller.write(u"dark"_qs, u"colors.brand"_qs, u"#000000"_qs));
    EXPECT_EQ(controller.error, u"Проект не открыт"_qs);
}

// Covers what the wiring answers on its own when the `themeController` source is an empty
// function.
TEST_F(DesignSystemSourceTest, WithoutAThemeControllerTheModesAreLightAndDarkAndNoKits)
{
    EXPECT_EQ(controller.modes(), QStringList({u"light"_qs, u"dark"_qs}));
    EXPECT_EQ(controller.currentMode(), u"light"_qs);
    const BrandKitState kits = finish(*clock, controller.readKits());
    EXPECT_TRUE(kits.appliedKit.isEmpty());
    EXPECT_TRUE(kits.kits.isEmpty());
    EXPECT_FALSE(kits.stale);
}

} // namespace
} // namespace quorl::workspace_test
