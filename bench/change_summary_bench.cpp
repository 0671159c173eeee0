// What the git window computes for each changed file and each refresh: line diffs and unified
// rows of typical and of the largest texts, the commit graph of a 200-commit history, and the
// key merge of two large translation files.
//
// Targets (release build): diffLines of two 5,000-line files with 50 scattered changes under
// 5 ms, of two different 20,000-line files (the pass cap answers one whole-file hunk) under
// 400 ms; unifiedDiffRows under 2 ms for the first; layoutGitGraph of 200 commits under 1 ms;
// mergeByKey of two 2,000-key files under 5 ms. "peakRssMB" is the process's peak resident
// memory after the runs.

#include "change_summary/key_merge.h"
#include "change_summary/line_diff.h"
#include "change_summary/unified_rows.h"
#include "editor_builders/git_graph_layout.h"

#include "base/json.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace quorl {
namespace {

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString numberedLines(int count, const QString& prefix, int changeEvery = 0)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const bool changed = changeEvery > 0 && i % changeEvery == changeEvery / 2;
        text += (changed ? u"edited "_qs : prefix) + QString::number(i) + u'\n';
    }
    return text;
}

void BM_DiffScatteredChanges(benchmark::State& state)
{
    const QString oldText = numberedLines(5000, u"line "_qs);
    const QString newText = numberedLines(5000, u"line "_qs, 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(diffLines(oldText, newText));
    state.counters["peakRssMB"] = peakResidentMegabytes();
}
BENCHMARK(BM_DiffScatteredChanges)->Unit(benchmark::kMillisecond);

void BM_DiffDifferentLargeFiles(benchmark::State& state)
{
    const QString oldText = numberedLines(20000, u"old "_qs);
    const QString newText = numberedLines(20000, u"new "_qs);
    for (auto _ : state)
        benchmark::DoNotOptimize(diffLines(oldText, newText));
    state.counters["peakRssMB"] = peakResidentMegabytes();
}
BENCHMARK(BM_DiffDifferentLargeFiles)->Unit(benchmark::kMillisecond);

void BM_UnifiedRowsScatteredChanges(benchmark::State& state)
{
    const QString oldText = numberedLines(5000, u"line "_qs);
    const QString newText = numberedLines(5000, u"line "_qs, 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(unifiedDiffRows(oldText, newText));
}
BENCHMARK(BM_UnifiedRowsScatteredChanges)->Unit(benchmark::kMillisecond);

// A main line with a feature branch forking every tenth commit and merging back five later.
std::vector<GitGraphCommit> history(int count)
{
    std::vector<GitGraphCommit> commits;
    for (int i = 0; i < count; ++i) {
        GitGraphCommit commit{u"c" + QString::number(i), {}};
        if (i + 1 < count)
            commit.parents << u"c" + QString::number(i + 1);
        if (i % 10 == 0 && i + 6 < count)
            commit.parents << u"f" + QString::number(i);
        commits.push_back(commit);
        if (i % 10 == 0 && i + 6 < count)
            commits.push_back({u"f" + QString::number(i), {u"c" + QString::number(i + 5)}});
    }
    commits.resize(std::min<std::size_t>(commits.size(), std::size_t(count)));
    return commits;
}

void BM_LayoutGitGraph(benchmark::State& state)
{
    const std::vector<GitGraphCommit> commits = history(200);
    QSet<QString> chain;
    for (const GitGraphCommit& commit : commits) {
        if (commit.oid.startsWith(u'c'))
            chain.insert(commit.oid);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutGitGraph(commits, chain, u"c0"_qs));
}
BENCHMARK(BM_LayoutGitGraph)->Unit(benchmark::kMicrosecond);

Value translations(int keys, int changeEvery, const QString& changed)
{
    QString json = u"{"_qs;
    for (int i = 0; i < keys; ++i) {
        json += (i ? u","_qs : u""_qs) + u"\"key" + QString::number(i) + u"\":\"" +
                (changeEvery > 0 && i % changeEvery == 0 ? changed : u"text"_qs) +
                QString::number(i) + u'"';
    }
    json += u'}';
    return decodeJson(json).value();
}

void BM_MergeByKey(benchmark::State& state)
{
    const Value base = translations(2000, 0, {});
    const Value ours = translations(2000, 7, u"ours"_qs);
    const Value theirs = translations(2000, 11, u"theirs"_qs);
    for (auto _ : state)
        benchmark::DoNotOptimize(mergeByKey(base, ours, theirs));
}
BENCHMARK(BM_MergeByKey)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
