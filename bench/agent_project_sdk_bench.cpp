// What an agent waits for when it asks the studio about its project: quorl_get_project through
// the official MCP SDK client (Node, bench/mcp_sdk_timings.mjs) against a studio window open on a
// new project (offscreen, a home folder of its own). The client's own round trip of each call is
// measured: 20 calls unmeasured, then 200; the time is their median (target under 20 ms), with
// the 95th percentile beside it.
//
//   build/release/bench/agent_project_sdk_bench

#include "base/json.h"
#include "base/value_map.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace quorl {
namespace {

// A file that cannot be opened reads as empty, so the registry can be polled before the studio has
// created it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The editor on a project of its own, until its tool server is in the running-editor registry.
class StudioOnProject {
public:
    // Creates the project with one run of the program, then starts the editor on it and waits.
    // Every early return leaves m_ready false, so callers must ask ready() before timing anything.
    StudioOnProject()
    {
        m_project = QDir(m_home.path()).filePath(QStringLiteral("bench_project"));
        QDir().mkpath(runtime());
        // Owner-only rights, as the XDG rules ask of a runtime folder.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        // Both child programs get the temporary folder as their home, which keeps the user's own
        // files out of the run and puts the registry at the path polled below.
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess creating;
        creating.setProcessEnvironment(m_environment);
        creating.start(QStringLiteral(QUORL_PROGRAM), {QStringLiteral("new"), m_project});
        if (!creating.waitForFinished(60'000) || creating.exitCode() != 0)
            return;
        m_editor.setProcessEnvironment(m_environment);
        m_editor.setProcessChannelMode(QProcess::MergedChannels);
        m_editor.start(QStringLiteral(QUORL_PROGRAM), {QStringLiteral("--open"), m_project});
        QDeadlineTimer deadline(120'000);
        const QString registry = m_home.filePath(QStringLiteral(".quorl_mcp/instances.json"));
        while (!deadline.hasExpired() && m_editor.state() != QProcess::NotRunning) {
            m_editor.readAll();
            // The registry is searched as plain bytes for the project's path, not parsed. A
            // missing or empty file simply does not match, and the next look comes 50 ms later,
            // until the 120 seconds are used up.
            if (readAll(registry).contains(m_project.toUtf8())) {
                m_ready = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~StudioOnProject()
    {
        // Asks the editor to end with SIGTERM and allows it 20 seconds before killing it. The last
        // wait collects the killed process before the members are destroyed.
        if (m_editor.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_editor.processId()), SIGTERM);
            if (!m_editor.waitForFinished(20'000))
                m_editor.kill();
            m_editor.waitForFinished(5'000);
        }
    }

    [[nodiscard]] bool ready() const { return m_ready; }

    // Each measured call's milliseconds; none when the client failed.
    std::optional<std::vector<double>> time(const QString& tool, int warmup, int count)
    {
        // A copy, so the client's variables do not stay in the environment kept for the studio.
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("QUORL_MCPCHECK_DIR"), QStringLiteral(MCPCHECK_DIR));
        environment.insert(QStringLiteral("WORKSPACE"), m_project);
        environment.insert(QStringLiteral("TOOL"), tool);
        environment.insert(QStringLiteral("WARMUP"), QString::number(warmup));
        environment.insert(QStringLiteral("COUNT"), QString::number(count));
        QProcess node;
        node.setProcessEnvironment(environment);
        node.start(QStringLiteral(NODE_PROGRAM), {QStringLiteral(MCP_TIMINGS_SCRIPT)});
        // The limit covers the whole client run, its start and all warm-up and measured calls
        // together.
        if (!node.waitForFinished(120'000))
            return std::nullopt;
        const Result<Value> answer = decodeJsonUtf8(node.readAllStandardOutput());
        const ValueMap* map = answer ? answer->toMap().get() : nullptr;
        // Output that is not JSON, or an isError that is anything but false, counts as a failed
        // run, so no partial times are returned.
        if (!map || map->value(Value(u"isError"_qs)) != Value(false))
            return std::nullopt;
        const Value ms = map->value(Value(u"ms"_qs));
        if (!ms.isList())
            return std::nullopt;
        std::vector<double> times;
        for (const Value& each : *ms.toList())
            times.push_back(each.toDouble());
        return times;
    }

private:
    QString runtime() const { return m_home.filePath(QStringLiteral("run")); }

    // Declared first and so destroyed last: the folder is removed only after the process object
    // that works in it is gone.
    QTemporaryDir m_home;
    QString m_project;
    QProcessEnvironment m_environment;
    QProcess m_editor;
    bool m_ready = false;
};

void BM_GetProjectThroughTheSdk(benchmark::State& state)
{
    StudioOnProject studio;
    if (!studio.ready()) {
        state.SkipWithError("the studio's tool server did not come up");
        return;
    }
    for (auto _ : state) {
        std::optional<std::vector<double>> times =
            studio.time(QStringLiteral("quorl_get_project"), 20, 200);
        if (!times || times->empty()) {
            state.SkipWithError("the SDK client's calls failed");
            return;
        }
        std::sort(times->begin(), times->end());
        // The sort must come first, as the figures are picked by position. With 200 times the
        // median is element 100, the upper of the two middle ones, and the 95th percentile is
        // element 200 * 95 / 100 = 190.
        const double median = (*times)[times->size() / 2];
        // The library takes seconds, while the client reports milliseconds: 12 ms is passed as
        // 0.012. The counters stay in milliseconds.
        state.SetIterationTime(median / 1000.0);
        state.counters["p95_ms"] = (*times)[times->size() * 95 / 100];
        state.counters["min_ms"] = times->front();
    }
}
// Manual time keeps the client's start and the warm-up calls out of the result. One iteration is
// enough because it already holds 200 measured calls.
BENCHMARK(BM_GetProjectThroughTheSdk)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // Created before the benchmarks run and alive until they are done, since they start and wait
    // for Qt processes.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
