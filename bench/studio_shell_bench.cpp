// The studio shell: the palette's search over 2,000 known projects, which runs on every key typed
// and must stay under 2 ms; a notification posted to the top bar until the bar is repainted,
// which must stay under 4 ms; and the shell's first show with its native sidebar and top bar.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/studio_shell_bench

#include "ai_ui/shell/ai_app_shell.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/command_palette_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/shell/platform_account.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Times the shell's search palette and its native frame, without a window or a real account. The
// palette benchmark works on the controller alone. The other two build a full set of services,
// wrap the shell in an app with a navigator, attach it to an offscreen host and ask for each frame
// by hand. The notification benchmark keeps hold of its services, because the post goes in through
// them and comes out in the frame drawn next.
struct BenchEngine {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("studio shell bench")}};
    EngineContext::Scope scope{engine};
};

// Names are built from the index, so every run searches the same list: i = 44 gives "garden ledger
// 44". Names starting with "garden l" come once in 64 items, at 44, 108, 172 and so on. The last
// field is 0 for all, so it does not tell the projects apart.
std::vector<RecentProjectInfo> knownProjects(int count)
{
    std::vector<RecentProjectInfo> projects;
    const char* words[] = {"shop", "blog", "atlas", "orbit", "garden", "ledger", "pixel", "harbor"};
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QLatin1String(words[i % 8]))
                                 .arg(QLatin1String(words[(i / 8) % 8]))
                                 .arg(i);
        projects.push_back({QStringLiteral("/home/me/projects/") + name, name, 0});
    }
    return projects;
}

void BM_PaletteSearchOverTwoThousandProjects(benchmark::State& state)
{
    BenchEngine engine;
    // The catalogue is built once, before timing. Its 20 recent projects are the same as the first
    // 20 of the 2,000 known ones, so the two lists overlap.
    CommandPaletteController palette(
        paletteCatalogue(false, knownProjects(20), knownProjects(2'000), {}));
    // What a person types, one key at a time.
    const QStringList queries = {u"g"_qs,     u"ga"_qs,     u"gar"_qs,     u"gard"_qs,
                                 u"garde"_qs, u"garden"_qs, u"garden "_qs, u"garden l"_qs};
    std::size_t shown = 0;
    for (auto _ : state) {
        for (const QString& query : queries) {
            // The controller keeps the query between calls, so the result is read after each
            // search, as the palette would on every key.
            palette.search(query);
            shown = palette.shown().size();
        }
        benchmark::DoNotOptimize(shown);
    }
    // An item is one search, eight to an iteration, so the rate is per key typed.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * queries.size());
    // Holds the number of rows for the last query, "garden l". It shows whether the search still
    // found something, as an empty result could make the time look good.
    state.counters["shownAtTheEnd"] = double(shown);
}
BENCHMARK(BM_PaletteSearchOverTwoThousandProjects)->Unit(benchmark::kMicrosecond);

// An account with the default state and no stored keys. Its actions are empty, so nothing in the
// shell can start a sign-in.
class GuestAccount final : public PlatformAuthCubit {
public:
    AccountState state() const override { return {}; }
    QStringList storedAccountKeys() const override { return {}; }
    void signIn(tk::BuildContext&, bool) override {}
    void addAccount(tk::BuildContext&) override {}
    void signOut() override {}
    void switchAccount(const QString&) override {}
};

// Reports no workspaces and no current one, and load() does nothing, so showing the shell waits
// for no outside data.
class NoWorkspaces final : public PlatformWorkspaceController {
public:
    std::vector<PlatformWorkspace> workspaces() const override { return {}; }
    std::optional<PlatformWorkspace> current() const override { return std::nullopt; }
    void select(const QString&) override {}
    void load() override {}
};

// Each call makes a fresh set, so no state passes from one first show to the next. The recent
// projects are generated again whenever the shell asks for them.
std::shared_ptr<AiShellServices> shellServices()
{
    auto services = std::make_shared<AiShellServices>();
    services->shell = std::make_shared<AiShellController>(
        nullptr, nullptr,
        AiShellController::Sources{.recentProjects = [] { return knownProjects(12); },
                                   .knownProjects = {},
                                   .systemIsDark = {}});
    services->auth = std::make_shared<GuestAccount>();
    services->notifications = std::make_shared<NotificationsController>();
    services->workspaces = std::make_shared<NoWorkspaces>();
    services->home = std::make_shared<HomeConversationController>();
    return services;
}

// Wraps the shell as the only page of a navigator inside a material app. The route's builder
// captures the shell view by value and returns that same view on each build. The services are
// shared with the caller, who can still change them once the screen is up.
tk::ViewPtr shellScreen(const std::shared_ptr<AiShellServices>& services)
{
    const tk::ViewPtr shell = tk::make<AiAppShell>(
        {.services = services, .screen = tk::make<tk::Text>({.data = QStringLiteral("screen")})});
    auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
        .builder = [shell](tk::BuildContext&, const tk::AnimationPtr&) { return shell; }});
    return tk::make<tk::MaterialApp>({.home = tk::make<tk::Navigator>({.initialRoutes = {page}})});
}

void BM_ShellFirstShow(benchmark::State& state)
{
    BenchEngine engine;
    tk::OffscreenHost host{engine.engine, {.size = {1280, 800}}};
    for (auto _ : state) {
        // Making the services and the view tree is part of the measured time, together with the
        // first frame.
        host.binding().attachRootView(shellScreen(shellServices()));
        host.renderFrame();
        state.PauseTiming();
        // Swapping in an empty view and drawing it takes the old shell down outside the timing.
        // Without this the next round would be an update of a shell already on screen.
        host.binding().attachRootView(tk::make<tk::SizedBox>({}));
        host.renderFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShellFirstShow)->Unit(benchmark::kMillisecond);

void BM_NotificationToRepaintedTopBar(benchmark::State& state)
{
    BenchEngine engine;
    tk::OffscreenHost host{engine.engine, {.size = {1280, 800}}};
    const std::shared_ptr<AiShellServices> services = shellServices();
    host.binding().attachRootView(shellScreen(services));
    // Two frames before the loop keep the first show, and whatever it leaves for the following
    // frame, out of the measured time.
    host.renderFrame();
    host.renderFrame();
    int posted = 0;
    for (auto _ : state) {
        // The session ids go round from s0 to s19, so post 20 uses s0 again. The number of
        // distinct sessions stays at twenty however many iterations the library chooses to run.
        services->notifications->post(QStringLiteral("home-session:s"), QStringLiteral("shop"),
                                      QStringLiteral("s%1").arg(posted++ % 20),
                                      QStringLiteral("The agent has finished and is waiting"));
        // The shell hears the post; the top bar rebuilds with its unread mark.
        host.renderFrame();
    }
}
BENCHMARK(BM_NotificationToRepaintedTopBar)->Unit(benchmark::kMillisecond);

} // namespace
