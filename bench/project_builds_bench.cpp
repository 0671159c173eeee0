// The builds window's data: "ProjectBuildsData" publishing a history of 500 builds over 50
// revisions (every output, the rows grouped by revision with one group open; under 4 ms, it runs
// on every notification of the builds session), and the artifact transfers while a 50 MB download
// reports a 64 KiB chunk every millisecond of the engine's clock: listeners hear at most ten
// progress notices a second of download ("noticesPerSecond").
//
//   build/release/bench/project_builds_bench

#include "editor_builders/project_builds_outputs.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_session.h"

#include "async/subscription.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Measures how long a session of 500 builds takes to turn into outputs, and how often a transfers
// object notifies its listener during a simulated download. The first benchmark fills one session
// up front and reads it unchanged in each round; the second makes fresh transfers per round and
// drives them from a fake clock that keeps its time between rounds. Both enter an engine scope
// before creating what they measure, and both report the counter of their last round.
std::shared_ptr<ProjectBuildsSession> sessionWithBuilds(int count)
{
    auto controller = std::make_shared<PlatformBuildsController>();
    const QDateTime start = QDateTime::fromString(u"2026-12-01T10:00:00Z"_qs, Qt::ISODate);
    static const ProjectBuildStatus statuses[] = {
        ProjectBuildStatus::succeeded, ProjectBuildStatus::failed, ProjectBuildStatus::running,
        ProjectBuildStatus::queued};
    // Ten consecutive builds share a revision: build 37 lands in rev-3, whose number is 4, gets
    // status index 1 (failed) and, being odd, goes to site and web. As the status cycle has an
    // even length, web builds are failed or queued and android builds succeeded or running.
    for (int i = 0; i < count; ++i) {
        const bool site = i % 2 == 1;
        controller->builds.push_back(ProjectBuild{
            .taskId = u"task-"_qs + QString::number(i),
            .status = statuses[i % 4],
            .configurationName = site ? u"site"_qs : u"release"_qs,
            .target = site ? u"web"_qs : u"android"_qs,
            .revisionId = u"rev-"_qs + QString::number(i / 10),
            .revision = i / 10 + 1,
            .createdAt = start.addSecs(i * 60),
            .finishedAt = start.addSecs(i * 60 + 45)});
    }
    auto session = std::make_shared<ProjectBuildsSession>(controller, std::make_shared<Transfers>());
    session->sync.linked = true;
    BuildConfiguration release;
    release.name = u"release"_qs;
    release.target = u"android"_qs;
    BuildConfiguration site;
    site.name = u"site"_qs;
    site.target = u"web"_qs;
    site.kind = u"website"_qs;
    // The names repeat those given to the builds above, so each build finds its configuration in
    // this list.
    session->sync.configurations = {release, site};
    session->chosen = {u"release"_qs};
    session->selectedRevision = u"3"_qs;
    return session;
}

void BM_ProjectBuildsDataPublishes500Builds(benchmark::State& state)
{
    EngineContext engine({std::make_shared<FakeClock>(), u"project builds bench"_qs});
    EngineContext::Scope scope(engine);
    const std::shared_ptr<ProjectBuildsSession> session = sessionWithBuilds(500);
    const QDateTime now = QDateTime::fromString(u"2026-12-02T10:00:00Z"_qs, Qt::ISODate);
    std::size_t outputs = 0;
    for (auto _ : state) {
        const DataOutputs published = projectBuildsOutputs(*session, now);
        outputs = published.size();
        benchmark::DoNotOptimize(published);
    }
    state.counters["outputs"] = double(outputs);
}
BENCHMARK(BM_ProjectBuildsDataPublishes500Builds)->Unit(benchmark::kMillisecond);

void BM_TransfersDuringA50MBDownload(benchmark::State& state)
{
    constexpr std::int64_t kTotal = 50LL << 20;
    constexpr std::int64_t kChunk = 64 << 10;
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine({clock, u"project builds bench"_qs});
    EngineContext::Scope scope(engine);
    double noticesPerSecond = 0;
    for (auto _ : state) {
        Transfers transfers;
        std::int64_t notices = 0;
        const Subscription counting = transfers.addListener([&notices] { ++notices; });
        const std::int64_t began = clock->monotonicMicros();
        transfers.start(u"task"_qs);
        // 800 chunks at one millisecond each make 0.8 s of engine time, however long the round
        // really takes. The clock moves before each report, so no two reports share a time.
        for (std::int64_t received = kChunk; received <= kTotal; received += kChunk) {
            clock->advanceMillis(1);
            transfers.progress(u"task"_qs, received, kTotal);
        }
        const double seconds = double(clock->monotonicMicros() - began) / 1e6;
        // One notice is taken off before dividing: 9 counted over 0.8 s would give 8 / 0.8 = 10.
        // The figure is fixed before done is called, so a notice from that call stays out of it.
        noticesPerSecond = double(notices - 1) / seconds;
        transfers.done(u"task"_qs);
    }
    state.counters["noticesPerSecond"] = noticesPerSecond;
}
BENCHMARK(BM_TransfersDuringA50MBDownload)->Unit(benchmark::kMillisecond);

} // namespace
