// The diagnostics, extraction and scene tools as an agent calls them through the registry, the
// ignore lookup, the seconds reader and the project-wide fix sweep.

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/actions/fix_sweep.h"
#include "mcp_tools/capture_tools.h"
#include "mcp_tools/diagnostics_tool.h"
#include "mcp_tools/tool_registry.h"

#include "base/value_map.h"
#include "fs/files.h"
#include "vocabulary/builder_registry.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::awaitTask;
using testing::json;
using testing::jsonText;
using testing::resultIsError;
using testing::resultText;

// Lets a handler that is a plain lambda hand back a task. The answer is taken by value, so the
// coroutine owns its copy and does not depend on the caller's variable.
Task<std::optional<Value>> answerWith(std::optional<Value> answer)
{
    co_return answer;
}

// Drives the tools through a registry rooted in an empty temporary project, with the editor's side
// replaced by handlers. Those handlers note their names in calls and their arguments in lastArgs,
// so a test can check what reached the editor, and in which order, besides the text of the answer.
class DiagnosticsToolsTest : public ::testing::Test {
protected:
    // Waits until the tool's task is done. A call without a result fails the test under the tool's
    // name, and the null value returned then lets the remaining checks run instead of reading an
    // empty optional.
    Value run(const char* tool, const char* args)
    {
        auto calling = registry.call(QString::fromUtf8(tool), json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << tool;
        return result.value_or(Value());
    }
    // Every diagnostics slot answers from the given JSON (nullptr: nothing) and records its call.
    void answer(const char* snapshot, const char* fix = "{}", const char* ignore = "{}")
    {
        // The JSON is parsed here, while the handlers are being set up, and each handler keeps its
        // own copy. A null pointer becomes an empty optional, which stands for an editor that
        // gives no answer, unlike "{}", which is an answer without content.
        const auto reply = [](const char* text) {
            return text ? std::optional(json(text)) : std::nullopt;
        };
        ToolHandlers& h = registry.handlers();
        // A coroutine lambda reads its captures from the closure and not from the coroutine's
        // frame, so the handler must stay in the registry until its task ends. That holds because
        // run waits for the task before a test can replace the handlers.
        h.diagnostics = [this, a = reply(snapshot)]() -> Task<std::optional<Value>> {
            calls << u"snapshot"_qs;
            co_return a;
        };
        h.diagnosticsFix = [this, a = reply(fix)](Value args) -> Task<std::optional<Value>> {
            calls << u"fix"_qs;
            lastArgs = args;
            co_return a;
        };
        h.diagnosticsIgnore = [this, a = reply(ignore)](Value args) -> Task<std::optional<Value>> {
            calls << u"ignore"_qs;
            lastArgs = args;
            co_return a;
        };
    }

    // The order of these members matters: the engine is built from the clock, the scope refers to
    // the engine and the registry takes the project's path. Destruction runs the other way round,
    // so the registry goes before the folder is removed and the scope ends before its engine.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("tools")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir project;
    ToolRegistry registry{project.path()};
    QStringList calls;
    Value lastArgs;
};

// The three findings differ in what the listing has to cope with: a real column, a column of 0 and
// no column at all; fixable and not; one hint, several and none. The file pages/b.quorl stands
// before a.quorl, so sorting by name would show up as a changed order.
constexpr const char* kTwoFiles =
    R"({"issues": [
      {"file": "pages/b.quorl", "line": 4, "column": 7, "code": "unknown_element",
       "severity": "error", "origin": "analyzer", "message": "Unknown element 'Txt'",
       "fixable": true, "fixes": ["Did you mean 'Text'?"]},
      {"file": "pages/b.quorl", "line": 9, "column": 0, "code": "unknown_param",
       "severity": "warning", "origin": "analyzer", "message": "Unknown parameter 'colr'",
       "fixable": false, "fixes": ["Did you mean 'color'?", "Did you mean 'cols'?",
                                   "Did you mean 'col'?"]},
      {"file": "a.quorl", "line": 2, "code": "contrast", "severity": "warning",
       "origin": "screen", "message": "Low contrast"}]})";

TEST_F(DiagnosticsToolsTest, ListsFindingsGroupedByFileInTheSnapshotsOrder)
{
    answer(kTwoFiles);
    const Value result = run("quorl_diagnostics", "{}");
    EXPECT_FALSE(resultIsError(result));
    // Column 7 is written as 4:7, while a column of 0 and a missing one both leave just the line.
    // The fixable finding points to `fix: true` in place of its hint; the other one lists its
    // three hints below it.
    EXPECT_EQ(resultText(result),
              u"## Diagnostics (3)\n"
              u"**pages/b.quorl**\n"
              u"- **error** `unknown_element` at line 4:7 — Unknown element 'Txt' _(call again "
              u"with `fix: true` to repair)_\n"
              u"- **warning** `unknown_param` at line 9 — Unknown parameter 'colr'\n"
              u"  - Did you mean 'color'?\n"
              u"  - Did you mean 'cols'?\n"
              u"  - Did you mean 'col'?\n"
              u"\n**a.quorl**\n"
              u"- **warning** `contrast` at line 2 — Low contrast"_qs);
}

TEST_F(DiagnosticsToolsTest, RefusalsAndEmptyAnswers)
{
    struct Case {
        const char* args;
        const char* snapshot;
        QString text;
        bool isError;
    };
    // A file of blanks is trimmed to an empty name but still counts as a filter, so it matches
    // nothing instead of listing the whole project. File and severity apply together: a.quorl has
    // a finding, but a warning, so asking for errors there finds none.
    const Case cases[] = {
        {R"({"content": "Text", "path": "a.quorl"})", kTwoFiles,
         u"**Error:** Unknown argument(s): content, path. This tool takes `severity`, `file`, "
         u"`fix`, `ignore` and `dryRun` — it reports on the OPEN PROJECT and does not take source "
         u"inline. To see how a file is BUILT, use `quorl_analyze`."_qs,
         true},
        {R"({"file": "c.quorl"})", kTwoFiles, u"✓ Nothing in `c.quorl`."_qs, false},
        {R"({"file": "   "})", kTwoFiles, u"✓ Nothing in ``."_qs, false},
        {R"({"file": "a.quorl", "severity": "error"})", kTwoFiles,
         u"✓ Nothing in `a.quorl` of severity `error`."_qs, false},
        {"{}", R"({"issues": []})", u"✓ Nothing is wrong in the project."_qs, false},
        {R"({"ignore": {"file": "a.quorl", "code": "contrast", "reason": "   "}})", kTwoFiles,
         u"**Error:** A reason is required. Silence without one is indistinguishable from "
         u"carelessness a month later — say what was decided, in the words you would use to a "
         u"colleague."_qs,
         true},
    };
    for (const Case& c : cases) {
        // Cleared in each round, so after the loop calls holds just what the last case, the blank
        // reason, set off. A case added after that one would take over the check below the loop.
        calls.clear();
        answer(c.snapshot);
        const Value result = run("quorl_diagnostics", c.args);
        EXPECT_EQ(resultText(result), c.text) << c.args;
        EXPECT_EQ(resultIsError(result), c.isError) << c.args;
    }
    EXPECT_FALSE(calls.contains(u"ignore"_qs)) << "a blank reason never reaches the editor";

    // Two different failures: a handler that answers nothing means that no project is open, while
    // a missing handler means that no editor is attached at all.
    answer(nullptr);
    EXPECT_TRUE(resultText(run("quorl_diagnostics", "{}")).contains(u"has no QUORL project open"));
    registry.handlers().diagnostics = {};
    EXPECT_TRUE(
        resultText(run("quorl_diagnostics", "{}")).startsWith(u"**Error:** No live editor"));
}

TEST_F(DiagnosticsToolsTest, AnIgnoreAtAWrongLineNamesTheLinesWhereTheCodeIs)
{
    answer(kTwoFiles, "{}", R"({"ignored": false, "lines": [12, 40]})");
    const Value refused = run("quorl_diagnostics", R"({"ignore": {"file": "a.quorl", "line": 3,
        "code": "contrast", "reason": "brand colours"}})");
    EXPECT_EQ(resultText(refused),
              u"**Error:** Nothing was silenced: `contrast` is in a.quorl, but not at line 3 — it "
              u"is reported at 12, 40. Name one of those, or omit `line` to silence the code in "
              u"that file."_qs);
    // A reply without lines leads to the general wording. The editor's own error text does not
    // appear in the answer.
    answer(kTwoFiles, "{}", R"({"error": "file and code are required"})");
    EXPECT_EQ(resultText(run("quorl_diagnostics", R"({"ignore": {"file": "a.quorl",
        "code": "contrast", "reason": "ok"}})")),
              u"**Error:** Nothing was silenced — the finding may have moved or is already "
              u"covered."_qs);
}

TEST_F(DiagnosticsToolsTest, FixAndIgnoreTogetherShowBothNotesTheSilencedOneFirst)
{
    // The fixed entries cover three shapes: a plain rename, a rename with an ambiguous choice and
    // an extraction that has a description but no `to`. The raw string needs its j delimiter
    // because the text `($Row)"` contains the sequence that would end an undelimited one.
    answer(R"({"issues": []})",
           R"j({"fixed": [
                 {"file": "home.quorl", "line": 2, "code": "unknown_element",
                  "description": "Renamed", "from": "Txt", "to": "Text"},
                 {"file": "home.quorl", "line": 3, "code": "unknown_element",
                  "description": "Renamed", "to": "Row",
                  "ambiguous": {"chosen": "Row", "alternatives": ["Rows"]}},
                 {"file": "home.quorl", "line": 1, "code": "file_too_long",
                  "description": "Extracted home.quorl:2–302 → components/row.quorl  ($Row)"}],
               "unresolved": [{"file": "home.quorl", "line": 7, "code": "unknown_element",
                               "message": "Unknown element 'Qq'", "reason": "no near name"}],
               "changed": ["home.quorl"], "created": ["quorl/components/row.quorl"]
})j",
           R"({"ignored": true, "file": "a.quorl", "code": "contrast"})");
    const Value result = run("quorl_diagnostics", R"({"fix": true, "ignore": {"file": "a.quorl",
        "code": "contrast", "reason": "brand colours"}})");
    // The snapshot has to come last, so that the findings listed already reflect both the
    // silencing and the repairs. Ignoring before fixing also gives the order of the two notes in
    // the answer.
    EXPECT_EQ(calls, (QStringList{u"ignore"_qs, u"fix"_qs, u"snapshot"_qs}));
    // The 3 counts the fixed entries and the 1 counts the changed files. Entries with a `to` are
    // written as place, code and new name; the extraction has none, so its description stands
    // alone without a place in front. The `reason` of the unresolved entry is not shown.
    EXPECT_EQ(resultText(result),
              u"_Silenced `contrast` in a.quorl — the directive is in the file._\n\n"
              u"## Fixed (3) — 1 file(s) changed\n"
              u"Changed on disk: `home.quorl`. Read them again before your next Edit/Write to "
              u"them — an edit based on the old text is refused.\n"
              u"Created: `quorl/components/row.quorl`.\n"
              u"- `home.quorl:2` — `unknown_element` → `Text`\n"
              u"- `home.quorl:3` — `unknown_element` → `Row` _(ambiguous — top candidate "
              u"chosen)_\n"
              u"- Extracted home.quorl:2–302 → components/row.quorl  ($Row)\n"
              u"## Unresolved (1)\n"
              u"- `home.quorl:7` — `unknown_element` Unknown element 'Qq'\n\n"
              u"✓ Nothing is wrong in the project."_qs);
}

TEST_F(DiagnosticsToolsTest, ADryRunSaysWhatWouldChangeAndNothingRepairableSaysSo)
{
    // The reply has the same form as that of a real repair and does not say that it was a dry run.
    // The conditional wording therefore has to come from the caller's dryRun argument.
    answer(R"({"issues": []})",
           R"({"fixed": [{"file": "a.quorl", "line": 2, "code": "unknown_element",
                          "description": "Renamed", "to": "Text"}],
               "changed": ["a.quorl"], "created": ["components/c.quorl"]})");
    EXPECT_EQ(resultText(run("quorl_diagnostics", R"({"fix": true, "dryRun": true})")),
              u"## Would fix (1) — 1 file(s) would change\n"
              u"Would change: `a.quorl`.\n"
              u"Would create: `components/c.quorl`.\n"
              u"- `a.quorl:2` — `unknown_element` → `Text`\n\n"
              u"✓ Nothing is wrong in the project."_qs);
    // Both flags must reach the editor; if dryRun were dropped on the way, the handler would be
    // asked for a real repair.
    EXPECT_EQ(jsonText(lastArgs), uR"({"fix":true,"dryRun":true})"_qs);
    // No answer from the fix handler reads as nothing repairable and is no error, and the listing
    // of the snapshot still follows.
    answer(R"({"issues": []})", nullptr);
    EXPECT_EQ(resultText(run("quorl_diagnostics", R"({"fix": true})")),
              u"✓ Nothing was repairable automatically.\n\n✓ Nothing is wrong in the project."_qs);
}

// Start and end are set to the same line, which is taken as the zero-based number the issue
// stores. The lookup test below speaks to callers in numbers that are one higher.
QuorlIssue issueAt(const QString& file, int line, DiagnosticCode code)
{
    QuorlIssue issue;
    issue.file = file;
    issue.range.start.line = issue.range.end.line = line;
    issue.code = code;
    return issue;
}

TEST(IgnoreLookupTest, FindsTheNamedLineOrTheFirstCandidateOrListsTheLines)
{
    const std::vector<QuorlIssue> issues{issueAt(u"a.quorl"_qs, 11, DiagnosticCode::contrast),
                                         issueAt(u"b.quorl"_qs, 2, DiagnosticCode::contrast),
                                         issueAt(u"a.quorl"_qs, 39, DiagnosticCode::contrast),
                                         issueAt(u"a.quorl"_qs, 5, DiagnosticCode::unknownElement)};
    // The caller counts lines from 1, so 40 has to find the issue stored at 39.
    const IgnoreLookup atForty = lookupIgnoreTarget(issues, u"contrast"_qs, u"a.quorl"_qs, 40);
    ASSERT_TRUE(atForty.issue);
    EXPECT_EQ(atForty.issue->range.start.line, 39);
    // Without a line the first match in list order is taken, here the one stored at 11.
    const IgnoreLookup first = lookupIgnoreTarget(issues, u"contrast"_qs, u"a.quorl"_qs, {});
    ASSERT_TRUE(first.issue);
    EXPECT_EQ(first.issue->range.start.line, 11);
    const IgnoreLookup wrong = lookupIgnoreTarget(issues, u"contrast"_qs, u"a.quorl"_qs, 6);
    EXPECT_FALSE(wrong.issue);
    EXPECT_EQ(jsonText(wrong.reply), uR"({"ignored":false,"lines":[12,40]})"_qs);
    // With no candidate in the file the reply has no `lines` member at all, not an empty list.
    const IgnoreLookup none = lookupIgnoreTarget(issues, u"contrast"_qs, u"c.quorl"_qs, 6);
    EXPECT_EQ(jsonText(none.reply), uR"({"ignored":false})"_qs);
}

TEST_F(DiagnosticsToolsTest, ExtractComponentChecksItsArgumentsBeforeTheEditor)
{
    std::optional<Value> reply;
    int asked = 0;
    // The handler refers to the two locals, so the test can change the reply between calls and
    // count how often the editor was asked. They outlive each use because run finishes the call
    // before it returns.
    registry.handlers().extractComponent = [&](Value) -> Task<std::optional<Value>> {
        ++asked;
        co_return reply;
    };
    // The line must be an integer of at least 1. Zero, a number written as 12.0, a number in
    // quotes and a missing one all get the same answer, so nothing is rounded or converted.
    const char* const lineRefusals[] = {
        R"({"file": "a.quorl", "line": 0})", R"({"file": "a.quorl", "line": 12.0})",
        R"({"file": "a.quorl", "line": "12"})", R"({"file": "a.quorl"})"};
    for (const char* args : lineRefusals)
        EXPECT_EQ(resultText(run("quorl_extract_component", args)),
                  u"**Error:** `line` is required: the 1-based line of the element."_qs)
            << args;
    // The choice is case-sensitive: "Move" is refused although "move" is allowed.
    EXPECT_EQ(resultText(run("quorl_extract_component",
                             R"({"file": "a.quorl", "line": 3, "comments": "Move"})")),
              u"**Error:** `comments` is one of move, keep, copy."_qs);
    EXPECT_EQ(resultText(run("quorl_extract_component", R"({"file": "  ", "line": 3})")),
              u"**Error:** `file` is required."_qs);
    // None of the refusals above may have reached the editor, since an extraction writes files.
    EXPECT_EQ(asked, 0);
    // The reply is still empty here, so these valid arguments reach the handler and get the answer
    // for an editor without a project.
    EXPECT_EQ(resultText(run("quorl_extract_component", R"({"file": "a.quorl", "line": 3})")),
              u"**Error:** The editor has no QUORL project open."_qs);
    reply = json(R"({"refused": "no element starts at line 3"})");
    EXPECT_EQ(resultText(run("quorl_extract_component", R"({"file": "a.quorl", "line": 3})")),
              u"**Error:** Not extracted: no element starts at line 3"_qs);
    // The j delimiter is needed again, as the summary ends in `title:)"`, which would close a raw
    // string without one.
    reply = json(R"j({"summary": "a.quorl:3–20 → components/card.quorl  ($Card title:)",
                     "created": ["components/card.quorl"], "changed": ["a.quorl"]
})j");
    const Value done =
        run("quorl_extract_component", R"({"file": "a.quorl", "line": 3, "comments": "keep"})");
    EXPECT_FALSE(resultIsError(done));
    EXPECT_EQ(resultText(done),
              u"✓ a.quorl:3–20 → components/card.quorl  ($Card title:)\n"
              u"Created: `components/card.quorl`.\n"
              u"Changed on disk: `a.quorl`. Read them again before your next Edit/Write."_qs);
    // An absent handler has its own message, different from that of a handler without an answer.
    registry.handlers().extractComponent = {};
    EXPECT_EQ(resultText(run("quorl_extract_component", R"({"file": "a.quorl", "line": 3})")),
              u"**Error:** No editor is attached — extraction writes files and needs one."_qs);
}

TEST_F(DiagnosticsToolsTest, TimelineReadsTheSceneWithItsLinesAndWholeNumbersAsIntegers)
{
    ASSERT_TRUE(QDir(project.path()).mkpath(u"scenes"_qs));
    // The scene stands below a Column and not at the root, and it has one of each part: layer,
    // track and marker, with two keys to show that their order is kept. The line numbers expected
    // below count from zero: Column is 0, so `*Scene` is 1 and the marker, on the seventh line, is
    // 6.
    ASSERT_TRUE(writeTextFileAtomically(project.path() + u"/scenes/intro.quorl"_qs,
                                        u"Column\n"
                                        u"  *Scene duration:2.5 fps:24\n"
                                        u"    *Layer id:'title' in:0.5\n"
                                        u"      *Track value:@x curve:easeIn\n"
                                        u"        *Keyframe at:0 v:10\n"
                                        u"        *Keyframe at:1.25 v:540\n"
                                        u"    *Marker id:'beat' at:2\n"_qs));
    ASSERT_TRUE(writeTextFileAtomically(project.path() + u"/plain.quorl"_qs, u"Column\n"_qs));
    // The path has blanks around it; the heading of the answer shows it trimmed.
    const Value result = run("quorl_timeline", R"({"path": " scenes/intro.quorl "})");
    EXPECT_FALSE(resultIsError(result));
    // Whole numbers appear without a fraction (24, 0, 540), while 2.5, 0.5 and 1.25 keep theirs.
    // The track's value loses its @ sign and the ids lose their quotes.
    EXPECT_EQ(resultText(result), u"## Timeline of scenes/intro.quorl\n\n"
                                  u"- 2.5s at 24 fps\n"
                                  u"- 1 layer(s), 1 marker(s)\n\n"
                                  u"```json\n"
                                  u"{\n"
                                  u"  \"duration\": 2.5,\n"
                                  u"  \"fps\": 24,\n"
                                  u"  \"line\": 1,\n"
                                  u"  \"layers\": [\n"
                                  u"    {\n"
                                  u"      \"id\": \"title\",\n"
                                  u"      \"in\": 0.5,\n"
                                  u"      \"line\": 2,\n"
                                  u"      \"tracks\": [\n"
                                  u"        {\n"
                                  u"          \"value\": \"x\",\n"
                                  u"          \"curve\": \"easeIn\",\n"
                                  u"          \"line\": 3,\n"
                                  u"          \"keys\": [\n"
                                  u"            {\n"
                                  u"              \"at\": 0,\n"
                                  u"              \"v\": 10,\n"
                                  u"              \"line\": 4\n"
                                  u"            },\n"
                                  u"            {\n"
                                  u"              \"at\": 1.25,\n"
                                  u"              \"v\": 540,\n"
                                  u"              \"line\": 5\n"
                                  u"            }\n"
                                  u"          ]\n"
                                  u"        }\n"
                                  u"      ]\n"
                                  u"    }\n"
                                  u"  ],\n"
                                  u"  \"markers\": [\n"
                                  u"    {\n"
                                  u"      \"id\": \"beat\",\n"
                                  u"      \"at\": 2,\n"
                                  u"      \"line\": 6\n"
                                  u"    }\n"
                                  u"  ]\n"
                                  u"}\n"
                                  u"```"_qs);
    // A file without a scene is a normal answer and not an error: the file was read, there is just
    // no timeline in it.
    const Value noScene = run("quorl_timeline", R"({"path": "plain.quorl"})");
    EXPECT_FALSE(resultIsError(noScene));
    EXPECT_EQ(resultText(noScene), u"`plain.quorl` has no `*Scene`, so there is no timeline to "
                                   u"read. A scene is the root of one."_qs);
    // A path that leaves the project gets the same words as a file that does not exist, so the
    // answer does not tell whether anything is there.
    EXPECT_EQ(resultText(run("quorl_timeline", R"({"path": "../outside.quorl"})")),
              u"**Error:** quorl_timeline: file not found: ../outside.quorl"_qs);
    EXPECT_EQ(resultText(run("quorl_timeline", "{}")),
              u"**Error:** quorl_timeline: pass `path` — the scene file to read."_qs);
}

TEST_F(DiagnosticsToolsTest, KeyframeSendsOnlyWhatChangesAndSaysWhatChanged)
{
    std::optional<Value> reply = json(R"({"ok": true, "line": 12})");
    int asked = 0;
    // This is a plain lambda and not a coroutine: it does its counting and recording at once and
    // leaves the task to answerWith. The copy of the reply is taken at each call, so changing the
    // variable affects the next call.
    registry.handlers().keyframeEdit = [this, &reply, &asked](Value request) {
        ++asked;
        lastArgs = request;
        return answerWith(reply);
    };
    struct Case {
        const char* args;
        QString text;
    };
    // A value of blanks counts as not given, so it ends in the same refusal as a call without
    // changes. Unlike the other tools tested here, this one reports its errors as a JSON object in
    // the text, still flagged as errors.
    const Case refusals[] = {
        {R"({"path": "s.quorl", "line": 4})",
         uR"({"error":"quorl_keyframe: nothing to change — give `at`, `v`, `curve`, `pause` or `arc`."})"_qs},
        {R"({"path": "s.quorl", "line": 4, "v": "   "})",
         uR"({"error":"quorl_keyframe: nothing to change — give `at`, `v`, `curve`, `pause` or `arc`."})"_qs},
        {R"({"path": "s.quorl", "line": 4, "at": "fast"})",
         uR"({"error":"quorl_keyframe: `at` must be seconds (1.4) or a duration (\"800ms\"), got fast"})"_qs},
        {R"({"line": 4, "at": 1})",
         uR"({"error":"quorl_keyframe: pass `path` — the scene file."})"_qs},
        {R"({"path": "s.quorl", "at": 1})",
         uR"({"error":"quorl_keyframe: pass `line` — the line the key stands on (`quorl_timeline` reports it)."})"_qs},
    };
    for (const Case& c : refusals) {
        const Value result = run("quorl_keyframe", c.args);
        EXPECT_EQ(resultText(result), c.text) << c.args;
        EXPECT_TRUE(resultIsError(result));
    }
    EXPECT_EQ(asked, 0);
    const Value moved =
        run("quorl_keyframe", R"({"path": " s.quorl ", "line": 12, "at": 2, "curve": "easeOut"})");
    EXPECT_FALSE(resultIsError(moved));
    // The text names the two fields that were passed and writes 2 without a fraction.
    EXPECT_EQ(resultText(moved), u"`s.quorl` line 12: moment → 2s, curve → easeOut."_qs);
    // The request holds the trimmed path, the line and the fields that were given; `v`, `pause`
    // and `arc` are absent and not null, so the editor can tell what to leave alone. The moment
    // goes out as 2.0 although the caller wrote 2, since it is converted to seconds first.
    EXPECT_EQ(jsonText(lastArgs), uR"({"path":"s.quorl","line":12,"at":2.0,"curve":"easeOut"})"_qs);
    // A duration is turned into seconds before it is reported: 800 ms / 1000 = 0.8 s. A plain
    // number such as 0.25 is taken as seconds already.
    EXPECT_EQ(resultText(run("quorl_keyframe",
                             R"({"path": "s.quorl", "line": 3, "at": "800ms", "pause": 0.25})")),
              u"`s.quorl` line 3: moment → 0.8s, pause → 0.25s."_qs);
    // An error from the editor is handed on word for word, without the tool's name in front; when
    // there is no reply at all, the tool supplies its own message.
    reply = json(R"({"error": "nothing changed"})");
    EXPECT_EQ(resultText(run("quorl_keyframe", R"({"path": "s.quorl", "line": 3, "arc": 40})")),
              uR"({"error":"nothing changed"})"_qs);
    reply.reset();
    EXPECT_EQ(resultText(run("quorl_keyframe", R"({"path": "s.quorl", "line": 3, "arc": 40})")),
              uR"({"error":"quorl_keyframe: the editor did not apply the change."})"_qs);
}

TEST(SecondsTest, ReadsNumbersSecondsAndMilliseconds)
{
    struct Case {
        Value value;
        std::optional<double> seconds;
    };
    // Text without a unit is read as seconds, with blanks around it ignored. A unit without a
    // number, as in "xms", gives no value instead of 0. The comparison is exact, so 800 ms has to
    // give the very double that 0.8 stands for.
    const Case cases[] = {
        {Value(1.5), 1.5},
        {Value(std::int64_t(3)), 3.0},
        {Value(u"800ms"_qs), 0.8},
        {Value(u"2s"_qs), 2.0},
        {Value(u" 1.4 "_qs), 1.4},
        {Value(u"abc"_qs), std::nullopt},
        {Value(u""_qs), std::nullopt},
        {Value(u"xms"_qs), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSeconds(c.value), c.seconds) << jsonText(c.value).toStdString();
}

TEST(FixSweepMatchTest, ARootSourceSelectsTheSameNameInAFolderButNotTheOtherWay)
{
    // A selection without a folder matches that name in a subfolder too; a leading "./" and a
    // missing extension make no difference.
    EXPECT_TRUE(fixSweepMatches(u"pages/home.quorl"_qs, {u"home.quorl"_qs}));
    EXPECT_TRUE(fixSweepMatches(u"./home.quorl"_qs, {u"home"_qs}));
    // A selection that names a folder is narrower and must not reach the file of the same name at
    // the root.
    EXPECT_FALSE(fixSweepMatches(u"home.quorl"_qs, {u"pages/home.quorl"_qs}));
    // The match has to begin at a folder boundary: myhome.quorl ends in home.quorl but is another
    // file.
    EXPECT_FALSE(fixSweepMatches(u"pages/myhome.quorl"_qs, {u"home.quorl"_qs}));
    // The created file is filed under its full path, while an import names it without the quorl/
    // folder and the extension. The lookup has to bridge that, yet compare whole names, so
    // components/rows finds nothing.
    const ProjectContents created{{u"quorl/components/row.quorl"_qs, u"@Row\n"_qs}};
    EXPECT_EQ(fixSweepCreatedFor(u"components/row"_qs, created), u"@Row\n"_qs);
    EXPECT_EQ(fixSweepCreatedFor(u"components/rows"_qs, created), std::nullopt);
}

// Runs the sweep on texts held in memory, with a vocabulary read from a test file. It needs its
// own clock, engine and scope, but no registry and no project folder.
class FixSweepTest : public ::testing::Test {
protected:
    // Reads and parses the vocabulary anew at each call. If either step fails, the test is marked
    // as failed and an empty registry is returned, so the sweep can still run without reading a
    // failed result.
    std::shared_ptr<const BuilderRegistry> vocabulary()
    {
        const Result<QString> text =
            readTextFile(QStringLiteral(ANALYZER_TESTDATA "/fixture_vocabulary.quorl"));
        EXPECT_TRUE(text.has_value());
        Result<std::shared_ptr<BuilderRegistry>> registry =
            BuilderRegistry::fromQuorl(text.value_or(QString()));
        EXPECT_TRUE(registry.has_value());
        return registry ? *registry : std::make_shared<BuilderRegistry>();
    }

    FixSweepResult sweep(ProjectContents contents, QSet<QString> selected, bool extract = false)
    {
        // The copy has to be made before contents is moved into the sweep. The loader owns it and
        // goes on serving the texts as they were at the start, so it shows neither repairs nor
        // components created during the sweep.
        const ProjectContents loaderContents = contents;
        auto sweeping = fixSweep(std::move(contents), extract, std::move(selected), vocabulary(),
                                 [loaderContents](const QString& path) -> std::optional<QString> {
                                     // Both sides go through quorlStem, so that an import path and
                                     // a file path can be compared; the first match wins, and an
                                     // unknown path gives nothing.
                                     for (const auto& [file, text] : loaderContents) {
                                         if (quorlStem(file) == quorlStem(path))
                                             return text;
                                     }
                                     return std::nullopt;
                                 });
        return awaitTask(std::move(sweeping));
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("tools")}};
    EngineContext::Scope scope{engine};
};

TEST_F(FixSweepTest, RepairsOnlySelectedSourcesAndReportsEachRepair)
{
    // Both files have the same misspelt element, so the selection alone decides which of them is
    // repaired.
    const FixSweepResult result = sweep({{u"pages/home.quorl"_qs, u"Column\n  Txt \"a\"\n"_qs},
                                         {u"pages/other.quorl"_qs, u"Column\n  Txt \"b\"\n"_qs}},
                                        {u"pages/home.quorl"_qs});
    EXPECT_EQ(result.changed, QStringList{u"pages/home.quorl"_qs});
    // The file that was not selected stays in the result, in its old place and with its old text.
    // The size is asserted first because the lines below read by index.
    ASSERT_EQ(result.contents.size(), 2u);
    EXPECT_EQ(result.contents[0].second, u"Column\n  Text \"a\"\n"_qs);
    EXPECT_EQ(result.contents[1].second, u"Column\n  Txt \"b\"\n"_qs) << "not selected";
    ASSERT_EQ(result.fixed.size(), 1u);
    const ValueMap& fix = *result.fixed[0].toMap();
    // The file comes first in the entry, and the check covers that position as well as the value.
    EXPECT_EQ(fix.begin()->first, Value(u"file"_qs));
    EXPECT_EQ(fix.value(Value(u"file"_qs)), Value(u"pages/home.quorl"_qs));
    EXPECT_EQ(fix.value(Value(u"code"_qs)), Value(u"unknown_element"_qs));
    EXPECT_TRUE(result.created.empty());
}

TEST_F(FixSweepTest, AFindingLeftInEveryPassIsReportedOnce)
{
    // The rename needs a second pass to see that nothing more changes; the over-long file has
    // no child to split in either.
    QString flat = u"Txt\n"_qs;
    // Gives 301 lines in all, the misspelt one and 300 good ones, all at the top level.
    for (int i = 0; i < 300; ++i)
        flat += u"Text\n"_qs;
    // The selection names home.quorl without its folder and still has to pick quorl/home.quorl.
    // Extraction is switched on, so the sweep also tries to split the file.
    const FixSweepResult result = sweep({{u"quorl/home.quorl"_qs, flat}}, {u"home.quorl"_qs}, true);
    EXPECT_EQ(result.changed, QStringList{u"quorl/home.quorl"_qs});
    // Counts the findings of this one code, since the list may hold others; a finding added again
    // in each pass would give 2 or more.
    int tooLong = 0;
    for (const Value& entry : result.unresolved)
        tooLong += entry.toMap()->value(Value(u"code"_qs)) == Value(u"file_too_long"_qs) ? 1 : 0;
    EXPECT_EQ(tooLong, 1) << jsonText(Value::list(result.unresolved)).toStdString();
    ASSERT_FALSE(result.fixed.empty());
    EXPECT_TRUE(result.contents[0].second.startsWith(u"Text\n"_qs));
}

TEST_F(FixSweepTest, SplitsAnOverLongFileOnlyWhenAskedAndNeverSweepsTheComponent)
{
    // The Row with its 300 children takes up 301 of the 303 lines. The Text after it is a second
    // child of Column, so the source does not end with the part that is cut out.
    QString longSource = u"Column\n  Row\n"_qs;
    for (int i = 0; i < 300; ++i)
        longSource += u"    Txt\n"_qs;
    longSource += u"  Text\n"_qs;
    // The second source imports components/row, which is not among the contents at the start. It
    // stands after home.quorl, whose split creates that component.
    const ProjectContents contents{
        {u"quorl/home.quorl"_qs, longSource},
        {u"quorl/later.quorl"_qs, u"import components/row\nColumn\n  $Row\n"_qs}};
    // The same over-long file without the extract flag: its length alone must not lead to a new
    // file.
    const FixSweepResult kept = sweep(contents, {u"quorl/home.quorl"_qs});
    EXPECT_TRUE(kept.created.empty());

    const FixSweepResult split =
        sweep(contents, {u"quorl/home.quorl"_qs, u"quorl/later.quorl"_qs}, true);
    ASSERT_EQ(split.created.size(), 1u);
    EXPECT_EQ(split.created[0].first, u"quorl/components/row.quorl"_qs);
    // Created, not swept: no repair and no change is filed under it.
    EXPECT_FALSE(split.changed.contains(u"quorl/components/row.quorl"_qs));
    // The moved part is full of misspelt elements, so a sweep that went on to the new file would
    // have had repairs to file under it.
    for (const Value& entry : split.fixed)
        EXPECT_NE(entry.toMap()->value(Value(u"file"_qs)), Value(u"quorl/components/row.quorl"_qs));
    // The created component is added behind the sources that were passed in, so their positions in
    // the result stay the same.
    EXPECT_EQ(split.contents.back().first, u"quorl/components/row.quorl"_qs);
    EXPECT_TRUE(split.changed.contains(u"quorl/home.quorl"_qs));
    // The later source imports the new component without a finding against it.
    for (const Value& entry : split.unresolved)
        EXPECT_NE(entry.toMap()->value(Value(u"file"_qs)), Value(u"quorl/later.quorl"_qs))
            << jsonText(entry).toStdString();
}

} // namespace
} // namespace quorl
