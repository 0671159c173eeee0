// The project's diagnostics as one editor keeps them: the sweeper on the fake clock and the fake
// folder watch, the fix service and the agents' handlers on a small project on disk.

#include "editor/disk_listed_content_provider.h"
#include "editor/editor_diagnostics.h"
#include "editor/issue_fix_service.h"
#include "editor/project_diagnostics_sweeper.h"

#include "base/json.h"
#include "base/value_map.h"
#include "code_editor/diagnostics_hub.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"
#include "vocabulary/builder_registry.h"
#include "watch/fake_folder_watch.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// One editor's diagnostics over a temporary project, with time and folder events under the test's
// control. Tests write sources, let a sweep run, then compare the hub's lines or the files on
// disk. In the fixture's vocabulary Column and Text are known elements while Txt is not, which
// makes Txt the usual planted mistake.
class EditorDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        root = folder.path();
        write(u"project.json"_qs, u"{\"name\": \"fixture\"}\n"_qs);
        const Result<QString> text =
            readTextFile(QStringLiteral(ANALYZER_TESTDATA "/fixture_vocabulary.quorl"));
        ASSERT_TRUE(text.has_value());
        Result<std::shared_ptr<BuilderRegistry>> loaded = BuilderRegistry::fromQuorl(*text);
        ASSERT_TRUE(loaded.has_value());
        // Kept in a member because the inputs hand it out through a callback at each request.
        registry = *loaded;
    }

    void write(const QString& path, const QString& text)
    {
        const QString file = root + u'/' + path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(writeTextFileAtomically(file, text).has_value());
    }
    // An unreadable file gives "?", which matches no expected source, so the comparison fails and
    // shows it.
    QString read(const QString& path) { return readTextFile(root + u'/' + path).value_or(u"?"_qs); }

    // Both callbacks read the members when called, not when built. That lets a test clear root
    // later and have the same diagnostics object see a closed project.
    ProjectDiagnosticsInputs inputs()
    {
        return {.registry = [this] { return registry; }, .projectRoot = [this] { return root; }};
    }
    // Built on first use, so a test can write its files, set outdated or install its own object in
    // m_diagnostics beforehand. The registry counts as belonging to this project unless
    // registryRoot says otherwise.
    EditorDiagnostics& diagnostics()
    {
        if (!m_diagnostics)
            m_diagnostics = std::make_unique<EditorDiagnostics>(EditorDiagnostics::Options{
                .watcher = &watcher,
                .inputs = inputs(),
                .registryRoot = [this] { return registryRoot.value_or(root); },
                .outdatedVendored = [this](const QString&)
                    -> Result<std::vector<OutdatedVendoredCopy>> { return outdated; }});
        return *m_diagnostics;
    }

    // Runs microtasks, then moves the fake clock by 1 ms, for at most 2000 steps. A task may
    // therefore wait on timers of up to about two seconds of fake time without any real waiting. A
    // task that never ends fails the expectation and yields T{}.
    template <class T> T finish(Task<T> task)
    {
        std::optional<T> result;
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        for (int step = 0; step < 2000 && !result; ++step) {
            engine.microtasks().drain();
            clock->advanceMillis(1);
        }
        EXPECT_TRUE(result.has_value()) << "the task never finished";
        return result ? std::move(*result) : T{};
    }
    // An absent answer becomes a null Value, so callers can encode it without checking first.
    Value answered(Task<std::optional<Value>> task)
    {
        const std::optional<Value> answer = finish(std::move(task));
        return answer.value_or(Value());
    }
    static QString jsonOf(const Value& value) { return encodeJson(value).value_or(u"?"_qs); }
    QStringList hubLines()
    {
        QStringList lines;
        for (const QuorlIssue& issue : diagnostics().hub().all())
            lines << issue.file + u':' + QString::number(issue.range.start.line + 1) + u' ' +
                         wireCode(issue.code);
        return lines;
    }

    // Shared with the engine below, so advancing it here moves the engine's time. It must be
    // declared before the engine, which is built from it.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("diagnostics")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    QString root;
    std::shared_ptr<const BuilderRegistry> registry;
    std::optional<QString> registryRoot;
    std::vector<OutdatedVendoredCopy> outdated;
    FakeFolderWatcher watcher;
    // Declared last so that it is destroyed first: it holds a plain pointer to watcher and
    // callbacks that read the members above.
    std::unique_ptr<EditorDiagnostics> m_diagnostics;
};

TEST_F(EditorDiagnosticsTest, QuickSavesGiveOnePassSevenHundredMillisecondsAfterTheLast)
{
    write(u"pages/home.quorl"_qs, u"Column\n  Txt \"a\"\n"_qs);
    diagnostics().sweeper().watchProject(root);
    // Each event restarts the wait. The last one comes at 900 ms and the loop ends at 1000 ms, so
    // 100 of the 700 ms have passed; 599 more make 699, still no pass, and one more starts it. Had
    // the wait run from the first event, a pass would already have been counted here.
    for (int i = 0; i < 10; ++i) {
        watcher.emitChange(root, FolderChangeKind::Modified, root + u"/pages/home.quorl"_qs);
        clock->advanceMillis(100);
    }
    EXPECT_EQ(diagnostics().sweeper().passCount(), 0);
    clock->advanceMillis(599);
    EXPECT_EQ(diagnostics().sweeper().passCount(), 0);
    clock->advanceMillis(1);
    EXPECT_EQ(diagnostics().sweeper().passCount(), 1);
    EXPECT_EQ(hubLines(), QStringList{u"pages/home.quorl:2 unknown_element"_qs});
    EXPECT_FALSE(diagnostics().hub().all()[0].fixes.empty()) << "the quick fixes' titles";

    // Neither a JSON file nor a picture starts a pass.
    watcher.emitChange(root, FolderChangeKind::Modified, root + u"/data/items.json"_qs);
    watcher.emitChange(root, FolderChangeKind::Created, root + u"/data/images/a.png"_qs);
    clock->advanceMillis(2000);
    EXPECT_EQ(diagnostics().sweeper().passCount(), 1);
}

TEST_F(EditorDiagnosticsTest, ASweepAskedForDuringAPassGivesExactlyOneMore)
{
    write(u"home.quorl"_qs, u"Column\n"_qs);
    int asked = 0;
    outdated = {};
    // Built by hand because the callback has to call back into the sweeper in the middle of a
    // pass, which the fixture's own options do not do.
    m_diagnostics = std::make_unique<EditorDiagnostics>(EditorDiagnostics::Options{
        .watcher = &watcher,
        .inputs = inputs(),
        .outdatedVendored = [&](const QString&) -> Result<std::vector<OutdatedVendoredCopy>> {
            // Asked in the middle of every pass: three more requests during the first.
            if (asked++ == 0) {
                // The three requests merge into a single follow-up: the count ends at 2, not 4.
                // The counter keeps the second pass from asking again, which would go on without
                // end.
                for (int i = 0; i < 3; ++i) {
                    auto again = m_diagnostics->sweeper().sweep();
                    EXPECT_TRUE(m_diagnostics->sweeper().isRunning());
                    (void)again;
                }
            }
            return std::vector<OutdatedVendoredCopy>{};
        }});
    // The awaited task is that of the first request, yet the follow-up pass is also over when it
    // finishes, as the two checks below show.
    const Result<void> swept = finish(m_diagnostics->sweeper().sweep());
    EXPECT_TRUE(swept.has_value());
    EXPECT_EQ(m_diagnostics->sweeper().passCount(), 2);
    EXPECT_FALSE(m_diagnostics->sweeper().isRunning());
}

TEST_F(EditorDiagnosticsTest, ADeletedSourceLosesItsIssuesAndAStaleRegistrySweepsNothing)
{
    write(u"a.quorl"_qs, u"Column\n  Txt \"a\"\n"_qs);
    write(u"b.quorl"_qs, u"Column\n  Txt \"b\"\n"_qs);
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    EXPECT_EQ(hubLines(),
              (QStringList{u"a.quorl:2 unknown_element"_qs, u"b.quorl:2 unknown_element"_qs}));
    // No folder event is sent: the next pass itself has to notice that the file is gone and
    // withdraw its issues.
    ASSERT_TRUE(QFile::remove(root + u"/b.quorl"_qs));
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    EXPECT_EQ(hubLines(), QStringList{u"a.quorl:2 unknown_element"_qs});

    // The registry now belongs to another folder than the project. The sweep still reports
    // success, but counts no pass, does not report c.quorl and leaves the earlier issues in place.
    registryRoot = u"/another/project"_qs;
    write(u"c.quorl"_qs, u"Column\n  Txt \"c\"\n"_qs);
    const int before = diagnostics().sweeper().passCount();
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    EXPECT_EQ(diagnostics().sweeper().passCount(), before);
    EXPECT_EQ(hubLines(), QStringList{u"a.quorl:2 unknown_element"_qs});
}

TEST_F(EditorDiagnosticsTest, AdvisoriesLeaveAndComeBackWithinOnePass)
{
    write(u"home.quorl"_qs, u"Column\n"_qs);
    // Name, project path, version in the project and version published, as the message below uses
    // them.
    outdated = {{u"Inter"_qs, u"data/fonts/inter.ttf"_qs, u"3.1"_qs, u"4.0"_qs}};
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    const auto advisories = [this] {
        int count = 0;
        for (const QuorlIssue& issue : diagnostics().hub().all())
            count += issue.origin == IssueOrigin::advisory ? 1 : 0;
        return count;
    };
    ASSERT_EQ(advisories(), 1);
    const QuorlIssue copy = diagnostics().hub().forFile(u"data/fonts/inter.ttf"_qs).at(0);
    EXPECT_EQ(copy.code, DiagnosticCode::vendoredArtifactOutdated);
    // A font has no source line, so the advisory sits at the start of the file.
    EXPECT_EQ(copy.range.start.line, 0);
    EXPECT_EQ(copy.message,
              u"Inter in this project is version 3.1; the catalogue now publishes 4.0. Re-vendor "
              u"it from the library so the build carries the corrected file."_qs);
    // Records the advisory count at each hub notification. The second pass must give exactly 0,
    // then 1: the old advisory is withdrawn before the new one is published, and listeners see
    // both states.
    QList<int> seen;
    Subscription watching = diagnostics().hub().addListener([&] { seen << advisories(); });
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    EXPECT_EQ(seen, (QList<int>{0, 1}));
    // The callback returns this member afresh in each pass, so emptying it is enough to make the
    // advisory go.
    outdated.clear();
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    EXPECT_EQ(advisories(), 0);
}

TEST(IssueLinesTest, TwentyLinesAtMostThenHowManyMore)
{
    // One more than the limit, the smallest number that brings out the closing line. The first
    // twenty alone must come back without it.
    std::vector<QuorlIssue> issues(21);
    for (std::size_t i = 0; i < issues.size(); ++i) {
        issues[i].file = u"a.quorl"_qs;
        issues[i].range.start = {0, 3, 6};
        issues[i].code = DiagnosticCode::unknownElement;
        issues[i].message = u"m"_qs;
    }
    const QStringList twenty = issueLines({issues.begin(), issues.begin() + 20});
    EXPECT_EQ(twenty.size(), 20);
    EXPECT_EQ(twenty[0], u"a.quorl:4:6 error [unknown_element] — m"_qs);
    const QStringList all = issueLines(issues);
    ASSERT_EQ(all.size(), 21);
    EXPECT_EQ(all.last(), u"… and 1 more (run quorl_diagnostics for the full list)"_qs);
    EXPECT_TRUE(issueLines({}).isEmpty());
}

TEST_F(EditorDiagnosticsTest, FindingsCountColumnsFromOneAndAMovedIssueIsNotFixed)
{
    write(u"home.quorl"_qs, u"Column\n  Text \"a\"\n  Text \"b\"\n  Txt \"c\"\n"_qs);
    IssueFixService& fixes = diagnostics().fixes();
    const QStringList findings = finish(fixes.findingsFor(u"home.quorl"_qs));
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].section(u" — "_qs, 0, 0).toStdString(), "warning unknown_element at 4:3");
    // A missing file gives an empty list, not an error.
    EXPECT_TRUE(finish(fixes.findingsFor(u"none.quorl"_qs)).isEmpty());

    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    QuorlIssue issue = diagnostics().hub().all().at(0);
    EXPECT_EQ(issue.range.start.column, 2);
    QuorlIssue moved = issue;
    moved.range.start.line = 1;
    // The fallback is the opposite of the expected value, here and in the check of the real fix
    // below, so an error result fails the check too.
    EXPECT_EQ(finish(fixes.fixIssue(moved)).value_or(true), false);
    EXPECT_EQ(read(u"home.quorl"_qs), u"Column\n  Text \"a\"\n  Text \"b\"\n  Txt \"c\"\n"_qs);
    EXPECT_EQ(finish(fixes.fixIssue(issue)).value_or(false), true);
    EXPECT_EQ(read(u"home.quorl"_qs), u"Column\n  Text \"a\"\n  Text \"b\"\n  Text \"c\"\n"_qs);
}

TEST_F(EditorDiagnosticsTest, AScreenIssueOnTheFirstLineIsSilencedFileWide)
{
    write(u"home.quorl"_qs, u"Column\n  Text \"a\"\n"_qs);
    // The range is left unset, which places the issue on the first line. There the ignore becomes
    // one for the whole file instead of one for a single line.
    QuorlIssue screen;
    screen.file = u"home.quorl"_qs;
    screen.code = DiagnosticCode::contrast;
    screen.origin = IssueOrigin::screen;
    // The outer result tells whether the call worked, the inner optional at which zero-based line
    // a comment was inserted. Ignoring the same code again succeeds with no line, since the file
    // already carries it.
    const Result<std::optional<int>> inserted =
        finish(diagnostics().fixes().ignoreIssue(screen, u"brand colours"_qs));
    ASSERT_TRUE(inserted.has_value());
    EXPECT_EQ(*inserted, 0);
    EXPECT_TRUE(read(u"home.quorl"_qs).startsWith(u"// quorl:ignore-file contrast"_qs))
        << read(u"home.quorl"_qs).toStdString();
    // The same code again joins nothing new.
    const Result<std::optional<int>> again =
        finish(diagnostics().fixes().ignoreIssue(screen, u"brand colours"_qs));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, std::nullopt);
}

TEST_F(EditorDiagnosticsTest, ABulkDryRunWritesNothingAndDoesNotSweepAgain)
{
    write(u"pages/home.quorl"_qs, u"Column\n  Txt \"a\"\n"_qs);
    write(u"pages/other.quorl"_qs, u"Column\n  Text \"b\"\n"_qs);
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    const int passes = diagnostics().sweeper().passCount();

    // A dry run names the files it would change, but leaves them and the pass count alone.
    const Value dry = answered(
        diagnostics().diagnosticsFix(decodeJson(uR"({"fix": true, "dryRun": true})").value()));
    EXPECT_EQ(jsonOf(dry.toMap()->value(Value(u"changed"_qs))), uR"(["pages/home.quorl"])"_qs);
    EXPECT_EQ(read(u"pages/home.quorl"_qs), u"Column\n  Txt \"a\"\n"_qs);
    EXPECT_EQ(diagnostics().sweeper().passCount(), passes);

    // This file has no issue, so the answer is three empty lists. The issue in pages/home.quorl is
    // outside the requested file and must survive for the full run below.
    const Value none = answered(diagnostics().diagnosticsFix(
        decodeJson(uR"({"fix": true, "file": "pages/other.quorl"})").value()));
    EXPECT_EQ(jsonOf(none), uR"({"fixed":[],"unresolved":[],"changed":[]})"_qs);

    // The real run sweeps again by itself: the hub is empty afterwards although the test asks for
    // no sweep.
    const Value fixed =
        answered(diagnostics().diagnosticsFix(decodeJson(uR"({"fix": true})").value()));
    EXPECT_EQ(read(u"pages/home.quorl"_qs), u"Column\n  Text \"a\"\n"_qs);
    EXPECT_GT(diagnostics().sweeper().passCount(), passes);
    EXPECT_TRUE(hubLines().isEmpty()) << hubLines().join(u", ").toStdString();
    EXPECT_EQ(jsonOf(fixed.toMap()->value(Value(u"created"_qs))), u"[]"_qs);

    const Value snapshot = answered(diagnostics().diagnosticsSnapshot());
    EXPECT_EQ(jsonOf(snapshot), uR"({"issues":[]})"_qs);
}

TEST_F(EditorDiagnosticsTest, FixAllFromThePanelRepairsEverySource)
{
    write(u"a.quorl"_qs, u"Column\n  Txt \"a\"\n"_qs);
    write(u"pages/b.quorl"_qs, u"Column\n  Txt \"b\"\n"_qs);
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    ASSERT_EQ(hubLines().size(), 2);
    // The panel passes the issues it shows, here from two files in different folders, and one call
    // repairs both. The hub is up to date when the task ends.
    EXPECT_TRUE(finish(diagnostics().fixAllFromPanel(diagnostics().hub().all())).has_value());
    EXPECT_EQ(read(u"a.quorl"_qs), u"Column\n  Text \"a\"\n"_qs);
    EXPECT_EQ(read(u"pages/b.quorl"_qs), u"Column\n  Text \"b\"\n"_qs);
    EXPECT_TRUE(hubLines().isEmpty());
}

TEST_F(EditorDiagnosticsTest, OneFixFromThePanelRepairsOrSaysItCouldNot)
{
    write(u"a.quorl"_qs, u"Column\n  Txt \"a\"\n  Zqxwvb \"b\"\n    Text \"c\"\n"_qs);
    ASSERT_TRUE(finish(diagnostics().sweeper().sweep()).has_value());
    const std::vector<QuorlIssue> issues = diagnostics().hub().all();
    ASSERT_EQ(issues.size(), 2u) << hubLines().join(u", ").toStdString();
    // Dereferences the search result unchecked, so it may be asked only for a line that has an
    // issue: 1 or 2 here.
    const auto onLine = [&](int line) {
        return *std::find_if(issues.begin(), issues.end(), [&](const QuorlIssue& issue) {
            return issue.range.start.line == line;
        });
    };

    EXPECT_TRUE(finish(diagnostics().fixFromPanel(onLine(1))).has_value());
    EXPECT_EQ(read(u"a.quorl"_qs), u"Column\n  Text \"a\"\n  Zqxwvb \"b\"\n    Text \"c\"\n"_qs);

    // No element is named anything like it: as its finding says, Fix comments out its subtree.
    EXPECT_TRUE(finish(diagnostics().fixFromPanel(onLine(2))).has_value());
    const QString commented = read(u"a.quorl"_qs);
    // The marker goes at the very start of each line and the indentation stays behind it, so child
    // and parent are commented out together and the line count does not change.
    EXPECT_EQ(commented, u"Column\n  Text \"a\"\n//   Zqxwvb \"b\"\n//     Text \"c\"\n"_qs);

    // The finding is gone from its line by now: the panel hears that nothing was repaired.
    const Result<void> none = finish(diagnostics().fixFromPanel(onLine(2)));
    ASSERT_FALSE(none.has_value());
    EXPECT_TRUE(none.error().message.startsWith(u"Nothing was changed"_qs))
        << none.error().message.toStdString();
    EXPECT_EQ(read(u"a.quorl"_qs), commented);
}

TEST_F(EditorDiagnosticsTest, AnIgnoreAtAWrongLineAnswersTheLinesWhereTheCodeIs)
{
    QString source = u"Column\n"_qs;
    for (int i = 1; i < 45; ++i)
        source += u"  Text \"x\"\n"_qs;
    write(u"home.quorl"_qs, source);
    std::vector<QuorlIssue> issues;
    for (int line : {11, 39}) {
        QuorlIssue issue;
        issue.file = u"home.quorl"_qs;
        issue.range.start.line = issue.range.end.line = line;
        issue.code = DiagnosticCode::contrast;
        issue.message = u"low contrast"_qs;
        issues.push_back(issue);
    }
    // Published straight to the hub, standing in for a rendered screen; no sweep is needed to find
    // them.
    diagnostics().hub().publish(IssueOrigin::screen, u"home.quorl"_qs, issues);
    const auto ignore = [this](const char16_t* args) {
        return jsonOf(
            answered(diagnostics().diagnosticsIgnore(decodeJson(QStringView(args)).value())));
    };
    EXPECT_EQ(ignore(uR"({"file": "home.quorl", "code": "contrast", "line": 3, "reason": "ok"})"),
              uR"({"ignored":false,"lines":[12,40]})"_qs);
    EXPECT_EQ(ignore(uR"({"file": "home.quorl", "line": 3, "reason": "ok"})"),
              uR"({"error":"file and code are required"})"_qs);
    // A reason made of blanks counts as missing.
    EXPECT_EQ(ignore(uR"({"file": "home.quorl", "code": "contrast", "reason": "  "})"),
              uR"({"ignored":false,"error":"reason is required"})"_qs);
    EXPECT_EQ(read(u"home.quorl"_qs), source) << "nothing written";
    EXPECT_EQ(ignore(uR"({"file": "home.quorl", "code": "contrast", "reason": "brand"})"),
              uR"({"ignored":true,"file":"home.quorl","code":"contrast"})"_qs);
    EXPECT_EQ(hubLines(), QStringList{u"home.quorl:41 contrast"_qs})
        << "the silenced one went, the other moved down with the inserted line";
}

TEST_F(EditorDiagnosticsTest, AKeyframeEditReadsAndWritesOnlyAMarkupSourceInTheProject)
{
    const QString scene = u"Column\n  *Scene duration:4\n    *Track value:@x\n"
                          u"      *Keyframe at:1 v:0\n      *Keyframe at:2 v:10\n"_qs;
    write(u"scenes/intro.quorl"_qs, scene);
    write(u"data/items.json"_qs, u"[]\n"_qs);
    const auto edit = [this](QString path, int line, EditorDiagnostics::KeyframeChange change) {
        return jsonOf(finish(diagnostics().applyKeyframeEdit(std::move(path), line, change)));
    };
    EXPECT_EQ(edit(u"../outside.quorl"_qs, 3, {.at = 1.5}),
              uR"({"error":"file not found: ../outside.quorl"})"_qs);
    // The file exists, but it is not a markup source, so it gets the same answer as a path outside
    // the project.
    EXPECT_EQ(edit(u"data/items.json"_qs, 3, {.at = 1.5}),
              uR"({"error":"file not found: data/items.json"})"_qs);
    EXPECT_EQ(edit(u"scenes/intro.quorl"_qs, 3, {.value = u"0"_qs}),
              uR"({"error":"nothing changed"})"_qs);
    EXPECT_EQ(read(u"scenes/intro.quorl"_qs), scene);
    // Fields left out of the change keep their value: at goes from 2 to 2.5, v:10 stays and the
    // curve is appended. The line in the answer is zero-based, like the one passed in.
    EXPECT_EQ(edit(u"scenes/intro.quorl"_qs, 4, {.at = 2.5, .curve = u"easeOut"_qs}),
              uR"({"ok":true,"line":4})"_qs);
    EXPECT_TRUE(read(u"scenes/intro.quorl"_qs).contains(u"*Keyframe at:2.5 v:10 curve:easeOut"_qs))
        << read(u"scenes/intro.quorl"_qs).toStdString();
    // The project root callback now returns an empty path, which counts as no open project.
    root.clear();
    EXPECT_EQ(edit(u"scenes/intro.quorl"_qs, 4, {.at = 3}),
              uR"({"error":"no project is open"})"_qs);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// An editor whose file list the test sets. It answers "unsaved" for whatever path is asked, so
// that text proves the request reached the editor and not the disk.
class ListingEditor final : public QuorlContentProvider {
public:
    QStringList listed;
    std::optional<QString> workspaceRoot() const override { return std::nullopt; }
    QStringList projectFiles() const override { return listed; }
    QStringList openFiles() const override { return {}; }
    std::optional<ActiveFile> activeFile() const override { return std::nullopt; }
    std::optional<QString> getFileContent(const QString&) const override { return u"unsaved"_qs; }
    Task<Result<bool>> writeFileContent(QString, QString) override { co_return true; }
};

TEST_F(EditorDiagnosticsTest, TheSweptProviderListsTheDiskOnlyWhileTheEditorListsNothing)
{
    write(u"pages/a.quorl"_qs, u"Column\n"_qs);
    write(u"b.quorl"_qs, u"Column\n"_qs);
    auto editor = std::make_shared<ListingEditor>();
    DiskListedContentProvider provider([editor] { return editor; }, [this] { return root; });
    QStringList listed;
    // The provider gives absolute paths. They are made relative and sorted because the test does
    // not rely on the order in which the folder is read.
    for (const QString& file : provider.projectFiles())
        listed << QDir(root).relativeFilePath(file);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{u"b.quorl"_qs, u"pages/a.quorl"_qs}));
    // One listed file is enough to switch the disk listing off: the two are not merged, so
    // pages/a.quorl disappears.
    editor->listed = {root + u"/b.quorl"_qs};
    EXPECT_EQ(provider.projectFiles(), editor->listed);
    EXPECT_EQ(provider.getFileContent(root + u"/b.quorl"_qs), u"unsaved"_qs);
    // With no editor callback the content is nullopt although the file is on disk: this provider
    // lists the disk but leaves reading it to the caller.
    DiskListedContentProvider alone({}, [this] { return root; });
    EXPECT_EQ(alone.getFileContent(root + u"/b.quorl"_qs), std::nullopt);
    // The fallback is true so that an error would fail the check as well: the write must succeed
    // and answer false, meaning nobody took it.
    EXPECT_FALSE(finish(alone.writeFileContent(root + u"/b.quorl"_qs, u"x"_qs)).value_or(true))
        << "without an editor the caller writes the disk itself";
}

} // namespace
} // namespace quorl
