// The in-process agents' host tools and the skill installer:
//   - read_file of a window of a 10,000-line file (goal: under 5 ms);
//   - read_file of a small file named exactly, so the path is resolved without a project walk
//     (goal: resolution under 0.1 ms);
//   - the editor's skills into a fresh folder (goal: under 100 ms) and into one that has them
//     (goal: under 5 ms).
//
//   build/release/bench/agent_tools_bench

#include "editor/editor_agent_tool_invoker.h"
#include "editor/skill_installer.h"

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace quorl {
namespace {

// A temporary project with one large and one small file, and the function that tells the invoker
// where its root is. It must outlive the invoker's calls, because the files are deleted with the
// folder.
struct Project {
    Project()
    {
        QStringList lines;
        for (int i = 0; i < 10'000; ++i)
            lines << u"  Text 'line %1 of the big screen'"_qs.arg(i);
        (void)writeTextFileAtomically(folder.filePath(u"quorl/big.quorl"_qs), lines.join(u'\n'));
        (void)writeTextFileAtomically(folder.filePath(u"quorl/small.quorl"_qs), u"Text 'a'\n"_qs);
        // Captures the path by value, so copies of the functions do not refer back to this object.
        functions.projectRoot = [root = folder.path()] { return std::optional(root); };
    }
    QTemporaryDir folder;
    EditorAgentToolInvoker::Functions functions;
};

// An offset or limit that is not given leaves its key out of the map altogether, and is not sent
// as a null or a zero.
Value pathArgs(const QString& path, std::optional<int> offset = {}, std::optional<int> limit = {})
{
    auto map = std::make_shared<ValueMap>();
    map->insert(u"path"_qs, path);
    if (offset)
        map->insert(u"offset"_qs, *offset);
    if (limit)
        map->insert(u"limit"_qs, *limit);
    return Value(map);
}

// The order of the members matters: the context is built from the clock, and the scope from the
// context. Destruction runs the other way, so the scope ends while its context still exists. The
// benchmarks declare this before the project and the invoker, which therefore live entirely inside
// the scope.
struct Engine {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

void BM_ReadFileWindowOfTenThousandLines(benchmark::State& state)
{
    Engine engine;
    Project project;
    EditorAgentToolInvoker invoker(project.functions);
    // Offset 5000 with limit 40 puts the window in the middle of the file.
    const Value args = pathArgs(u"quorl/big.quorl"_qs, 5000, 40);
    for (auto _ : state) {
        // Blocks until the coroutine has finished, so a round times the complete call and not just
        // its start.
        AgentToolInvocationResult result = QCoro::waitFor(invoker.invoke(u"read_file"_qs, args));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadFileWindowOfTenThousandLines)->Unit(benchmark::kMillisecond);

void BM_ReadFileByExactPath(benchmark::State& state)
{
    Engine engine;
    Project project;
    EditorAgentToolInvoker invoker(project.functions);
    // The path is given in full from the project root, and without a window.
    const Value args = pathArgs(u"quorl/small.quorl"_qs);
    for (auto _ : state) {
        AgentToolInvocationResult result = QCoro::waitFor(invoker.invoke(u"read_file"_qs, args));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ReadFileByExactPath)->Unit(benchmark::kMicrosecond);

// Four skills of three files with 4,000 characters each, 48,000 characters in all. Both installer
// benchmarks use this same set, so their times can be compared.
std::vector<InstallableSkill> editorSkills()
{
    std::vector<InstallableSkill> skills;
    for (int s = 0; s < 4; ++s) {
        InstallableSkill skill{u"quorl-skill-%1"_qs.arg(s), u"builtin"_qs, {}};
        for (int f = 0; f < 3; ++f)
            skill.files.emplace_back(u"part%1.md"_qs.arg(f), QString(4000, u'x'));
        skills.push_back(std::move(skill));
    }
    return skills;
}

void BM_SkillsIntoAFreshFolder(benchmark::State& state)
{
    const std::vector<InstallableSkill> skills = editorSkills();
    // The folders go after the loop, so that removing them is not timed.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    for (auto _ : state) {
        // Making the temporary folder is set-up work and is kept off the clock; only the
        // installation into it is timed.
        state.PauseTiming();
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QString path = folders.back()->path();
        state.ResumeTiming();
        benchmark::DoNotOptimize(installQuorlSkillsNow(path, skills));
    }
}
BENCHMARK(BM_SkillsIntoAFreshFolder)->Unit(benchmark::kMillisecond);

void BM_SkillsIntoACurrentFolder(benchmark::State& state)
{
    const std::vector<InstallableSkill> skills = editorSkills();
    // Filled once before the loop, so every timed round, the first included, meets a folder that
    // already has these skills.
    QTemporaryDir folder;
    (void)installQuorlSkillsNow(folder.path(), skills);
    for (auto _ : state)
        benchmark::DoNotOptimize(installQuorlSkillsNow(folder.path(), skills));
}
BENCHMARK(BM_SkillsIntoACurrentFolder)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, because QCoro::waitFor may wait in an event loop,
    // which needs an application.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
