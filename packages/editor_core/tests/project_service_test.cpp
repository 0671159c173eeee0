/*
 * Runs ProjectService on an in-memory file system, a fake folder watcher and the test clock, so
 * that quiet times can be checked to the millisecond. openProject() sets the root on the project
 * state, and the service follows that state and reads the manifest. changed() plays a watcher
 * event, which the service sorts as a source, an ambient file or an asset and publishes once its
 * kind has been quiet, 400 ms for sources and assets and 600 ms for ambient files. The fixture
 * collects what is published. The last test checks the sorting by path alone, without a service.
 */
#include "editor_core/project_service.h"

#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core_test_support.h"
#include "project/project_manifest.h"
#include "watch/fake_folder_watch.h"

#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// The order matters: "web" comes first, so it is the configuration chosen when no valid one is
// stored.
const QString kManifest = QStringLiteral(R"({
  "title": "Site",
  "configurations": [
    {"name": "web", "target": "web", "kind": "website", "entry": "web/index.quorl"},
    {"name": "android", "target": "android"}
  ]
})");

// The title goes into the JSON as it is, so it must hold no quotes or backslashes.
QString manifestTitled(const QString& title)
{
    return QStringLiteral(R"({"title": ")") + title +
           QStringLiteral(R"(", "configurations": [{"name": "web", "target": "web"}]})");
}

class ProjectServiceTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The fixture listens before any project is open. Tests that expect exactly one batch
        // after openProject() therefore also show that opening publishes none.
        subscriptions.push_back(service->sourceChanges().listen(
            [this](const QStringList& batch) { sourceBatches.push_back(batch); }));
        subscriptions.push_back(
            service->ambientChanges().listen([this](const AmbientChange&) { ++ambientEvents; }));
        subscriptions.push_back(service->assetChanges().listen(
            [this](const QStringList& batch) { assetBatches.push_back(batch); }));
    }

    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    // The files are put in place before the root is set, because setting it starts the read. With
    // std::nullopt no manifest is written, but one that is already there is not removed; tests use
    // this to open a folder with content or a read delay of their own.
    void openProject(const std::optional<QString>& manifest = kManifest,
                     const QString& folder = QStringLiteral("/work/site"))
    {
        files.putFolder(folder);
        if (manifest)
            files.putFile(folder + QStringLiteral("/project.json"), *manifest);
        ASSERT_TRUE(finish(*clock, state.setProjectRoot(folder, RememberProject::No)));
        // The service reads the manifest as a follow-up to the root change. This lets that read
        // land, unless the test has delayed it, in which case it is still pending when
        // openProject() returns.
        clock->flush();
    }

    // Only sends the event and leaves the files alone, so a test that needs new content has to put
    // it there first. The path is under root, even if another folder is open. The flush delivers
    // the event without using up any quiet time.
    void changed(const QString& relative, FolderChangeKind kind = FolderChangeKind::Modified)
    {
        watcher.emitChange(root, kind, at(relative));
        clock->flush();
    }

    std::optional<QString> manifestTitle() const
    {
        const ProjectService::ManifestRef& manifest = service->manifest().value();
        // A project without a manifest and a manifest without a title both give std::nullopt.
        return manifest ? manifest->title : std::nullopt;
    }

    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    InMemoryEditorFileSystem files;
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    // Held by pointer so that a test can destroy the service early while the state, the files and
    // the watcher live on.
    std::unique_ptr<ProjectService> service =
        std::make_unique<ProjectService>(state, files, watcher);
    const QString root = QStringLiteral("/work/site");

    std::vector<Subscription> subscriptions;
    std::vector<QStringList> sourceBatches;
    int ambientEvents = 0;
    std::vector<QStringList> assetBatches;
};

// --- Manifest and configuration

TEST_F(ProjectServiceTest, FollowsTheProjectStateAndReadsTheManifest)
{
    openProject();
    EXPECT_EQ(service->projectRoot(), root);
    EXPECT_EQ(service->projectName(), QStringLiteral("site"));
    EXPECT_TRUE(service->isProject());
    EXPECT_EQ(manifestTitle(), QStringLiteral("Site"));
    EXPECT_EQ(watcher.liveRoots(), QStringList{root});
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(ProjectServiceTest, AMissingManifestIsNoProjectAndNoLogLine)
{
    openProject(std::nullopt);
    EXPECT_FALSE(service->isProject());
    EXPECT_EQ(service->selectedConfigurationName().value(), std::nullopt);
    EXPECT_EQ(service->selectedConfiguration(), nullptr);
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(ProjectServiceTest, AnUnreadableManifestIsLoggedAndLeavesNoManifest)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString logged;
    };
    const QString prefix =
        QStringLiteral("[ProjectService] Failed to load /work/site/project.json: ");
    // An empty last field means that the reason comes from the parser, so only the start of the
    // message is checked. The list is valid JSON and fails only because the top level must be an
    // object.
    const Case cases[] = {
        {"a list", "[1, 2]", prefix + QStringLiteral("project.json must hold a JSON object.")},
        {"invalid json", "{\"title\": ", {}},
        {"invalid utf-8", "{\"title\": \"\xC3\x28\"}", {}},
        {"broken rule", "{\"configurations\": 3}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log lines pile up over the fixture's life. Each round opens the same folder again and
        // expects exactly one new line, so the old ones have to go first.
        logLines.clear();
        files.putBytes(at(QStringLiteral("project.json")), c.bytes);
        openProject(std::nullopt);
        EXPECT_FALSE(service->isProject());
        const QStringList messages = loggedMessages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(prefix)) << messages[0].toStdString();
        if (!c.logged.isEmpty()) {
            EXPECT_EQ(messages[0], c.logged);
        }
        // The window says so too, with the reason the log gives.
        EXPECT_EQ(service->manifestError().value(),
                  QStringLiteral("project.json could not be read: ") +
                      messages[0].sliced(prefix.size()));
    }
    // Mended on the disk: read again, and nothing more to say.
    files.putFile(at(QStringLiteral("project.json")), kManifest);
    changed(QStringLiteral("project.json"));
    // The manifest counts as an ambient file, so it is read again only after 600 ms of quiet. The
    // good read must also clear the error that the last round left.
    clock->advanceMillis(600);
    EXPECT_TRUE(service->isProject());
    EXPECT_EQ(service->manifestError().value(), QString());
}

TEST_F(ProjectServiceTest, SelectionFallsBackToTheFirstConfigurationAndPersistsIt)
{
    // The name is put in the view as well as in the stored state, and no configuration in
    // kManifest has it. The service must replace it by "web" in both places.
    state.view().selectedConfiguration = QStringLiteral("gone");
    files.putFile(at(QStringLiteral(".quorl/state.json")),
                  QStringLiteral(R"({"selectedConfiguration": "gone"})"));
    openProject();
    EXPECT_EQ(service->selectedConfigurationName().value(), QStringLiteral("web"));
    EXPECT_EQ(state.view().selectedConfiguration, QStringLiteral("web"));
    // The view changes at once, while the file is written later, so the clock has to move before
    // the stored text is checked.
    clock->advanceMillis(1000);
    EXPECT_TRUE(files.fileText(at(QStringLiteral(".quorl/state.json")))
                    ->contains(QStringLiteral("\"selectedConfiguration\": \"web\"")));
}

TEST_F(ProjectServiceTest, APersistedSelectionIsKeptWithoutASave)
{
    files.putFile(at(QStringLiteral(".quorl/state.json")),
                  QStringLiteral(R"({"selectedConfiguration": "android"})"));
    openProject();
    EXPECT_EQ(service->selectedConfigurationName().value(), QStringLiteral("android"));
    ASSERT_NE(service->selectedConfiguration(), nullptr);
    EXPECT_EQ(service->selectedConfiguration()->name, QStringLiteral("android"));
    // Long enough for a delayed save to show. The putFile() above is not counted as a write, so 0
    // means that nothing was saved.
    clock->advanceMillis(2000);
    EXPECT_EQ(files.writeCount(at(QStringLiteral(".quorl/state.json"))), 0);
}

TEST_F(ProjectServiceTest, AManifestWithoutConfigurationsSelectsAndPersistsNothing)
{
    openProject(QStringLiteral(R"({"title": "Bare"})"));
    EXPECT_TRUE(service->isProject());
    EXPECT_EQ(service->selectedConfigurationName().value(), std::nullopt);
    EXPECT_EQ(state.view().selectedConfiguration, std::nullopt);
    clock->advanceMillis(2000);
    EXPECT_EQ(files.writeCount(at(QStringLiteral(".quorl/state.json"))), 0);
}

TEST_F(ProjectServiceTest, SelectConfigurationChangesOnlyForAnotherKnownName)
{
    openProject();
    // Opening falls back to "web" and saves that. The clock runs until this write is over, so that
    // the count taken next is a firm base.
    clock->advanceMillis(2000);
    const int writesBefore = files.writeCount(at(QStringLiteral(".quorl/state.json")));
    int notified = 0;
    Subscription listening = service->selectedConfigurationName().addListener([&] { ++notified; });

    // None of these three may do anything: "web" is selected already, "ios" is not in the
    // manifest, and the last call names no configuration.
    service->selectConfiguration(QStringLiteral("web"));
    service->selectConfiguration(QStringLiteral("ios"));
    service->selectConfigurationFromPreview(std::nullopt);
    clock->advanceMillis(2000);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(files.writeCount(at(QStringLiteral(".quorl/state.json"))), writesBefore);

    service->selectConfigurationFromPreview(QStringLiteral("android"));
    // The listener hears of it before the clock moves; only the save is delayed, and it must be a
    // single write.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(state.view().selectedConfiguration, QStringLiteral("android"));
    clock->advanceMillis(1000);
    EXPECT_EQ(files.writeCount(at(QStringLiteral(".quorl/state.json"))), writesBefore + 1);
}

TEST_F(ProjectServiceTest, AReadForAnEarlierRootNeverLandsInTheNextProject)
{
    const QString slow = QStringLiteral("/work/slow");
    files.putFile(slow + QStringLiteral("/project.json"), manifestTitled(QStringLiteral("Slow")));
    // The read of the first manifest ends 100 ms later, by which time the second project is
    // already open.
    files.delayReads(slow + QStringLiteral("/project.json"), Duration::fromMilliseconds(100));
    openProject(std::nullopt, slow);
    EXPECT_FALSE(service->isProject()) << "still reading";

    openProject(manifestTitled(QStringLiteral("Fast")), root);
    EXPECT_EQ(manifestTitle(), QStringLiteral("Fast"));
    // The slow read ends here. If its result were applied without a check of the root, the title
    // would turn into "Slow".
    clock->advanceMillis(100);
    EXPECT_EQ(manifestTitle(), QStringLiteral("Fast"));
    EXPECT_EQ(service->projectRoot(), root);
}

TEST_F(ProjectServiceTest, SaveWritesTheManifestAndAppliesItAtOnce)
{
    openProject();
    // A copy, so the edit cannot reach the service's own manifest before save() is called.
    ProjectManifest changed = *service->manifest().value();
    changed.title = QStringLiteral("Renamed");
    const Result<void> saved = finish(*clock, service->save(changed));
    ASSERT_TRUE(saved.has_value());
    // No watcher event was sent, so the new title can come only from save() itself and not from a
    // later reading of the file.
    EXPECT_EQ(manifestTitle(), QStringLiteral("Renamed"));
    const std::optional<QString> written = files.fileText(at(QStringLiteral("project.json")));
    ASSERT_TRUE(written.has_value());
    // The stored form is fixed: two spaces of indent, the title first, and exactly one line break
    // at the end.
    EXPECT_TRUE(written->startsWith(QStringLiteral("{\n  \"title\": \"Renamed\",\n")));
    EXPECT_TRUE(written->endsWith(QStringLiteral("}\n")));
    EXPECT_FALSE(written->endsWith(QStringLiteral("\n\n")));
}

TEST_F(ProjectServiceTest, SaveFailuresReachTheCallerAndChangeNothing)
{
    openProject();
    // Set only after the project is open, so the failure hits the save under test. The new
    // manifest may take effect only once it is written, so the old title has to remain.
    files.failWritesUnder(root);
    ProjectManifest changed = *service->manifest().value();
    changed.title = QStringLiteral("Renamed");
    const Result<void> saved = finish(*clock, service->save(changed));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, QStringLiteral("fs.write"));
    EXPECT_EQ(manifestTitle(), QStringLiteral("Site"));
}

TEST_F(ProjectServiceTest, EntryPointResolvesInsideTheProjectOnly)
{
    openProject(QStringLiteral(R"({"configurations": [
        {"name": "own", "target": "web", "entry": "web/index.quorl"},
        {"name": "default", "target": "web"},
        {"name": "escape", "target": "web", "entry": "../elsewhere/main.quorl"}]})"));
    // A reference into the manifest that the service holds. It stays good here because nothing in
    // the test makes the service read or save another one.
    const ProjectManifest& manifest = *service->manifest().value();
    auto resolve = [&](const char* name) {
        return finish(*clock, service->resolveEntryPointPath(
                                  manifest.configurationByName(QString::fromLatin1(name))));
    };
    // This configuration names no entry, so quorl/main.quorl is tried. Once the file is added
    // below, the same call succeeds, so the disk is looked at on each call.
    EXPECT_EQ(resolve("default"), std::nullopt) << "quorl/main.quorl is missing";
    files.putFile(at(QStringLiteral("quorl/main.quorl")), QStringLiteral("Column"));
    files.putFile(at(QStringLiteral("web/index.quorl")), QStringLiteral("Column"));
    // This file exists, so the refusal of "escape" is due to its place outside the project and not
    // to a missing file.
    files.putFile(QStringLiteral("/work/elsewhere/main.quorl"), QStringLiteral("Column"));
    EXPECT_EQ(resolve("default"), at(QStringLiteral("quorl/main.quorl")));
    EXPECT_EQ(resolve("own"), at(QStringLiteral("web/index.quorl")));
    EXPECT_EQ(resolve("escape"), std::nullopt);
}

// --- Change batches

TEST_F(ProjectServiceTest, SourcesAndDataWithinTheQuietTimeMakeOneBatch)
{
    openProject();
    changed(QStringLiteral("quorl/main.quorl"));
    clock->advanceMillis(300);
    changed(QStringLiteral("data/items.json"), FolderChangeKind::Created);
    changed(QStringLiteral("quorl/main.quorl"));
    // The change at 300 ms starts the quiet time anew, so the batch is due at 700 ms and not at
    // 400: nothing after 399 ms more, and the batch on the next one. The file that changed twice
    // is listed once, at the place of its first change.
    clock->advanceMillis(399);
    EXPECT_TRUE(sourceBatches.empty());
    clock->advanceMillis(1);
    ASSERT_EQ(sourceBatches.size(), 1u);
    EXPECT_EQ(sourceBatches[0], (QStringList{at(QStringLiteral("quorl/main.quorl")),
                                             at(QStringLiteral("data/items.json"))}));
    EXPECT_EQ(ambientEvents, 0);
}

TEST_F(ProjectServiceTest, AmbientFilesGiveOneEventAfterTheirOwnQuietTime)
{
    openProject();
    changed(QStringLiteral("data/strings/en.json"));
    clock->advanceMillis(500);
    changed(QStringLiteral("data/strings/ru.json"));
    changed(QStringLiteral("quorl/main.quorl"));
    // The last strings file and the source both changed at 500 ms. The source batch is due at 900,
    // which is now, and the ambient event at 1100, which the steps of 199 and 1 ms reach exactly.
    clock->advanceMillis(400);
    EXPECT_EQ(sourceBatches.size(), 1u) << "the kinds do not share a timer";
    EXPECT_EQ(ambientEvents, 0);
    clock->advanceMillis(199);
    EXPECT_EQ(ambientEvents, 0);
    clock->advanceMillis(1);
    EXPECT_EQ(ambientEvents, 1);
}

TEST_F(ProjectServiceTest, AChangedManifestIsReadBeforeAmbientListenersHear)
{
    openProject();
    std::optional<QString> titleHeard;
    // The title is read inside the listener, so it shows what the service held at that moment.
    // Were the event sent before the manifest was read, it would still be "Site".
    Subscription listening = service->ambientChanges().listen(
        [&](const AmbientChange&) { titleHeard = manifestTitle(); });
    files.putFile(at(QStringLiteral("project.json")), manifestTitled(QStringLiteral("Edited")));
    changed(QStringLiteral("project.json"));
    clock->advanceMillis(600);
    EXPECT_EQ(titleHeard, QStringLiteral("Edited"));
}

TEST_F(ProjectServiceTest, AssetsArriveAsProjectRelativePaths)
{
    openProject();
    changed(QStringLiteral("images/logo.png"), FolderChangeKind::Created);
    changed(QStringLiteral("media/intro.mp4"));
    changed(QStringLiteral("images/logo.png"));
    clock->advanceMillis(400);
    ASSERT_EQ(assetBatches.size(), 1u);
    // The logo changed twice and is listed once. Unlike source batches, which hold full paths,
    // these leave the root out.
    EXPECT_EQ(assetBatches[0],
              (QStringList{QStringLiteral("images/logo.png"), QStringLiteral("media/intro.mp4")}));
}

TEST_F(ProjectServiceTest, ChangesNoOneFollowsAreIgnored)
{
    openProject();
    // Each path fails for a reason of its own: three top-level folders that are left out, hidden
    // folders, a text file in the root, and a file among the fonts whose extension is not a
    // font's.
    for (const char* relative :
         {"skills/helper.quorl", "project_templates/blank/main.quorl", "analyzer/case.quorl",
          ".hidden/logo.png", ".quorl/state.json", "notes.txt", "data/fonts/readme.txt"})
        changed(QString::fromLatin1(relative));
    // By its name alone this path would be a source, so it is the last argument that makes the
    // service pass it over.
    watcher.emitChange(root, FolderChangeKind::Created, at(QStringLiteral("screens.quorl")), true);
    watcher.emitChange(root, FolderChangeKind::Modified, QStringLiteral("/work/other/main.quorl"));
    // Longer than both quiet times, so an event wrongly accepted would have been published by now.
    clock->advanceMillis(1000);
    EXPECT_TRUE(sourceBatches.empty());
    EXPECT_EQ(ambientEvents, 0);
    EXPECT_TRUE(assetBatches.empty());
}

TEST_F(ProjectServiceTest, ExplicitReloadAndFlushPublishAtOnce)
{
    openProject();
    // A reload that is asked for names no files, so its batch is empty. It goes out without any
    // quiet time.
    service->requestPreviewReload();
    clock->flush();
    ASSERT_EQ(sourceBatches.size(), 1u);
    EXPECT_TRUE(sourceBatches[0].isEmpty());

    // With nothing waiting, a flush must stay silent, since an empty batch would mean a reload to
    // the listeners.
    service->flushSourceChanges();
    clock->flush();
    EXPECT_EQ(sourceBatches.size(), 1u) << "nothing waits";

    changed(QStringLiteral("quorl/main.quorl"));
    service->flushSourceChanges();
    clock->flush();
    ASSERT_EQ(sourceBatches.size(), 2u);
    EXPECT_EQ(sourceBatches[1], QStringList{at(QStringLiteral("quorl/main.quorl"))});
    // The flush has to end the running quiet time as well. Otherwise the same file would be
    // published a second time 400 ms after its change.
    clock->advanceMillis(1000);
    EXPECT_EQ(sourceBatches.size(), 2u);
}

TEST_F(ProjectServiceTest, LostEventsReloadThePreviewAndTheManifest)
{
    openProject();
    files.putFile(at(QStringLiteral("project.json")), manifestTitled(QStringLiteral("After")));
    // After a rescan nobody knows which files changed. The sources therefore get an empty batch,
    // and the manifest is read again and followed by one ambient event.
    watcher.emitChange(root, FolderChangeKind::Rescan, root, true);
    clock->advanceMillis(600);
    ASSERT_EQ(sourceBatches.size(), 1u);
    EXPECT_TRUE(sourceBatches[0].isEmpty());
    EXPECT_EQ(ambientEvents, 1);
    EXPECT_EQ(manifestTitle(), QStringLiteral("After"));
}

TEST_F(ProjectServiceTest, ARootChangeDropsWaitingSourcesButNotAssets)
{
    openProject();
    changed(QStringLiteral("quorl/main.quorl"));
    changed(QStringLiteral("data/theme/light.json"));
    changed(QStringLiteral("images/a.png"));
    // Three kinds of change are still waiting when the root moves. The source and ambient ones are
    // dropped with the old project, but the asset is still published after its quiet time, under
    // its relative path.
    openProject(kManifest, QStringLiteral("/work/next"));
    clock->advanceMillis(1000);
    EXPECT_TRUE(sourceBatches.empty());
    EXPECT_EQ(ambientEvents, 0);
    ASSERT_EQ(assetBatches.size(), 1u);
    EXPECT_EQ(assetBatches[0], QStringList{QStringLiteral("images/a.png")});
    EXPECT_EQ(watcher.liveRoots(), QStringList{QStringLiteral("/work/next")});
}

TEST_F(ProjectServiceTest, WatchFailuresAreLoggedAndStopReporting)
{
    // Has to be set before opening, because the service starts its watch when the root is set.
    watcher.failNextWatch(Error(QStringLiteral("watch.limit"), QStringLiteral("limit reached")));
    openProject();
    EXPECT_EQ(loggedMessages(),
              QStringList{QStringLiteral(
                  "[ProjectService] Failed to watch \"/work/site\": limit reached")});
    EXPECT_TRUE(service->isProject()) << "the project opens all the same";

    logLines.clear();
    openProject(kManifest, QStringLiteral("/work/other"));
    // This time the watch has started and fails later. The failure is logged in the same form, and
    // the root must no longer be watched afterwards.
    watcher.emitError(QStringLiteral("/work/other"),
                      Error(QStringLiteral("watch.failed"), QStringLiteral("gone")));
    clock->flush();
    EXPECT_EQ(loggedMessages(), QStringList{QStringLiteral(
                                    "[ProjectService] Failed to watch \"/work/other\": gone")});
    EXPECT_TRUE(watcher.liveRoots().isEmpty());
}

TEST_F(ProjectServiceTest, NothingIsPublishedAfterTheServiceIsGone)
{
    openProject();
    changed(QStringLiteral("quorl/main.quorl"));
    changed(QStringLiteral("project.json"));
    bool done = false;
    // Only the third callback is given. It runs when the stream ends, which the destruction of the
    // service must bring about.
    Subscription ending = service->sourceChanges().listen({}, {}, [&] { done = true; });
    service.reset();
    // Both quiet times would run out in this span. The batches that were waiting must have gone
    // with the service and not be sent late.
    clock->advanceMillis(1000);
    EXPECT_TRUE(done);
    EXPECT_TRUE(sourceBatches.empty());
    EXPECT_EQ(ambientEvents, 0);
    EXPECT_TRUE(watcher.liveRoots().isEmpty());
}

TEST_F(ProjectServiceTest, AServiceDestroyedWhileItReadsTheManifestIsNotTouched)
{
    files.putFile(at(QStringLiteral("project.json")), manifestTitled(QStringLiteral("Slow")));
    files.delayReads(at(QStringLiteral("project.json")), Duration::fromMilliseconds(100));
    openProject(std::nullopt);
    EXPECT_FALSE(service->isProject()) << "still reading";
    // Under AddressSanitizer, a read that landed in the destroyed service fails here.
    service.reset();
    // The delayed read ends here, after its service is gone. It must not log a failure either.
    clock->advanceMillis(100);
    EXPECT_TRUE(logLines.isEmpty());
}

// --- Path classification

TEST(ProjectPathClassification, ClassifiesByPathInsideTheRoot)
{
    // A path has one kind at most. All four questions are asked of every path, so one that two of
    // them accept fails the test.
    enum Kind { None, Quorl, Data, Ambient, Asset };
    struct Case {
        const char* path;
        Kind kind;
    };
    // The table fixes several rules. The ending .quorl must be in lower case, while data, font and
    // image endings may be in any case. The folders skills, analyzer and project_templates are
    // left out only directly under the root, so docs/skills counts. Files in data/strings and
    // data/theme are ambient and not data. A project.json counts only in the root itself.
    // "/p2/main.quorl" begins with the same letters as the root but does not lie inside it.
    const Case cases[] = {
        {"/p/quorl/main.quorl", Quorl},
        {"/p/main.quorl", Quorl},
        {"/p/main.QUORL", None},
        {"/p/skills/x.quorl", None},
        {"/p/analyzer/x.quorl", None},
        {"/p/project_templates/t/main.quorl", None},
        {"/p/docs/skills/x.quorl", Quorl},
        {"/p/.quorl/attachments/x.quorl", Quorl},
        {"/p/data/items.json", Data},
        {"/p/data/sub/rows.CSV", Data},
        {"/p/data/log.jsonl", Data},
        {"/p/data/notes.txt", None},
        {"/p/items.json", None},
        {"/p/data/strings/en.json", Ambient},
        {"/p/data/strings/en.arb", Ambient},
        {"/p/data/theme/dark.json", Ambient},
        {"/p/data/theme/dark.arb", None},
        {"/p/data/fonts/Inter.woff2", Ambient},
        {"/p/data/fonts/Inter.TTF", Ambient},
        {"/p/project.json", Ambient},
        {"/p/brandkit.json", Ambient},
        {"/p/sub/project.json", None},
        {"/p/images/logo.png", Asset},
        {"/p/images/Photo.JPG", Asset},
        {"/p/media/clip.mp4", Asset},
        {"/p/audio/theme.mp3", Asset},
        {"/p/icons/app.ico", None},
        {"/p/.hidden/logo.png", None},
        {"/p/images/.cache/logo.png", None},
        {"/p", None},
        {"/p2/main.quorl", None},
        {"/other/images/logo.png", None},
    };
    const QString root = QStringLiteral("/p");
    for (const Case& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ProjectService::isQuorlPath(path, root), c.kind == Quorl);
        EXPECT_EQ(ProjectService::isDataFile(path, root), c.kind == Data);
        EXPECT_EQ(ProjectService::isAmbientPath(path, root), c.kind == Ambient);
        EXPECT_EQ(ProjectService::isAssetPath(path, root), c.kind == Asset);
    }
}

} // namespace
} // namespace quorl
