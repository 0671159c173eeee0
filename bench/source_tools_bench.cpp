// The project-source tools on a generated project of about 2,000 files (1,800 sources of 120
// lines, 3 locales, 2 theme layers, 150 data files), warm (the files in the page cache):
//   BM_LocateExactHit        quorl_locate of a text that one source holds
//   BM_LocateNoHit           quorl_locate of a text nothing holds: both passes and the near misses
//   BM_LensRefs              quorl_lens refs of an identifier
//   BM_QuorlFilesProvider    the markup source list from the editor's list
//   BM_QuorlFilesDisk        the markup source list from the disk walk

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "engine/system_clock.h"
#include "mcp_tools/project_files.h"
#include "mcp_tools/tool_registry.h"
#include "plugin_manager/quorl_content_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Builds a throwaway project on disk, then times tool calls and file listings against it. The
// project and the host around it are static locals, made on first use and shared by the benchmarks
// after that. The locate and lens benchmarks go through the host, which turns the registry's
// asynchronous call into a blocking one by pumping microtasks and Qt events. The two listing
// benchmarks skip the host and ask the file list directly, once with a provider and once with a
// disk root.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Stands in for the editor: it knows the root and the list of paths, but has no open files, no
// active file and no text to give for a path.
class ListProvider : public QuorlContentProvider {
public:
    QString root;
    QStringList files;
    std::optional<QString> workspaceRoot() const override { return root; }
    QStringList projectFiles() const override { return files; }
    QStringList openFiles() const override { return {}; }
    std::optional<ActiveFile> activeFile() const override { return std::nullopt; }
    std::optional<QString> getFileContent(const QString&) const override { return std::nullopt; }
    // Reports success without storing anything, so a write through this provider leaves the
    // generated files as they are.
    Task<Result<bool>> writeFileContent(QString, QString) override { co_return true; }
};

struct Project {
    Project()
    {
        // The temporary folder can sit behind a symbolic link, as on macOS. Resolving it here
        // gives the listed paths and the registry's root one spelling.
        root = QDir(folder.path()).canonicalPath();
        for (int f = 0; f < 1800; ++f) {
            QByteArray text = "Column\n";
            // Counting starts at 1 because the "Column" line is already there: 1 + 119 = 120
            // lines.
            for (int line = 1; line < 120; ++line) {
                text += "  Text \"Line " + QByteArray::number(line) + " of page " +
                        QByteArray::number(f) + "\" color:$theme.colors.primary\n";
            }
            if (f == 900)
                text += "  Text \"The only unique wording\"\n";
            // A folder holds 100 pages, so page 900 goes to pages/p9 and page 1799 to pages/p17.
            const QString path = root + u"/pages/p" + QString::number(f / 100) + u"/page" +
                                 QString::number(f) + u".quorl";
            writeFile(path, text);
            // Only pages enter the provider's list. The strings, themes and data files written
            // below are on disk but not in it.
            provider->files.append(path);
        }
        for (const char* locale : {"en", "ru", "de"}) {
            QByteArray arb = "{\n";
            for (int k = 0; k < 300; ++k)
                arb += "  \"key" + QByteArray::number(k) + "\": \"Text number " +
                       QByteArray::number(k) + "\",\n";
            // JSON allows no comma after the last entry, so the loop's trailing comma needs this
            // closing entry. The data files below end with "id" for the same reason.
            arb += "  \"last\": \"end\"\n}\n";
            writeFile(root + u"/data/strings/" + QString::fromUtf8(locale) + u".arb", arb);
        }
        writeFile(root + u"/data/theme/brandkit/light.json",
                  "{\"colors\": {\"primary\": \"#FF5500\", \"accent\": \"#00AA00\"}}");
        writeFile(root + u"/data/theme/light.json", "{\"colors\": {\"primary\": \"#FF5500\"}}");
        for (int d = 0; d < 150; ++d) {
            QByteArray json = "{\n";
            for (int k = 0; k < 40; ++k)
                json += "  \"field" + QByteArray::number(k) + "\": \"value " +
                        QByteArray::number(k) + "\",\n";
            json += "  \"id\": " + QByteArray::number(d) + "\n}\n";
            writeFile(root + u"/data/items/item" + QString::number(d) + u".json", json);
        }
        provider->root = root;
    }

    // Deletes the generated tree when destroyed, so the files last as long as the static Project
    // that owns them.
    QTemporaryDir folder;
    QString root;
    std::shared_ptr<ListProvider> provider = std::make_shared<ListProvider>();
};

Project& project()
{
    static Project made;
    return made;
}

// The member order matters: the engine takes the clock, the scope takes the engine, and the
// registry is made while the scope is in force. Destruction runs the other way round.
struct Host {
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    EngineContext engine{{clock, QStringLiteral("source tools bench")}};
    EngineContext::Scope scope{engine};
    ToolRegistry registry{project().root};

    // Returns only after the tool has answered. There is no time limit, so a call that never
    // completes keeps the benchmark here.
    void call(const QString& name, Value args)
    {
        bool done = false;
        // The callback writes to a local by reference, so this function must not return before it
        // has run. The variable keeps the result of then() until the loop is over.
        auto calling =
            registry.call(name, std::move(args)).then([&](std::optional<Value>) { done = true; });
        while (!done) {
            // Both queues are served in turn, because a call may wait for a microtask or for a Qt
            // event. With nothing pending, processEvents returns at once, so the loop spins and
            // does not sleep.
            engine.microtasks().drain();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
};

Host& host()
{
    static Host made;
    return made;
}

Value arguments(std::initializer_list<std::pair<QString, QString>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), Value(value));
    return map;
}

void BM_LocateExactHit(benchmark::State& state)
{
    for (auto _ : state)
        host().call(u"quorl_locate"_qs, arguments({{u"query"_qs, u"The only unique wording"_qs}}));
}
BENCHMARK(BM_LocateExactHit)->Unit(benchmark::kMillisecond);

void BM_LocateNoHit(benchmark::State& state)
{
    for (auto _ : state)
        host().call(u"quorl_locate"_qs, arguments({{u"query"_qs, u"Nowhere to be zzqx"_qs}}));
}
BENCHMARK(BM_LocateNoHit)->Unit(benchmark::kMillisecond);

void BM_LensRefs(benchmark::State& state)
{
    for (auto _ : state) {
        // The query is the end of the line that only page 900 holds, so the pages contain it once.
        host().call(u"quorl_lens"_qs,
                    arguments({{u"category"_qs, u"refs"_qs}, {u"query"_qs, u"unique wording"_qs}}));
    }
}
BENCHMARK(BM_LensRefs)->Unit(benchmark::kMillisecond);

void BM_QuorlFilesProvider(benchmark::State& state)
{
    // An empty root with a provider here, and a root with no provider in the disk benchmark,
    // decide which source is measured. The object is made outside the loop, so its construction is
    // not timed.
    const ProjectFiles files(QString(), project().provider);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.quorlFiles());
}
BENCHMARK(BM_QuorlFilesProvider)->Unit(benchmark::kMillisecond);

void BM_QuorlFilesDisk(benchmark::State& state)
{
    const ProjectFiles files(project().root, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(files.quorlFiles());
}
BENCHMARK(BM_QuorlFilesDisk)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, since Host::call processes Qt events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
