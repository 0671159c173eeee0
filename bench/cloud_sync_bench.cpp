// Cloud sync of a project: whether a large folder changed since its last sync (every syncable
// file hashed, warm), a revision downloaded from the loopback fake platform over the shell's HTTP
// client, and the catalogue of many local folders joined with many cloud projects.
//
//   build/release/bench/workspace_bench --benchmark_filter=Cloud

#include "editor/platform_sync_wiring.h"
#include "editor_core/platform_project_catalog.h"
#include "editor_core/revision_transfer.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "platform_client/fake/fake_platform_server.h"
#include "shell/http_transport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace quorl {
namespace cloud_sync_bench {
namespace {

// 2,000 files of 50 KB: 100 MB.
void BM_CloudUnsyncedChangesCheck(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count.
    // Static storage keeps the folder for the whole process, so the 100 MB are written once.
    static QTemporaryDir project;
    static const bool made = [] {
        QByteArray bytes(50 * 1024, 'q');
        for (int i = 0; i < 2'000; ++i) {
            // The first byte cycles through a to z, so the 2,000 files have 26 different contents.
            // File 27, for example, starts with b and goes to quorl/part27/f27.quorl; each of the
            // 40 parts gets 50 files.
            bytes[0] = char('a' + i % 26);
            (void)writeFileAtomically(project.filePath(QStringLiteral("quorl/part%1/f%2.quorl")
                                                           .arg(i % 40)
                                                           .arg(i)),
                                      bytes);
        }
        return true;
    }();
    (void)made;
    for (auto _ : state) {
        const Result<LocalSnapshot> snapshot = snapshotProjectFolder(project.path());
        // The entry count is checked as well as the result, since a snapshot that skipped files
        // would look faster than it is.
        if (!snapshot || snapshot->entries.size() != 2'000)
            state.SkipWithError("the folder was not hashed");
        benchmark::DoNotOptimize(snapshot->contentHash);
    }
}
BENCHMARK(BM_CloudUnsyncedChangesCheck)->Unit(benchmark::kMillisecond);

// Runs a task to its end from ordinary code, by turning the engine's microtasks and Qt's event
// loop in alternation on the calling thread. The task must be able to finish through those two, as
// the loop ends only when a result is there.
template <class T> T finishOn(EngineContext& engine, Task<T> task)
{
    std::optional<T> result;
    // The task and the result pointer are passed as parameters, not captured: a coroutine keeps
    // its parameters in its own frame, while captures would live in the temporary lambda, which is
    // gone after this statement. The pointer stays valid because result outlives the loop.
    auto runner = [](Task<T> inner, std::optional<T>* out) -> Task<> {
        *out = co_await std::move(inner);
    }(std::move(task), &result);
    while (!result) {
        engine.microtasks().drain();
        // The 5 ms bound returns control regularly, so microtasks queued by an event are drained
        // soon after.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return std::move(*result);
}

// 1,000 files of 10 KB from the loopback platform.
void BM_CloudRevisionDownload(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    auto platform = std::make_shared<FakePlatform>();
    QMap<QString, QByteArray> files;
    QByteArray bytes(10 * 1024, 'x');
    for (int i = 0; i < 1'000; ++i) {
        // The number overwrites the first 8 bytes without changing the length: file 42 starts with
        // 00000042 and stays at 10,240 bytes. No two files are equal.
        bytes.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
        files.insert(QStringLiteral("quorl/screen_%1.quorl").arg(i), bytes);
    }
    platform->addRevision(u"prj"_qs, files);
    const RevisionManifest manifest = *platform->currentOf(u"prj"_qs);
    FakePlatformServer server(platform, "bench-token");
    // The server has to listen before its base URL is read for the client below. Without a port
    // the function returns before the timed loop.
    if (!server.listen()) {
        state.SkipWithError("no loopback port");
        return;
    }
    auto client = std::make_shared<RetryingHttpClient>(std::make_shared<NetworkHttpClient>());
    // The client presents the same token the server was started with.
    auto apis = std::make_shared<PlatformHttpApis>(PlatformHttpApis::Options{
        .baseUrl = server.baseUrl(), .token = "bench-token", .send = shellPlatformHttpPort(client)});
    QThreadPool workers;
    QTemporaryDir into;
    int round = 0;
    for (auto _ : state) {
        // Each round downloads into a new numbered folder, so no round finds files left by an
        // earlier one.
        const QString folder = into.filePath(QString::number(++round));
        QDir().mkpath(folder);
        const Result<void> fetched =
            finishOn(engine, fetchRevisionInto(apis, u"prj"_qs, manifest, folder, workers, {}));
        if (!fetched)
            state.SkipWithError("the download failed");
    }
}
BENCHMARK(BM_CloudRevisionDownload)->Unit(benchmark::kMillisecond);

// 500 local folders (100 of them linked) and 200 cloud projects in 4 workspaces.
void BM_CloudCatalogue(benchmark::State& state)
{
    static QTemporaryDir home;
    QStringList paths;
    for (int i = 0; i < 500; ++i) {
        const QString folder = home.filePath(QStringLiteral("p%1").arg(i));
        paths << folder;
        // Every fifth folder is linked: folder 5 gets the remote project c5, while folder 6 gets
        // an empty string and so no remote entry. The host written here is the same as the
        // account's server below.
        const QString remote =
            i % 5 == 0 ? QStringLiteral(R"(, "remote": {"projectId": "c%1", "host": "http://127.0.0.1:1"})").arg(i)
                       : QString();
        (void)writeTextFileAtomically(
            folder + u"/project.json",
            QStringLiteral(R"({"title": "P%1", "configurations": [{"name": "w", "target": "web", "kind": "website"}]%2})")
                .arg(i)
                .arg(remote));
    }
    std::vector<CloudCatalogOrganization> cloud(4);
    for (int i = 0; i < 200; ++i) {
        // Projects are dealt out in turn, 50 to each workspace; the workspace's id and name are
        // written again with the same values each time. Project i has the id c(5i), so projects 0
        // to 99 match the linked folders c0 to c495, and 100 to 199 have no local folder.
        CloudCatalogOrganization& org = cloud[std::size_t(i % 4)];
        org.organization.orgId = QStringLiteral("o%1").arg(i % 4);
        org.organization.name = QStringLiteral("Workspace %1").arg(i % 4);
        org.projects.push_back({.projectId = QStringLiteral("c%1").arg(i * 5),
                                .orgId = org.organization.orgId,
                                .slug = QStringLiteral("s%1").arg(i),
                                .name = QStringLiteral("Cloud %1").arg(i),
                                .updatedAt = u"2024-05-01T10:00:00Z"_qs});
    }
    const CatalogAccount account{.signedIn = true, .server = u"http://127.0.0.1:1"_qs, .contentBaseUrlFor = {}};
    for (auto _ : state) {
        // The folders are read inside the loop, so the time covers reading 500 project files as
        // well as the join.
        const std::vector<ProjectListItem> items =
            joinProjectCatalog(readCatalogFolders(paths), cloud, account);
        // 500 local folders plus the 100 cloud projects without one give 600 items; a linked pair
        // counts once. A join that missed the links would give 700.
        if (items.size() != 600)
            state.SkipWithError("unexpected catalogue");
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_CloudCatalogue)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cloud_sync_bench
} // namespace quorl
