// The workspace services a person meets at every start and every new project: a project index
// refresh over a long history and a full projects folder, a search over a large index, and
// creating a one-page site from its template.
//
//   build/release/bench/workspace_bench

#include "editor_core/content_bundle.h"
#include "editor_core/project_commands.h"
#include "editor_core/project_index.h"
#include "editor_core/project_template_repository.h"
#include "fs/files.h"
#include "git/gitignore_entries.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// One arg call puts the same number in all three places, so i = 7 gives the title "Project 7", the
// domain p7.example.com and the remote team/p7.git, and no two numbers share a manifest.
QString manifest(int i)
{
    return QStringLiteral(R"({"title": "Project %1", "domains": ["p%1.example.com"],
        "configurations": [{"name": "p_web", "target": "web", "kind": "website"}],
        "git": {"remote": "git@example.com:team/p%1.git"}})")
        .arg(i);
}

// 500 history folders elsewhere and 1,000 projects in the base folder, scanned warm.
void BM_IndexRefreshScan(benchmark::State& state)
{
    // Holds both the history folders and the base folder, and deletes them when the function
    // returns, after the timed loop.
    QTemporaryDir home;
    ProjectIndexScan scan;
    for (int i = 0; i < 500; ++i) {
        const QString folder = home.filePath(QStringLiteral("work/h%1").arg(i));
        (void)writeTextFileAtomically(folder + u"/project.json", manifest(i));
        scan.history.emplace_back(folder, 1'700'000'000'000 + i);
    }
    // The offset carries on from the history's numbers 0 to 499: folder b0 holds "Project 500" and
    // b999 holds "Project 1499", so no title, domain or remote occurs twice across the two sets.
    for (int i = 0; i < 1'000; ++i)
        (void)writeTextFileAtomically(
            home.filePath(QStringLiteral("Projects/b%1/project.json").arg(i)), manifest(i + 500));
    scan.baseFolder = home.filePath(u"Projects"_qs);
    for (auto _ : state)
        benchmark::DoNotOptimize(scanProjectIndex(scan));
}
BENCHMARK(BM_IndexRefreshScan)->Unit(benchmark::kMillisecond);

void BM_QueryFiveThousandEntries(benchmark::State& state)
{
    // Sized up front, so the loop below fills the entries in place by index.
    std::vector<ProjectIndexEntry> entries(5'000);
    for (int i = 0; i < 5'000; ++i) {
        ProjectIndexEntry& entry = entries[i];
        entry.path = QStringLiteral("/home/ann/QuorlProjects/project_%1").arg(i);
        entry.folder = QStringLiteral("project_%1").arg(i);
        entry.title = QStringLiteral("Project %1").arg(i);
        entry.domains = {QStringLiteral("p%1.example.com").arg(i)};
        entry.gitRemote = QStringLiteral("git@example.com:team/p%1.git").arg(i);
    }
    for (auto _ : state) {
        // Splitting the query is inside the timed loop, so its cost counts along with the 5,000
        // matches. "project" and "example" occur in the text of every entry, while "4999" occurs
        // only in the last one, i = 4999.
        const QStringList words = projectQueryWords(u"project 4999 example"_qs);
        int matches = 0;
        for (const ProjectIndexEntry& entry : entries)
            matches += projectMatchesWords(entry, words) ? 1 : 0;
        // Uses the sum, so that the compiler cannot drop the matching as dead work.
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_QueryFiveThousandEntries)->Unit(benchmark::kMicrosecond);

void BM_CreateOnePageSite(benchmark::State& state)
{
    // The template's plan, read once: creation is what is measured.
    const ScaffoldPlan plan = [] {
        const NamedEntries<QByteArray> noBytes;
        NamedEntries<QString> texts;
        const QString folder =
            QStringLiteral(QUORL_SEALED_CONTENT_DIR) + u"/project_templates/one-page-site/";
        // Each text is stored under its path relative to the template's folder, such as
        // "quorl/main.quorl", though it is read from the full path.
        for (const QString& file :
             {u"template.json"_qs, u"project.json"_qs, u"quorl/main.quorl"_qs})
            texts.emplace_back(file, *readTextFile(folder + file));
        return TemplateInstantiator::instantiate(noBytes, texts, std::nullopt, u"site"_qs)->plan;
    }();
    const ProjectCommands commands({.completeGitignore = ensureGitignoreEntries});
    QTemporaryDir root;
    int n = 0;
    for (auto _ : state) {
        // A new folder for each iteration (1, 2, 3 and so on), so no creation meets the files of
        // the one before. They pile up under the root until it is deleted after the loop.
        const QString folder = root.filePath(QString::number(++n));
        if (!commands.createProject(plan, folder, u"en"_qs, u"Site"_qs))
            state.SkipWithError("creation failed");
    }
}
BENCHMARK(BM_CreateOnePageSite)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // Built before any benchmark runs and alive until main returns, since Qt expects one
    // application object for the life of the process.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
