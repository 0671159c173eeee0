// Project search over 5,000 files of 40 lines each, warm (the files are in the page cache after
// the first round): the listing, reading and matching of one query (target under 500 ms).
//   build/release/bench/project_search_bench

#include "code_editor/project_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Writes 5,000 small page files into a temporary folder and times a project search for one word
// over them, under a main that creates the application object first. The word goes once into each
// file whose number divides by 500, so the match counter reads 10 when all of them were written; a
// file that can't be opened is left out of the tree.
struct SearchTree {
    QTemporaryDir folder;

    SearchTree()
    {
        QByteArray body;
        for (int line = 0; line < 40; ++line)
            body += "    Text \"line " + QByteArray::number(line) + " of a page\" size: 14\n";
        for (int i = 0; i < 5000; ++i) {
            const QString dir = folder.filePath(QStringLiteral("pages/group%1").arg(i / 100));
            QDir().mkpath(dir);
            QFile file(dir + QStringLiteral("/page%1.quorl").arg(i));
            if (!file.open(QIODevice::WriteOnly))
                continue;
            file.write(body);
            if (i % 500 == 0)
                file.write("    Text \"the needle\"\n");
        }
    }
};

void BM_ProjectSearch5000Files(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles on a
    // number of rounds: the tree is written once, before the timed loop.
    static SearchTree tree;
    const CompiledSearch search = *compileSearch(QStringLiteral("needle"), true, false);
    int total = 0;
    for (auto _ : state) {
        total = searchProjectFiles(tree.folder.path(), std::nullopt, search).total;
        benchmark::DoNotOptimize(total);
    }
    state.counters["matches"] = total;
}
BENCHMARK(BM_ProjectSearch5000Files)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argc and argv, so an argument still left afterwards is
    // unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
