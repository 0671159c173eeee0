// "quorl analyze DIR" on a generated project of 125, 250 and 500 pages, run as a user runs it.
// The time reported is the command's own CPU time (user and system, from the child's resource
// use), so a machine busy with other work does not inflate it; the command runs on one core
// (`taskset -c 0`-like: QUORL_BENCH_CPU picks the core, 0 without it). The aim: 500 pages in
// under 2 s, growing in step with the pages (the Big-O line should read O(N)).
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   analyze_command_bench quorl && build/release/bench/analyze_command_bench

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(text);
}

// A page of about 40 lines like the guide's: state, a list with its template, buttons with
// handlers, texts with expressions, an import and one mistake for the analyzer to report.
QByteArray page(int index)
{
    const QByteArray n = QByteArray::number(index);
    return "import ../components/card\n"
           "State @count:0 @items:['a', 'b', 'c'] @title:'Page " +
           n +
           "'\n"
           "  Padding\n"
           "    #padding all 16\n"
           "    Column crossAxisAlignment:start\n"
           "      Text $title\n"
           "        #style fontSize:24 fontWeight:bold\n"
           "      Text $'Pressed ${count} times'\n"
           "      Row\n"
           "        ElevatedButton onPressed:() {count = count + 1}\n"
           "          Text 'Add'\n"
           "        TextButton onPressed:() {count = 0; items = add(items, 'x')}\n"
           "          Text 'Reset'\n"
           "      Repeat values:$items\n"
           "        @Macros id:itemBuilder index:0\n"
           "          $Card label:{items[index]}\n"
           "      Container width:50% height:24 color:'#6750A4'\n"
           "      Text {count > 2 ? 'many' : 'few'}\n"
           "      Txet 'misspelt " +
           n +
           "'\n"
           "      JsonData src:'data/items.json' data:@rows\n"
           "        Text 'Loading' id:'loading'\n"
           "        Text {length(rows) + ' rows'} id:'ready'\n";
}

void makeProject(const QString& root, int pages)
{
    writeFile(root + QStringLiteral("/project.json"),
              "{\"title\": \"Bench\", \"configurations\": [{\"name\": \"app\", \"target\": "
              "\"android\"}]}\n");
    writeFile(root + QStringLiteral("/quorl/components/card.quorl"),
              "@Card label:''\n  Container\n    #padding all 8\n    Text $label\n");
    writeFile(root + QStringLiteral("/data/items.json"),
              "[{\"name\": \"a\"}, {\"name\": \"b\"}]\n");
    for (int i = 0; i < pages; ++i)
        writeFile(root + QStringLiteral("/quorl/pages/page") + QString::number(i) +
                      QStringLiteral(".quorl"),
                  page(i));
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_AnalyzeProjectFolder(benchmark::State& state)
{
    const int pages = int(state.range(0));
    QTemporaryDir dir;
    makeProject(dir.path(), pages);
    const QByteArray core =
        qEnvironmentVariableIsSet("QUORL_BENCH_CPU") ? qgetenv("QUORL_BENCH_CPU") : QByteArray("0");
    for (auto _ : state) {
        const double before = childCpuSeconds();
        QProcess process;
        process.start(QStringLiteral("taskset"),
                      {QStringLiteral("-c"), QString::fromLatin1(core),
                       QStringLiteral(QUORL_PROGRAM), QStringLiteral("analyze"), dir.path()});
        if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
            state.SkipWithError("quorl analyze did not finish with its findings");
            return;
        }
        // One warning per page, printed: the command read every page.
        if (process.readAllStandardOutput().count("unknown_element") != pages) {
            state.SkipWithError("not every page was analysed");
            return;
        }
        state.SetIterationTime(childCpuSeconds() - before);
    }
    state.SetComplexityN(pages);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_AnalyzeProjectFolder)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
