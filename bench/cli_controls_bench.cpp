// The CLI back-end's controls: recognising a 20-row menu on a full 400 x 50 screen and computing
// the keys to its last row; loading the person's approval store of 1,000 projects and matching
// one; carrying a 200 MB transcript between two folders on one file system (a rename).

#include "agent_cli/cli_session_handoff.h"
#include "agent_cli/cli_transcript_paths.h"
#include "agent_cli/tui_menus.h"
#include "agent_model/agent_approval_store.h"
#include "base/json.h"
#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Times three controls of the CLI back-end against fixtures built before the timed loop, so only
// the call under test is measured. The menu case feeds a made-up screen to the recogniser and
// passes the picker it returns to the key planner; the approval case looks up one project in a
// JSON store on disk; the transcript case moves one session's file between two working folders.
// Each loop checks its result and reports an error through the benchmark state, so a fast failure
// cannot pass as a good time.
void BM_MenuOfTwentyRowsOnAFullScreen(benchmark::State& state)
{
    // The screen adds up to 26 output lines, 1 question, 20 rows and 1 hint, which is 48, and the
    // last loop pads it with 2 blank lines to 50. Every line is padded to 400 columns.
    QStringList lines;
    for (int i = 0; i < 26; ++i)
        lines << (QStringLiteral("⏺ Earlier output line %1 ").arg(i)).leftJustified(400, u'.');
    lines << QStringLiteral("Which of these pages should change?").leftJustified(400);
    // Only row 0 carries the pointer, so the menu starts with its first row selected. Both %1 take
    // the same number: row 19 reads "20. Page number 20 of the site", and its label must match the
    // answer asked for in the loop.
    for (int row = 0; row < 20; ++row)
        lines << QString((row == 0 ? QStringLiteral("❯ ") : QStringLiteral("  ")) +
                         QStringLiteral("%1. Page number %1 of the site").arg(row + 1))
                     .leftJustified(400);
    lines << QStringLiteral("Enter to select · ↑/↓ to navigate · Esc to cancel").leftJustified(400);
    while (lines.size() < 50)
        lines << QString(400, u' ');
    for (auto _ : state) {
        const std::optional<TuiPicker> picker = extractPickerQuestion(lines);
        const auto keys =
            picker ? planMenuKeystrokes(*picker, QStringLiteral("Page number 20 of the site"))
                   : std::nullopt;
        // A picker that is not found leaves keys empty, so this one test covers both a missed menu
        // and a plan of the wrong length.
        if (!keys || keys->size() != 20)
            state.SkipWithError("the menu was not recognised");
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_MenuOfTwentyRowsOnAFullScreen)->Unit(benchmark::kMicrosecond);

void BM_ApprovalStoreOfAThousandProjects(benchmark::State& state)
{
    QTemporaryDir folder;
    // This is the one project folder that exists on disk; it has to exist before the map is
    // filled, because canonicalFilePath returns an empty string for a missing path.
    const QString project = folder.filePath(QStringLiteral("project-500"));
    QDir().mkpath(project);
    auto projects = std::make_shared<ValueMap>();
    for (int i = 0; i < 1000; ++i) {
        ValueList tools{Value(QStringLiteral("run_shell")), Value(QStringLiteral("mcp__x__read"))};
        // Entry 500 is keyed by the canonical path, which differs from the path asked for when the
        // temporary folder lies behind a symbolic link. The other 999 are plain strings such as
        // /home/someone/projects/site-7.
        const QString path = i == 500 ? QFileInfo(project).canonicalFilePath()
                                      : QStringLiteral("/home/someone/projects/site-%1").arg(i);
        projects->insert(Value(path), Value::list(std::move(tools)));
    }
    auto root = std::make_shared<ValueMap>();
    root->insert(Value(QStringLiteral("projects")), Value(projects));
    const QString path = folder.filePath(QStringLiteral("trusted-tools.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(encodeJson(Value(root)).value_or(QString()).toUtf8());
    file.close();
    const AgentApprovalStore store(path);
    for (auto _ : state) {
        const bool allowed = store.isAlwaysAllowed(project, QStringLiteral("mcp__x__read"));
        if (!allowed)
            state.SkipWithError("the project's approval was not found");
        benchmark::DoNotOptimize(allowed);
    }
}
BENCHMARK(BM_ApprovalStoreOfAThousandProjects)->Unit(benchmark::kMicrosecond);

void BM_CarryATwoHundredMegabyteTranscript(benchmark::State& state)
{
    // All folders share one temporary root and so normally one file system, which a rename needs.
    QTemporaryDir root;
    const QString config = root.filePath(QStringLiteral("config"));
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    const QString project = root.filePath(QStringLiteral("project"));
    QDir().mkpath(scratch);
    QDir().mkpath(project);
    const QString id = QStringLiteral("5b0c7a3e-4f1d-4a56-9c1e-2f3a4b5c6d7e");
    const QString transcript = cliTranscriptPath(config, scratch, id);
    // The transcript's place is derived from the config folder, the working folder and the session
    // id, so its parent has to be created before the file can be opened.
    QDir().mkpath(QFileInfo(transcript).path());
    QFile file(transcript);
    file.open(QIODevice::WriteOnly);
    const QByteArray chunk(1 << 20, 'x');
    // 200 chunks of 1,048,576 bytes make 209,715,200 bytes.
    for (int i = 0; i < 200; ++i)
        file.write(chunk);
    file.close();
    const SessionHandoff handoff(config);
    bool there = false;
    for (auto _ : state) {
        // Back and forth: each carry finds the transcript where the last one left it.
        const Result<HandoffOutcome> outcome = there ? handoff.carryFiles(project, id, scratch)
                                                     : handoff.carryFiles(scratch, id, project);
        if (!outcome || *outcome != HandoffOutcome::carried)
            state.SkipWithError("the transcript was not carried");
        // The flag says which folder holds the transcript: false is scratch, true is project. It
        // must flip after every carry, or the next one would look in the folder just emptied.
        there = !there;
    }
}
BENCHMARK(BM_CarryATwoHundredMegabyteTranscript)->Unit(benchmark::kMicrosecond);

} // namespace
