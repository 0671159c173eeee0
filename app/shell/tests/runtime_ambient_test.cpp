#include "async/event_waits.h"
#include "shell/runtime_ambient.h"

#include "shell/tests/view_test_bundle.h"

#include "base/value_map.h"
#include "common/app_logger.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "render/ambient_scope.h"
#include "render/data/strings_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "theme_scheme/default_theme.h"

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
            processEventsOrWait(5);
            theme = controller.variable()->value();
            if (theme.isMap() && theme.toMap()->contains(u"colors"_qs))
                break;
        }
        return theme;
    }

    // Pumps the engine until `done` or five seconds have passed.
    void settleUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            m_engine.microtasks().drain();
            processEventsOrWait(5);
        }
    }

    // "t" of the key through the controller's published map, as markup calls it.
    static QString translated(const QuorlStringsController& strings, const QString& key)
    {
        return strings.translate({Value(key)}, {});
    }

    // The strings controller once the effective locale's table has loaded.
    QString settledTranslation(const QuorlStringsController& strings, const QString& key)
    {
        settleUntil([&] { return translated(strings, key) != key; });
        return translated(strings, key);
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
    // The open project's theme and strings, global in the engine's default scope.
    ValueMap projectThemes;
    auto projectDocument = std::make_shared<ValueMap>();
    auto projectColors = std::make_shared<ValueMap>();
    projectColors->insert(u"primary"_qs, u"#FFAA0000"_qs);
    projectDocument->insert(u"colors"_qs, projectColors);
    projectThemes.insert(u"light"_qs, projectDocument);
    const auto project = QuorlThemeController::create(u"light"_qs, nullptr, projectThemes, {});
    const auto projectStrings = QuorlStringsController::create(
        u"system"_qs, nullptr, {.sources = {{u"de"_qs, u"data/strings/de.json"_qs}}});

    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    const std::shared_ptr<QuorlAmbientScope> scope = RuntimeAmbient::scope();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->themeController, RuntimeAmbient::themeController());
    EXPECT_EQ(scope->stringsController, RuntimeAmbient::stringsController());
    EXPECT_EQ(QuorlAmbient::scope().themeController, project);
    EXPECT_EQ(QuorlStringsController::current(), projectStrings);
    EXPECT_FALSE(scope->resolve(u"strings"_qs).isNull());
    for (const char16_t* api : {u"input", u"navigator", u"file"})
        EXPECT_FALSE(scope->resolve(QString::fromUtf16(api)).isNull()) << QString::fromUtf16(api).toStdString();
    EXPECT_EQ(primaryOf(settledTheme(*RuntimeAmbient::themeController())), u"#FF112233");
    EXPECT_EQ(primaryOf(project->variable()->value()), u"#FFAA0000");
    EXPECT_EQ(settledTranslation(*RuntimeAmbient::stringsController(), u"hello"_qs), u"Hello");

    // Switching the interface's mode or language leaves the project's alone, and the other way
    // round.
    RuntimeAmbient::themeController()->setMode(u"light"_qs);
    project->setMode(u"system"_qs);
    EXPECT_EQ(project->mode(), u"system");
    EXPECT_EQ(RuntimeAmbient::themeController()->mode(), u"light");
    RuntimeAmbient::stringsController()->setLocale(u"en"_qs);
    projectStrings->setSystemLocale(u"fr-FR"_qs);
    EXPECT_EQ(projectStrings->locale(), u"system");
    EXPECT_EQ(projectStrings->effectiveLocale(), u"de");
    EXPECT_EQ(RuntimeAmbient::stringsController()->locale(), u"en");
    EXPECT_EQ(RuntimeAmbient::stringsController()->locales(), QStringList{u"en"_qs});

    // The set-up is made once per engine.
    const auto first = RuntimeAmbient::stringsController();
    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    EXPECT_EQ(RuntimeAmbient::stringsController(), first);
    projectStrings->dispose();
    project->dispose();
}

TEST_F(RuntimeAmbientTest,
       TheInterfacesStringsFollowTheSystemLocaleWithTheManifestsDefaultAsFallback)
{
    m_assets->files.insert(kRoot + u"/data/strings/app_ru.json"_qs, R"({"hello": "Привет"})");
    struct Case {
        const char* name;
        std::optional<QString> manifestDefault;
        // None: before the platform reports its locale.
        std::optional<QString> systemTag;
        QString expectedLocale;
        QString expectedText;
    };
    const std::vector<Case> cases = {
        {"until the platform reports, the default", u"ru"_qs, std::nullopt, u"ru"_qs, u"Привет"_qs},
        {"an exact locale", u"ru"_qs, u"en"_qs, u"en"_qs, u"Hello"_qs},
        {"the same language", u"en"_qs, u"ru-RU"_qs, u"ru"_qs, u"Привет"_qs},
        {"another language falls back", u"ru"_qs, u"de-DE"_qs, u"ru"_qs, u"Привет"_qs},
        {"no manifest: the first table", std::nullopt, std::nullopt, u"en"_qs, u"Hello"_qs},
        {"no manifest, another language", std::nullopt, u"de-DE"_qs, u"en"_qs, u"Hello"_qs},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EngineContext engine;
        EngineContext::Scope current(engine);
        std::optional<ProjectManifest> manifest;
        if (row.manifestDefault) {
            manifest = ProjectManifest();
            manifest->locales = ProjectLocales{*row.manifestDefault};
        }
        RuntimeAmbient::setup({.manifest = manifest, .root = kRoot, .assets = m_assets});
        const std::shared_ptr<QuorlStringsController> strings = RuntimeAmbient::stringsController();
        ASSERT_TRUE(strings);
        EXPECT_EQ(QuorlStringsController::current(), strings);
        EXPECT_EQ(strings->locale(), u"system");
        if (row.systemTag)
            strings->setSystemLocale(*row.systemTag);
        EXPECT_EQ(strings->effectiveLocale(), row.expectedLocale);
        QDeadlineTimer deadline(5000);
        while (translated(*strings, u"hello"_qs) != row.expectedText && !deadline.hasExpired()) {
            engine.microtasks().drain();
            processEventsOrWait(5);
        }
        EXPECT_EQ(translated(*strings, u"hello"_qs), row.expectedText);
    }
}

// Without theme files the product's default scheme stands, light and dark, as it does for a
// rendered page and on the web.
TEST_F(RuntimeAmbientTest, WithoutThemeFilesTheDefaultSchemeStands)
{
    m_assets->files.clear();
    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    ASSERT_TRUE(RuntimeAmbient::themeController());
    const QStringList modes{u"light"_qs, u"dark"_qs};
    EXPECT_EQ(RuntimeAmbient::themeController()->modes(), modes);
    RuntimeAmbient::themeController()->setMode(u"light"_qs);
    const Value theme = RuntimeAmbient::themeController()->variable()->value();
    EXPECT_EQ(theme.toMap()->value(Value(u"colors"_qs)).toMap()->value(Value(u"primary"_qs)),
              Value(std::int64_t(kDefaultThemeSeed.value())));
    EXPECT_TRUE(RuntimeAmbient::stringSources().empty());
    RuntimeAmbient::reload();
    EXPECT_EQ(RuntimeAmbient::themeController()->modes(), modes);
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
        processEventsOrWait(5);
    }
    EXPECT_EQ(primaryOf(theme.variable()->value()), u"#FF445566");
}

TEST_F(RuntimeAmbientTest, AReloadReadsTheStringTablesAgain)
{
    RuntimeAmbient::setup({.root = kRoot, .assets = m_assets});
    const QuorlStringsController& strings = *RuntimeAmbient::stringsController();
    EXPECT_EQ(settledTranslation(strings, u"hello"_qs), u"Hello");
    m_assets->files.insert(kRoot + u"/data/strings/app_en.json"_qs, R"({"hello": "Hi"})");
    RuntimeAmbient::reload();
    settleUntil([&] { return translated(strings, u"hello"_qs) == u"Hi"; });
    EXPECT_EQ(translated(strings, u"hello"_qs), u"Hi");
}

} // namespace
} // namespace quorl
