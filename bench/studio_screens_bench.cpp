// The studio's projects and home screens: the catalogue's filter and sort over 2,000 projects,
// which runs on every key typed into the search and every change of the sort order and must stay
// under 2 ms; the home screen's first show with 50 recent projects and 200 home sessions; the
// help screen's support view with 10 attachments (under 0.2 ms); and a key binding captured on
// the settings document until its row is drawn again (under 4 ms); the brand kit's nine neutral
// colours from a primary colour (under 50 µs a call); and the output theme screen's frame after a
// switch of the sample page's theme, while its 300 ms colour animation runs (under 8 ms).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/studio_screens_bench

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/data/settings_data.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/projects/catalog_rules.h"
#include "ai_ui/screens/ai_home_screen.h"
#include "ai_ui/screens/ai_output_theme_screen.h"
#include "ai_ui/screens/home_generation.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/support/support_controller.h"
#include "ai_ui/util/neutral_palette.h"

#include "editor_core/home_session_store.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "render/element_register.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Times the screens and controllers of the studio one at a time, without a window. Benchmarks that
// draw attach a root view to an offscreen host and call renderFrame themselves, so a frame happens
// exactly where the code asks for it. Their engine runs on a fake clock, which stands still until
// a benchmark advances it, and BenchEngine declares clock, engine and scope in the order they
// depend on each other. Setup stays outside the loops, or inside a paused stretch where it must be
// repeated.
struct BenchEngine {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("studio screens bench")}};
    EngineContext::Scope scope{engine};
};

// The catalogue picks from these with % 8, so a change in their number needs the same change
// there.
const char* const kWords[] = {"shop",   "blog",   "atlas", "orbit",
                              "garden", "ledger", "pixel", "harbor"};

// Makes the same list on every run. Item 44 is "garden ledger 44": 44 % 8 = 4 and (44 / 8) % 8 =
// 5. Word pairs repeat after 64 items, and the number at the end keeps the names distinct.
std::vector<ProjectListItem> catalogue(int count)
{
    std::vector<ProjectListItem> items;
    // Times count up from here with the index: item 3 lies 3 × 3,607 = 10,821 seconds later. Items
    // whose index is not a multiple of 3 have no time, so sorting by date has to place those too.
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        ProjectListItem item;
        item.name = QStringLiteral("%1 %2 %3")
                        .arg(QLatin1String(kWords[i % 8]))
                        .arg(QLatin1String(kWords[(i / 8) % 8]))
                        .arg(i);
        item.path = QStringLiteral("/home/me/QuorlProjects/") + item.name;
        // A third of them cloud projects with times, the rest local without.
        if (i % 3 == 0)
            item.modifiedAt = start.addSecs(std::int64_t(i) * 3'607);
        items.push_back(std::move(item));
    }
    return items;
}

void BM_CatalogFilterAndSortOfTwoThousand(benchmark::State& state)
{
    const std::vector<ProjectListItem> items = catalogue(2'000);
    // The argument registered with the benchmark selects the order, so each order is a run of its
    // own.
    const auto order = CatalogSortOrder(state.range(0));
    // The queries grow as in typing. The last one adds a leading space and capitals, while the
    // generated names are in lower case.
    const QStringList queries = {QString(), u"g"_qs, u"ga"_qs, u"gar"_qs, u" Garden L"_qs};
    std::size_t shown = 0;
    for (auto _ : state) {
        for (const QString& query : queries)
            shown = applyCatalogFilter(items, query, order).size();
        benchmark::DoNotOptimize(shown);
    }
    // An item is one filter call, five to an iteration, so the reported rate is per query and not
    // per project.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * queries.size());
    state.SetLabel(order == CatalogSortOrder::date ? "by date" : "by name");
}
BENCHMARK(BM_CatalogFilterAndSortOfTwoThousand)
    ->Arg(int(CatalogSortOrder::date))
    ->Arg(int(CatalogSortOrder::name))
    ->Unit(benchmark::kMicrosecond);

void BM_HomeFirstShowWithFiftyRecentsAndTwoHundredSessions(benchmark::State& state)
{
    BenchEngine engine;
    QTemporaryDir dir;
    // The sessions are kept under a temporary folder, which must outlive the store and the screen
    // that reads it.
    auto sessions =
        std::make_shared<HomeSessionStore>(HomeSessionStore::Options{.root = dir.path()});
    for (int i = 0; i < 200; ++i)
        (void)sessions->create(u"claude"_qs, QStringLiteral("idea number %1").arg(i));
    std::vector<RecentProjectInfo> recents;
    // The path is optional in the item type. Reading it unchecked works because catalogue() sets
    // it on every item.
    for (const ProjectListItem& item : catalogue(50))
        recents.push_back({.path = *item.path, .name = item.name, .openedAt = 1'798'000'000'000});
    auto shell = std::make_shared<AiShellServices>();
    shell->shell = std::make_shared<AiShellController>(
        nullptr, nullptr,
        AiShellController::Sources{.recentProjects = [recents] { return recents; },
                                   .knownProjects = {},
                                   .systemIsDark = {}});
    shell->home = std::make_shared<HomeConversationController>();
    auto services = std::make_shared<StudioScreenServices>();
    services->shell = shell;
    services->sessions = sessions;
    services->recentProjects = [recents] { return recents; };
    tk::OffscreenHost host{engine.engine, {.size = {1280, 800}}};
    for (auto _ : state) {
        // No chrome loader: the native body, built and laid out in one frame.
        host.binding().attachRootView(
            tk::make<tk::AppRoot>({.child = tk::make<AiHomeScreen>({.services = services})}));
        host.renderFrame();
        // Outside the measured time an empty view replaces the screen and a frame is drawn, so the
        // old tree is gone and the next round is a first show again.
        state.PauseTiming();
        host.binding().attachRootView(tk::make<tk::SizedBox>({}));
        host.renderFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HomeFirstShowWithFiftyRecentsAndTwoHundredSessions)->Unit(benchmark::kMillisecond);

void BM_SupportViewWithTenAttachments(benchmark::State& state)
{
    BenchEngine engine;
    std::vector<QuorlPickedFile> files;
    // The sizes double from 1,000 bytes to 1,000 × 512 = 512,000, so the view formats sizes of
    // different lengths.
    for (int i = 0; i < 10; ++i)
        files.push_back({QStringLiteral("report-%1.log").arg(i), u"text/plain"_qs,
                         std::int64_t(1000) << i, {}});
    // Only the identity and the file picker are supplied. The picker returns its files without
    // suspending, which matters because nothing pumps an event loop between attach() and the timed
    // loop.
    SupportController support(SupportDesk{
        .identity = [] { return SupportIdentity{.email = u"me@example.com"_qs, .signedIn = true}; },
        .offered = {},
        .context = {},
        .pickFiles = [files]() -> Task<std::vector<QuorlPickedFile>> { co_return files; },
        .upload = {},
        .submit = {},
        .newRequestId = {}});
    (void)support.attach();
    for (auto _ : state)
        benchmark::DoNotOptimize(support.toMarkup());
}
BENCHMARK(BM_SupportViewWithTenAttachments)->Unit(benchmark::kMicrosecond);

// An account with the default state and no stored keys, whose actions do nothing. The settings
// builder needs an account object, and this one brings in no real sign-in.
class SignedOut final : public PlatformAuthCubit {
public:
    AccountState state() const override { return {}; }
    QStringList storedAccountKeys() const override { return {}; }
    void signIn(tk::BuildContext&, bool) override {}
    void addAccount(tk::BuildContext&) override {}
    void signOut() override {}
    void switchAccount(const QString&) override {}
};

void BM_KeyBindingCaptureUntilTheSettingsRowIsDrawn(benchmark::State& state)
{
    BenchEngine engine;
    auto keymap = std::make_shared<KeymapController>(nullptr);
    // The settings document gets its data through this process-wide register, so the builders go
    // in before the view is attached. The keymap builder holds the same controller that the loop
    // drives.
    QuorlRegister::instance().addAllBuilders(
        {std::make_shared<KeymapDataBuilder>([keymap] { return keymap; }),
         std::make_shared<EditorSettingsDataBuilder>(std::make_shared<SignedOut>(),
                                                     std::nullopt)});
    // The folder comes from the build as a string literal and is joined to the path at compile
    // time. If the file cannot be opened, the run is marked as failed before any timing.
    QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/chrome/settings.quorl"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("chrome/settings.quorl not found");
        return;
    }
    // Read once up front. The surface's loader only hands over this text, so no disk access enters
    // the frames.
    const QString text = QString::fromUtf8(file.readAll());
    tk::OffscreenHost host{engine.engine, {.size = {1280, 900}}};
    host.binding().attachRootView(tk::make<tk::AppRoot>(
        {.child = tk::make<ChromeSurface>(
             {.load = [text]() -> Task<std::optional<QString>> { co_return text; },
              .fallback = [](tk::BuildContext&) { return tk::make<tk::SizedBox>({}); },
              .path = u"chrome/settings.quorl"_qs,
              .variables = {{u"startSection"_qs, Value(u"keyboard"_qs)}}})}));
    // Ten untimed frames let the document load, build and settle, so that the loop sees only the
    // change of the binding.
    for (int i = 0; i < 10; ++i)
        host.renderFrame();
    // Two strokes alternate so that each capture changes the binding. With a single stroke, the
    // second capture would bring nothing new to draw.
    const KeyStroke strokes[] = {*KeyStroke::parse(u"mod+shift+k"_qs),
                                 *KeyStroke::parse(u"mod+alt+k"_qs)};
    int turn = 0;
    for (auto _ : state) {
        // Capture has to be started for the action before a stroke is delivered, and this is
        // repeated for every round.
        keymap->startCapture(u"palette"_qs);
        keymap->captureStroke(strokes[turn++ % 2], false);
        host.renderFrame();
    }
}
BENCHMARK(BM_KeyBindingCaptureUntilTheSettingsRowIsDrawn)->Unit(benchmark::kMillisecond);

void BM_NeutralsFromPrimary(benchmark::State& state)
{
    // Besides saturated colours the set holds grey, black and white, whose three channels are
    // equal, so they have no hue to derive from.
    const std::uint32_t primaries[] = {0xFF6938EF, 0xFFFF5A36, 0xFF808080, 0xFF0E9F6E,
                                       0xFF000000, 0xFFFFFFFF, 0xFF2196F3, 0xFFB3261E};
    std::size_t turn = 0;
    for (auto _ : state) {
        // The index is taken before the increment and the brightness after it. Index 0 therefore
        // runs as dark and index 1 as light, and since eight is even each colour keeps its
        // brightness: black is always dark and white always light.
        const tk::Color primary(primaries[turn++ % std::size(primaries)]);
        auto neutrals = generateNeutralsFromPrimary(
            {.primary = primary,
             .accent = primary,
             .brightness = turn % 2 ? tk::Brightness::dark : tk::Brightness::light});
        benchmark::DoNotOptimize(neutrals);
    }
}
BENCHMARK(BM_NeutralsFromPrimary)->Unit(benchmark::kMicrosecond);

// One iteration: the sample page switches between light and dark, and the frame is drawn 100 ms
// into the page's colour animation.
void BM_OutputThemeFrameAfterAThemeSwitch(benchmark::State& state)
{
    BenchEngine engine;
    // The key is the way back from the attached view to its state object, which the loop needs to
    // switch the theme.
    const tk::KeyPtr key = std::make_shared<tk::GlobalKey>(u"output theme"_qs);
    tk::OffscreenHost host{engine.engine, {.size = {1600, 1000}}};
    host.binding().attachRootView(
        tk::make<tk::AppRoot>({.child = tk::make<AiOutputThemeScreen>({.key = key})}));
    // Ten steps of 16 ms move the fake clock by 160 ms, so the screen's opening work is done
    // before the loop.
    for (int i = 0; i < 10; ++i) {
        engine.clock->advanceMillis(16);
        host.renderFrame();
    }
    // Null when no such screen is mounted under the key, so it is checked before the loop uses it.
    auto* screen = tk::currentStateOf<AiOutputThemeScreenState>(key);
    if (!screen) {
        state.SkipWithError("the output theme screen is not shown");
        return;
    }
    bool dark = false;
    std::int64_t drawn = 0;
    for (auto _ : state) {
        // The switch and the frame that follows it are not timed. That frame starts the animation
        // at the current fake time, so the 100 ms step puts the timed frame a third of the way
        // through.
        state.PauseTiming();
        dark = !dark;
        screen->selectTheme(dark ? OutputTheme::dark : OutputTheme::light);
        host.renderFrame();
        engine.clock->advanceMillis(100);
        state.ResumeTiming();
        // Counts the frames that really drew. Averaged over the iterations the counter reads 1
        // when every timed frame did, and a lower value means that some rounds measured an idle
        // frame.
        drawn += host.renderFrame() ? 1 : 0;
    }
    state.counters["drawn"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OutputThemeFrameAfterAThemeSwitch)->Unit(benchmark::kMillisecond);

} // namespace
