// The project service on a real folder, watched through inotify, on real time.

#include "async/event_waits.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "project/project_manifest.h"
#include "watch/inotify_folder_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

// Runs the service with real files, inotify and real time. No test clock is moved here: the quiet
// times pass while spinUntil() and spinFor() process events, so each wait costs as long as it
// says.
class ProjectServiceFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(projectDir.isValid());
        root = projectDir.path();
        ASSERT_TRUE(writeTextFileAtomically(at(QStringLiteral("project.json")),
                                            QStringLiteral(R"({"title": "Live"})"))
                        .has_value());
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("quorl")));
        // Listening starts after the first files are written but before the project opens. Those
        // files are older than the watch, so they do not count as changes, and no batch can be
        // missed.
        sources = service.sourceChanges().listen(
            [this](const QStringList& batch) { sourceBatches.push_back(batch); });
        bool opened = false;
        auto opening = openProject(&opened);
        // The root being set and the manifest being read are two steps, and the tests need both,
        // so the wait asks for both.
        ASSERT_TRUE(spinUntil([&] { return opened && service.isProject(); }));
        // Give the watch's worker time to watch the tree.
        spinFor(200);
    }

    Task<> openProject(bool* opened)
    {
        auto opening = state.setProjectRoot(root, RememberProject::No);
        co_await std::move(opening);
        *opened = true;
    }

    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    // Returns as soon as the condition holds, so the long limit costs time only in a failing run.
    // Running out of time gives false and no test failure, which is why callers wrap it in
    // ASSERT_TRUE.
    static bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            processEventsOrWait(10);
        }
        return true;
    }

    // Always waits the full time, for checks that nothing more arrives.
    static void spinFor(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            processEventsOrWait(10);
    }

    // The engine and its scope come first, so they are in place before the members below are built
    // and remain until those are destroyed.
    EngineContext engine;
    EngineContext::Scope scope{engine};
    QTemporaryDir userDir;
    QTemporaryDir projectDir;
    QString root;
    ProjectHistory history{{userDir.filePath(QStringLiteral("projects.json"))}};
    LocalEditorFileSystem files;
    EditorProjectState state{files, history};
    InotifyFolderWatcher watcher;
    ProjectService service{state, files, watcher};
    Subscription sources;
    std::vector<QStringList> sourceBatches;
};

TEST_F(ProjectServiceFolderTest, ABurstOfWritesGivesOneBatchWithEveryFileOnce)
{
    QSet<QString> expected;
    // Three rounds over the same 100 files and five replaced ones make 305 writes but only 105
    // paths.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i) {
            const QString path = at(QStringLiteral("quorl/screen_%1.quorl").arg(i));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("Column");
            expected.insert(path);
        }
    }
    // Atomic replaces: a rename into place counts as a change of the target.
    for (int i = 0; i < 5; ++i) {
        const QString path = at(QStringLiteral("quorl/replaced_%1.quorl").arg(i));
        ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("Text")).has_value());
        expected.insert(path);
    }
    ASSERT_TRUE(spinUntil([&] { return !sourceBatches.empty(); }));
    // Sources are published after 400 ms of quiet, so a second batch from the same burst would
    // arrive within this wait.
    spinFor(600);
    ASSERT_EQ(sourceBatches.size(), 1u);
    const QStringList& batch = sourceBatches[0];
    // The count is checked beside the set, because a set would hide a path that was listed twice.
    EXPECT_EQ(batch.size(), 105);
    EXPECT_EQ(QSet<QString>(batch.begin(), batch.end()), expected);
}

TEST_F(ProjectServiceFolderTest, AFileInAFolderCreatedAtOnceIsReported)
{
    // An inotify watch covers a single folder, not the tree below it. The file can be written
    // before the new folders are watched, and it must be reported even then.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("quorl/new/deeper")));
    QFile file(at(QStringLiteral("quorl/new/deeper/page.quorl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Column");
    // The object lives to the end of the test, so without this the text could stay in its buffer
    // and the file would still be open during the wait.
    file.close();
    ASSERT_TRUE(spinUntil([&] { return !sourceBatches.empty(); }));
    EXPECT_EQ(sourceBatches[0], QStringList{at(QStringLiteral("quorl/new/deeper/page.quorl"))});
}

TEST_F(ProjectServiceFolderTest, ASavedManifestIsReadAgainFromTheWatch)
{
    int ambient = 0;
    Subscription listening =
        service.ambientChanges().listen([&](const AmbientChange&) { ++ambient; });
    ASSERT_TRUE(writeTextFileAtomically(at(QStringLiteral("project.json")),
                                        QStringLiteral(R"({"title": "Renamed"})"))
                    .has_value());
    ASSERT_TRUE(spinUntil([&] { return ambient == 1; }));
    // No further wait is needed: by the time the ambient event is heard, the manifest has been
    // read again.
    ASSERT_TRUE(service.manifest().value() != nullptr);
    EXPECT_EQ(service.manifest().value()->title, QStringLiteral("Renamed"));
    EXPECT_TRUE(sourceBatches.empty());
}

} // namespace
} // namespace quorl
