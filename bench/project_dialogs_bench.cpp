// The project dialogs at the sizes people reach: the native version history window built with
// 1,000 revisions (under 10 ms, from the first frame to the one that shows the list), the
// "VersionHistoryData" screen answering a session of 1,000 revisions (under 4 ms, one session
// change with the frame that shows it), and the trust decision before a chat message for a
// trusted folder (under 1 ms: it runs before every send).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/project_dialogs_bench

#include "editor/version_history_dialog.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/version_history_data.h"
#include "editor_core/version_history_session.h"
#include "editor_core/workspace_trust_store.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"
#include "render/document_render.h"
#include "render/element_register.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Times the version history at 1,000 revisions in three ways, and the trust decision for a project
// folder. One generated list feeds the native window through asynchronous answers, the markup
// screen through a shared session, and the outputs function with no window at all. The two
// benchmarks that draw share a helper with a fake clock, an engine and an offscreen host: a view
// is attached first, then frames are rendered, with microtasks drained between them where answers
// have to arrive.
constexpr int kRevisions = 1000;

// Counts down, so revision 1000 comes first. Days wrap after 28 and are padded to two digits:
// revision 1000 gets 54 files and day 21, revision 28 gets day 01. The dates therefore don't
// follow the numbers; the order rests on the loop alone.
std::vector<RevisionSummary> manyRevisions()
{
    std::vector<RevisionSummary> revisions;
    revisions.reserve(kRevisions);
    for (int i = kRevisions; i > 0; --i)
        revisions.push_back({.revisionId = QStringLiteral("rev-%1").arg(i),
                             .revision = i,
                             .fileCount = 40 + i % 17,
                             .committedAt = QStringLiteral("2025-03-%1T10:00:00Z")
                                                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
    return revisions;
}

// Members are built in the order written: the engine takes the clock, then the scope and the host
// take the engine. They are destroyed in reverse, so a reordering could use one that is not yet
// built or already gone.
struct Window {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("project dialogs bench")}};
    EngineContext::Scope scope{engine};
    tk::OffscreenHost host{engine, {.size = {1200, 900}}};

    void show(tk::ViewPtr view)
    {
        host.binding().attachRootView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.texts = &EditorLocalizations::english(),
                 .child = tk::make<tk::AppRoot>({.child = std::move(view)})})));
    }
    // The first frame mounts the view, the drain runs the tasks waiting in the microtask queue,
    // and the second frame draws what they delivered.
    void settle()
    {
        host.renderFrame();
        engine.microtasks().drain();
        host.renderFrame();
    }
};

void BM_NativeHistoryWith1000Revisions(benchmark::State& state)
{
    Window window;
    const std::vector<RevisionSummary> revisions = manyRevisions();
    const VersionHistorySource source{
        .revisionHistory = [&revisions]() -> Task<Result<std::vector<RevisionSummary>>> {
            co_return std::vector<RevisionSummary>(revisions);
        },
        .syncedRevisionId = []() -> Task<std::optional<QString>> {
            co_return std::optional<QString>(QStringLiteral("rev-1000"));
        },
        .isLinked = [] { return true; }};
    for (auto _ : state) {
        window.show(versionHistoryFallback(source));
        window.settle();
        state.PauseTiming();
        // Emptied while the timing is paused, so that the next round mounts the history anew
        // instead of updating the one already there.
        window.show(tk::make<tk::SizedBox>({}));
        window.host.renderFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NativeHistoryWith1000Revisions)->Unit(benchmark::kMillisecond);

const QString kRevisionsScreen = QStringLiteral(R"(VersionHistoryData window:@window linked:@linked loading:@loading restoring:@restoring listState:@listState items:@items count:@count pendingId:@pendingId pendingLabel:@pendingLabel outcome:@outcome outcomeLabel:@outcomeLabel
  Column id:'ready'
    Text {'' + count + ' revisions'}
    Column
      Repeat values:$items
        @Macros id:itemBuilder index:0
          Row
            Text {'Revision ' + items[index]['label']}
            Text {items[index]['date'] + ' · ' + items[index]['files'] + ' files'}
            Text {items[index]['isCurrent'] ? 'Current' : 'Restore'}
  Text id:'loading' 'Loading'
)");

void BM_VersionHistoryDataWith1000Revisions(benchmark::State& state)
{
    Window window;
    auto session = std::make_shared<VersionHistorySession>();
    session->linked = true;
    session->loadedOnce = true;
    session->revisions = manyRevisions();
    // Equals the id of the first entry from manyRevisions; this literal has to change together
    // with kRevisions.
    session->syncedRevisionId = QStringLiteral("rev-1000");
    // Registered before the markup that names the builder is parsed. The lambda owns a share of
    // the session, which therefore lives at least as long as the lambda does, even past the end of
    // this function.
    QuorlRegister::instance().addAllBuilders(
        {makeVersionHistoryDataBuilder([session] { return session; })});
    auto root = QuorlElementParser::fromString(kRevisionsScreen);
    window.show(quorlDocumentView(root));
    window.settle();
    bool maximized = false;
    for (auto _ : state) {
        // The window's size toggles: every output is read again, the rows stay equal.
        maximized = !maximized;
        session->maximized = maximized;
        session->notifyListeners();
        window.host.renderFrame();
    }
}
BENCHMARK(BM_VersionHistoryDataWith1000Revisions)->Unit(benchmark::kMillisecond);

// Measures the outputs alone: no window, notification or frame takes part, so comparing it with
// the benchmark above separates computing them from drawing them.
void BM_VersionHistoryOutputsOf1000Revisions(benchmark::State& state)
{
    VersionHistorySession session;
    session.linked = true;
    session.loadedOnce = true;
    session.revisions = manyRevisions();
    for (auto _ : state)
        benchmark::DoNotOptimize(versionHistoryOutputs(session));
}
BENCHMARK(BM_VersionHistoryOutputsOf1000Revisions)->Unit(benchmark::kMillisecond);

// The project is granted after 50 other folders, so the store has been given 51 grants when the
// timing starts. Both store files are placed under a temporary home, which is declared first and
// so outlives the store.
void BM_TrustActionForATrustedFolder(benchmark::State& state)
{
    QTemporaryDir home;
    const QString project = home.path() + QStringLiteral("/work/Shop");
    QDir().mkpath(project + QStringLiteral("/pages"));
    WorkspaceTrustStore store({.file = home.path() + QStringLiteral("/.quorl/workspace_trust.json"),
                               .claudeConfig = home.path() + QStringLiteral("/.claude.json")});
    for (int i = 0; i < 50; ++i)
        store.grant(home.path() + QStringLiteral("/other/p%1").arg(i));
    store.grant(project);
    for (auto _ : state)
        benchmark::DoNotOptimize(trustActionForOpenProject(store, project));
}
BENCHMARK(BM_TrustActionForATrustedFolder)->Unit(benchmark::kMicrosecond);

} // namespace
