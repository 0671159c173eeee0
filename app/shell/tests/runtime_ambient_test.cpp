#include "shell/runtime_ambient.h"

#include "shell/tests/view_test_bundle.h"

#include "base/value_map.h"
#include "common/app_logger.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "render/ambient_scope.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QString kRoot = QStringLiteral("assets/sealed/editor_ui");

QStringList underRoot(const QStringList& paths)
{
    QStringList keys;
    for (const QString& path : paths)
        keys << kRoot + u'/' + path;
    return keys;
}

TEST(DiscoverContentFiles, KeepsDirectChildrenWithAcceptedExtensionsByTheirLastNamePart)
{
    const NamedEntries<QString> found = discoverContentFiles(
        underRoot({u"data/strings/app_en.arb"_qs, u"data/strings/ru.JSON"_qs,
                   u"data/strings/sub/de.json"_qs, u"data/strings/.json"_qs,
                   u"data/strings/notes.txt"_qs, u"data/strings/app_pt_BR.json"_qs,
                   u"data/theme/light.json"_qs}),
        kRoot, u"data/strings"_qs, {u"arb"_qs, u"json"_qs});
    const NamedEntries<QString> expected = {{u"en"_qs, u"data/strings/app_en.arb"_qs},
                                            {u"ru"_qs, u"data/strings/ru.JSON"_qs},
                                            {u"BR"_qs, u"data/strings/app_pt_BR.json"_qs}};
    EXPECT_EQ(found, expected);
}

TEST(DiscoverContentFiles, ALaterKeyOfTheSameNameWinsInItsPlace)
{
    const NamedEntries<QString> found = discoverContentFiles(
        {u"data/strings/a_en.json"_qs, u"data/strings/ru.json"_qs, u"data/strings/b_en.json"_qs},
        QString(), u"data/strings"_qs, {u"json"_qs});
    const NamedEntries<QString> expected = {{u"en"_qs, u"data/strings/b_en.json"_qs},
                                            {u"ru"_qs, u"data/strings/ru.json"_qs}};
    EXPECT_EQ(found, expected);
}

TEST(InterfaceThemeLayers, TheManifestsFilesWinOverDiscoveryAndABrandKitLayersUnderThem)
{
    const QStringList keys = underRoot({u"data/theme/light.json"_qs, u"data/theme/dark.json"_qs});
    const QuorlThemeLayers discovered = interfaceThemeLayers(std::nullopt, kRoot, keys);
    const QuorlThemeLayers expectedDiscovered = {{u"light"_qs, {u"data/theme/light.json"_qs}},
                                                 {u"dark"_qs, {u"data/theme/dark.json"_qs}}};
    EXPECT_EQ(discovered, expectedDiscovered);

    ProjectManifest manifest;
    manifest.theme = ProjectTheme{u"ui/day.json"_qs, std::nullopt};
    const QuorlThemeLayers declared = interfaceThemeLayers(manifest, kRoot, keys);
    const QuorlThemeLayers expectedDeclared = {{u"light"_qs, {u"ui/day.json"_qs}}};
    EXPECT_EQ(declared, expectedDeclared);

    manifest.brandKit = ArtifactRef{};
    const QuorlThemeLayers branded = interfaceThemeLayers(manifest, kRoot, keys);
    ASSERT_FALSE(branded.empty());
    EXPECT_EQ(branded.front().second,
              (QStringList{u"data/theme/brandkit/light.json"_qs, u"ui/day.json"_qs}));
}

class RuntimeAmbientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        m_assets->files.insert(kRoot + u"/data/theme/light.json"_qs,
                               R"({"brightness": "light", "colors": {"primary": "#FF112233"}})");
        m_assets->files.insert(kRoot + u"/data/strings/app_en.json"_qs, R"({"hello": "Hello"})");
    }

    // The theme's published value once its layer files have loaded.
    Value settledTheme(QuorlThemeController& controller)
    {
        QDeadlineTimer deadline(5000);
        Value theme;
        while (!deadline.hasExpired()) {
            m_engine.microtasks().drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            theme = controller.variable()->value();
            if (theme.isMap() && theme.toMap()->contains(u"colors"_qs))
                break;
        }
        return theme;
    }

    static QString primaryOf(const Value& theme)
    {
        if (!theme.isMap())
            return {};
        const Value colors = theme.toMap()->value(u"colors"_qs);
        return colors.isMap() ? colors.toMap()->value(u"primary"_qs).toString() : QString();
    }

    EngineContext m_engine;
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<shell_view_testing::MemoryBundle> m_assets =
        std::make_shared<shell_view_testing::MemoryBundle>();
};

TEST_F(RuntimeAmbientTest, WithoutProjectControllersTheInterfacesControllersBecomeTheGlobalOnes)
{
    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    EXPECT_FALSE(RuntimeAmbient::scope());
    ASSERT_TRUE(RuntimeAmbient::themeController());
    EXPECT_EQ(QuorlAmbient::scope().themeController, RuntimeAmbient::themeController());
    EXPECT_EQ(primaryOf(settledTheme(*RuntimeAmbient::themeController())), u"#FF112233");
    const NamedEntries<QString> strings = {{u"en"_qs, u"data/strings/app_en.json"_qs}};
    EXPECT_EQ(RuntimeAmbient::stringSources(), strings);

    // A second set-up leaves the first in place.
    const auto first = RuntimeAmbient::themeController();
    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    EXPECT_EQ(RuntimeAmbient::themeController(), first);
}

TEST_F(RuntimeAmbientTest, BesideAProjectsControllersTheInterfaceKeepsAPrivateScope)
{
    // The open project's theme, global in the engine's default scope.
    ValueMap projectThemes;
    auto projectDocument = std::make_shared<ValueMap>();
    auto projectColors = std::make_shared<ValueMap>();
    projectColors->insert(u"primary"_qs, u"#FFAA0000"_qs);
    projectDocument->insert(u"colors"_qs, projectColors);
    projectThemes.insert(u"light"_qs, projectDocument);
    const auto project = QuorlThemeController::create(u"light"_qs, nullptr, projectThemes, {});

    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets, .projectControllersInstalled = true});
    const std::shared_ptr<QuorlAmbientScope> scope = RuntimeAmbient::scope();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->themeController, RuntimeAmbient::themeController());
    EXPECT_EQ(QuorlAmbient::scope().themeController, project);
    EXPECT_EQ(primaryOf(settledTheme(*RuntimeAmbient::themeController())), u"#FF112233");
    EXPECT_EQ(primaryOf(project->variable()->value()), u"#FFAA0000");

    // Switching the interface's mode leaves the project's alone, and the other way round.
    RuntimeAmbient::themeController()->setMode(u"light"_qs);
    project->setMode(u"system"_qs);
    EXPECT_EQ(project->mode(), u"system");
    EXPECT_EQ(RuntimeAmbient::themeController()->mode(), u"light");
    project->dispose();
}

TEST_F(RuntimeAmbientTest, WithoutThemeFilesTheBuiltInLightThemeStands)
{
    m_assets->files.clear();
    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    ASSERT_TRUE(RuntimeAmbient::themeController());
    EXPECT_EQ(RuntimeAmbient::themeController()->modes(), QStringList{u"light"_qs});
    EXPECT_TRUE(RuntimeAmbient::stringSources().empty());
    RuntimeAmbient::reload();
    EXPECT_EQ(RuntimeAmbient::themeController()->modes(), QStringList{u"light"_qs});
}

TEST_F(RuntimeAmbientTest, AReloadReadsTheThemeFilesAgain)
{
    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    QuorlThemeController& theme = *RuntimeAmbient::themeController();
    EXPECT_EQ(primaryOf(settledTheme(theme)), u"#FF112233");
    m_assets->files.insert(kRoot + u"/data/theme/light.json"_qs,
                           R"({"brightness": "light", "colors": {"primary": "#FF445566"}})");
    RuntimeAmbient::reload();
    QDeadlineTimer deadline(5000);
    while (primaryOf(theme.variable()->value()) != u"#FF445566" && !deadline.hasExpired()) {
        m_engine.microtasks().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(primaryOf(theme.variable()->value()), u"#FF445566");
}

} // namespace
} // namespace quorl
