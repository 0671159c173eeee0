// The studio's problems strip: a rebuild of the strip when the hub publishes 2,000 problems, from
// the notice to the repainted frame (target under 8 ms).
//   QT_QPA_PLATFORM=offscreen build/release/bench/studio_strip_bench

#include "editor/studio/code_with_problems.h"

#include "code_editor/diagnostics_hub.h"
#include "design_tokens/quorl_editor_theme.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

constexpr int kIssues = 2000;

// The round number is part of each message, so two rounds never hold equal lists, while files,
// lines and severities repeat exactly.
std::vector<QuorlIssue> problems(int round)
{
    std::vector<QuorlIssue> issues;
    issues.reserve(kIssues);
    for (int i = 0; i < kIssues; ++i) {
        QuorlIssue issue;
        issue.file = QStringLiteral("quorl/page%1.quorl").arg(i % 40);
        issue.range.start.line = i;
        issue.range.end.line = i;
        // Every third issue is an error, starting with the first, which gives 667 errors and 1,333
        // warnings.
        issue.severity = i % 3 == 0 ? DiagnosticSeverity::error : DiagnosticSeverity::warning;
        issue.message = QStringLiteral("Unknown colour %1 (round %2)").arg(i).arg(round);
        issues.push_back(std::move(issue));
    }
    return issues;
}

void BM_StripRebuildWith2000Problems(benchmark::State& state)
{
    auto clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("studio strip bench")}};
    EngineContext::Scope scope{engine};
    tk::OffscreenHost host{engine, {.size = {1280, 800}}};
    DiagnosticsHub hub;
    host.binding().attachRootView(EditorThemeScope::wrap(
        QuorlEditorTheme::dark(), tk::make<tk::AppRoot>({.child = tk::make<CodeWithProblems>(
                                                             {.code = tk::make<tk::SizedBox>({}),
                                                              .hub = &hub,
                                                              .problemsOpen = true,
                                                              .problemsHeight = 300})})));
    // The strip is mounted and drawn once while nothing has been published, so the first build
    // stays out of the timing.
    host.renderFrame();
    int round = 0;
    for (auto _ : state) {
        // Formatting 2,000 messages would drown the rebuild, so the list is made with the timer
        // stopped. It is then moved into the hub, which keeps a copy of the 2,000 strings out of
        // the timed part.
        state.PauseTiming();
        std::vector<QuorlIssue> next = problems(round++);
        state.ResumeTiming();
        hub.publish(IssueOrigin::analyzer, QStringLiteral("quorl/page.quorl"), std::move(next));
        host.renderFrame();
    }
}
BENCHMARK(BM_StripRebuildWith2000Problems)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
