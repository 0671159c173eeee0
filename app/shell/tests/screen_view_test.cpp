/*
 * Drives QuorlScreenView and QuorlViewLoader through a view tester and checks the text that
 * reaches the screen or the phases the loader reports. Markup comes from an in-memory bundle that
 * every test gets through the global QuorlRegister hooks, or from a loader coroutine that a test
 * supplies. A view test sets its hooks first, pumps the view, settles, and then searches by exact
 * text. The last two tests leave the view out and call the loader directly, so they can watch its
 * state changes.
 */
#include "shell/screen_view.h"

#include "shell/content_hooks.h"
#include "shell/tests/view_test_bundle.h"

#include "async/notifier.h"
#include "common/app_logger.h"
#include "element_parser/markup/root_element.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/text_views.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// SetUp stores the shipped markup under this key, and both "/main" and "main" have to lead to it.
const QString kMainKey = QStringLiteral("assets/sealed/editor_ui/quorl/main.quorl");

class ScreenViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        m_bundle->files.insert(kMainKey, "Text 'Shipped main'");
        QuorlRegister::hooks().contentBundle = std::make_shared<QuorlContentBundle>(m_bundle);
    }

    // Pumps until nothing is scheduled and the bundle's loads (done on the loop) have landed.
    void settle()
    {
        // The two calls alternate because a load that lands can schedule a frame, and a frame can
        // start a load. The count is a fixed bound, so a longer chain of loads and frames would
        // need more rounds.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            m_tester.pumpAndSettle();
        }
    }

    tk::ViewTester m_tester;
    std::shared_ptr<shell_view_testing::MemoryBundle> m_bundle =
        std::make_shared<shell_view_testing::MemoryBundle>();
};

TEST_F(ScreenViewTest, ShowsTheShippedViewWithOrWithoutALeadingSlash)
{
    for (const QString& path : {u"/main"_qs, u"main"_qs}) {
        m_tester.pumpView(tk::make<QuorlScreenView>({.viewPath = path}));
        settle();
        EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Shipped main"_qs)).empty())
            << path.toStdString();
    }
}

TEST_F(ScreenViewTest, AViewNoLoaderFindsSaysSoWithItsPath)
{
    // The bundle holds no file for this path and the test sets no loader, so the view shows its
    // message, with the path exactly as given, slash included.
    m_tester.pumpView(tk::make<QuorlScreenView>({.viewPath = u"/nowhere"_qs}));
    settle();
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"View not loaded: /nowhere"_qs)).empty());
}

TEST_F(ScreenViewTest, TheDevelopmentFolderWinsAndAChangedPathLoadsAnew)
{
    QStringList asked;
    // A coroutine lambda reaches its captures through the closure object, so the closure must stay
    // alive until the coroutine has finished.
    QuorlRegister::hooks().devViewLoader = [&asked](QString path) -> Task<std::optional<QString>> {
        asked << path;
        // mid(1) drops the leading slash: "/main" gives the markup "Text 'Dev main'", which shows
        // as "Dev main".
        co_return u"Text 'Dev "_qs + path.mid(1) + u"'"_qs;
    };
    m_tester.pumpView(tk::make<QuorlScreenView>({.viewPath = u"/main"_qs}));
    settle();
    // The bundle has a view for this path too, so seeing "Dev main" shows that the development
    // loader is asked first.
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Dev main"_qs)).empty());
    m_tester.pumpView(tk::make<QuorlScreenView>({.viewPath = u"/settings"_qs}));
    settle();
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Dev settings"_qs)).empty());
    // Exact equality also rules out repeated loads: a rebuild that loaded "/main" twice would add
    // a third entry.
    EXPECT_EQ(asked, (QStringList{u"/main"_qs, u"/settings"_qs}));
}

TEST_F(ScreenViewTest, AMarkupChangeInTheDevelopmentFolderLoadsTheScreenAgain)
{
    int loads = 0;
    QuorlRegister::hooks().devViewLoader = [&loads](QString) -> Task<std::optional<QString>> {
        ++loads;
        // The counter is part of the text, so the screen tells which load it shows.
        co_return u"Text 'Edit %1'"_qs.arg(loads);
    };
    auto changes = std::make_shared<QuorlMarkupChanges>();
    QuorlRegister::hooks().devMarkupChanges = changes;
    m_tester.pumpView(tk::make<QuorlScreenView>({.viewPath = u"/main"_qs}));
    settle();
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Edit 1"_qs)).empty());
    // The notification carries neither path nor content. The view has to call the loader again,
    // which raises the counter to 2.
    changes->notifyListeners();
    settle();
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Edit 2"_qs)).empty());
}

TEST_F(ScreenViewTest, ANewContentGenerationCrossFadesToAFreshLoad)
{
    auto generation = std::make_shared<ValueNotifier<std::int64_t>>(0);
    int loads = 0;
    QuorlRegister::hooks().devViewLoader = [&loads](QString) -> Task<std::optional<QString>> {
        ++loads;
        co_return u"Text 'Load %1'"_qs.arg(loads);
    };
    m_tester.pumpView(tk::make<ContentGenerationView>(
        {.generation = generation, .builder = [](tk::BuildContext&, std::int64_t) {
             // The builder ignores the generation and returns an equal view each time, so the
             // second load can only come from the generation change, not from a new path.
             return tk::make<QuorlScreenView>({.viewPath = u"/main"_qs});
         }}));
    settle();
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Load 1"_qs)).empty());

    generation->setValue(1);
    // These steps replace settle(), which would run the fade to its end and remove "Load 1" before
    // it could be seen. The first pump builds the new generation, processEvents lets its load
    // land, and the last pump moves the fade part of the way.
    m_tester.pump();
    QCoreApplication::processEvents();
    m_tester.pump(Duration::fromMilliseconds(100));
    // Halfway through the switch both generations are on screen.
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Load 1"_qs)).empty());
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Load 2"_qs)).empty());
    settle();
    EXPECT_TRUE(m_tester.findAll(Finder::byText(u"Load 1"_qs)).empty());
    EXPECT_FALSE(m_tester.findAll(Finder::byText(u"Load 2"_qs)).empty());
}

TEST_F(ScreenViewTest, AClosedLoaderYieldsNoLoadedState)
{
    auto gate = std::make_shared<ValueNotifier<bool>>(false);
    auto slowLoader = [gate](QString) -> Task<std::optional<QString>> {
        // Polls every 10 ms, so the load stays unfinished for as long as the test keeps the gate
        // shut.
        while (!gate->value()) {
            auto waiting = delay(Duration::fromMilliseconds(10));
            co_await std::move(waiting);
        }
        co_return u"Text 'late'"_qs;
    };
    auto loader = std::make_shared<QuorlViewLoader>(nullptr, u"/main"_qs, slowLoader);
    std::vector<QuorlViewLoader::Phase> phases;
    Subscription listening = loader->onChange([&] { phases.push_back(loader->state().phase); });
    loader->load();
    m_tester.pump(Duration::fromMilliseconds(20));
    // The loader is closed while the load still waits at the gate. The gate opens only afterwards,
    // and 50 ms cover several polls, so the text does arrive, but too late to count.
    loader->close();
    gate->setValue(true);
    m_tester.pump(Duration::fromMilliseconds(50));
    EXPECT_EQ(phases, std::vector<QuorlViewLoader::Phase>{QuorlViewLoader::Phase::loading});
    EXPECT_FALSE(loader->root());
}

TEST_F(ScreenViewTest, LoadsOfOneLoaderRunOneAtATimeAndEachGivesANewVersion)
{
    auto loader = std::make_shared<QuorlViewLoader>(nullptr, u"/main"_qs, nullptr);
    std::vector<std::int64_t> loadedVersions;
    Subscription listening = loader->onChange([&] {
        if (loader->state().phase == QuorlViewLoader::Phase::loaded)
            loadedVersions.push_back(loader->state().version);
    });
    loader->load();
    // Called before the first load has had a chance to finish. The request must be neither dropped
    // nor merged, so two loaded states follow, with versions 1 and 2.
    loader->load();
    settle();
    EXPECT_EQ(loadedVersions, (std::vector<std::int64_t>{1, 2}));
    ASSERT_TRUE(loader->root());
}

} // namespace
} // namespace quorl
