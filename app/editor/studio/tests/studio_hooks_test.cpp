// The studio's hooks: the cut-out's answers, the git offer made once per project and saved, the
// timeline's stop-render only with an export to cancel, and project files opened inside the
// project only.

#include "editor/studio/studio_hooks.h"

#include "editor_builders/services/git_session.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "studio_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

using studio_test::EngineTest;
using studio_test::finish;

// Carries just the path by which the presenter names the picture in the log; actions have no
// effect.
class RecordingCutout final : public CutoutView {
public:
    explicit RecordingCutout(QString path)
        : m_path(std::move(path))
    {}
    QString relativePath() const override { return m_path; }
    void handleAction(const QString&) override {}

private:
    QString m_path;
};

// Does no cut-out work but writes its start and its disposal to a log, so a test can read the
// order of the steps. The log is held by reference and belongs to the fixture, which must outlive
// the controller.
class RecordingController final : public CutoutWindowController {
public:
    explicit RecordingController(QString path, QStringList& log)
        : m_view(std::make_shared<RecordingCutout>(path))
        , m_log(log)
    {}
    Task<> start() override
    {
        m_log << u"start "_qs + m_view->relativePath();
        co_return;
    }
    // The name is ignored: these fixed bytes show that a preview came from this controller.
    std::optional<QByteArray> previewBytes(const QString&) const override { return QByteArray("png"); }
    std::shared_ptr<CutoutView> view() const override { return m_view; }
    void dispose() override { m_log << u"dispose"_qs; }

private:
    std::shared_ptr<RecordingCutout> m_view;
    QStringList& m_log;
};

class StudioHooksTest : public EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(project.filePath(u"pics"_qs)));
        QFile picture(project.filePath(u"pics/cat.png"_qs));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write("png");
    }
    // The slots are reached through current() and are not the fixture's own, while the presenter
    // captures this. A test that fills the slot must therefore release it with the same key, 7,
    // before it ends.
    void fillPresenter()
    {
        ToolDialogSlots::current().cutoutPresenter.fill(
            7, [this](std::shared_ptr<CutoutView> view) -> Task<> {
                log << u"present "_qs + view->relativePath();
                co_return;
            });
    }
    // An opening with nothing missing. A case that spoils one part of it can then lay the refusal
    // to that part. The factory receives the path relative to the project, which the log later
    // shows.
    CutoutOpening opening()
    {
        return {.projectRoot = project.path(),
                .localModelsAvailable = true,
                .factory = [this](const QString& relative) {
                    return std::make_shared<RecordingController>(relative, log);
                }};
    }

    QTemporaryDir project;
    QStringList log;
};

TEST_F(StudioHooksTest, TheCutoutAnswersWhatItCouldDo)
{
    const QString notAvailable = QString::fromUtf16(kNoCutoutWindow);
    const QString outside = QString::fromUtf16(kCutoutNotInProject);
    // Without a presenter nothing can show.
    EXPECT_EQ(finish(*clock, openCutout(u"pics/cat.png"_qs, opening())), notAvailable);
    // Filled only after the first check, so from here on a refusal is due to the opening or the
    // path and not to a missing presenter.
    fillPresenter();
    struct Case {
        const char* name;
        QString path;
        std::function<void(CutoutOpening&)> change;
        QString answer;
    };
    const std::vector<Case> cases = {
        {"no project", u"pics/cat.png"_qs, [](CutoutOpening& o) { o.projectRoot.reset(); }, notAvailable},
        {"no local models", u"pics/cat.png"_qs, [](CutoutOpening& o) { o.localModelsAvailable = false; },
         notAvailable},
        {"no controller factory", u"pics/cat.png"_qs, [](CutoutOpening& o) { o.factory = {}; },
         notAvailable},
        {"a path up and out", u"../x.png"_qs, {}, outside},
        {"an absolute path elsewhere", u"/etc/passwd"_qs, {}, outside},
    };
    for (const Case& c : cases) {
        CutoutOpening o = opening();
        // The two path cases leave change empty, and calling an empty std::function throws.
        if (c.change)
            c.change(o);
        EXPECT_EQ(finish(*clock, openCutout(c.path, o)), c.answer) << c.name;
    }
    // A start, a present or a dispose would stand in the log if a refusal came too late.
    EXPECT_TRUE(log.isEmpty()) << "nothing started for a refused picture";

    // Inside the project: started, shown, its preview published, disposed after the dialog.
    EXPECT_EQ(finish(*clock, openCutout(project.filePath(u"pics/cat.png"_qs), opening())),
              u"opened pics/cat.png"_qs);
    // The path went in absolute and is relative in both the answer and the log. The parentheses
    // around the list keep the macro from reading its commas as argument separators.
    EXPECT_EQ(log, (QStringList{u"start pics/cat.png"_qs, u"present pics/cat.png"_qs, u"dispose"_qs}));
    ASSERT_TRUE(ToolDialogSlots::current().cutoutPreview);
    // The preview still answers after the dialog has ended and the controller was disposed, so
    // what it draws on has to live that long. The slot stays filled until the test clears it.
    EXPECT_EQ(ToolDialogSlots::current().cutoutPreview(u"cut"_qs), QByteArray("png"));
    ToolDialogSlots::current().cutoutPresenter.release(7);
    ToolDialogSlots::current().cutoutPreview = nullptr;
}

TEST_F(StudioHooksTest, ProjectFilesOpenOnlyInsideTheProject)
{
    // A path that stays inside comes back as a full path in the project; one that climbs out, or
    // one asked for with no project, gives no value.
    EXPECT_EQ(projectFileToOpen(project.path(), u"pics/cat.png"_qs),
              QDir(project.path()).filePath(u"pics/cat.png"_qs));
    EXPECT_FALSE(projectFileToOpen(project.path(), u"../../etc/passwd"_qs));
    EXPECT_FALSE(projectFileToOpen(std::nullopt, u"pics/cat.png"_qs));
}

// A session whose state name the test changes directly while the rest stays fixed. The two lists
// are members because the interface returns them by reference.
class FlippingGit final : public GitSessionView {
public:
    bool isRepository() const override { return true; }
    std::optional<QString> branch() const override { return std::nullopt; }
    QStringList branches() const override { return {}; }
    const std::vector<GitChange>& changes() const override { return m_changes; }
    const std::vector<GitHistoryCommit>& commits() const override { return m_commits; }
    int ahead() const override { return 0; }
    int behind() const override { return 0; }
    bool loading() const override { return false; }
    bool busy() const override { return false; }
    QString error() const override { return {}; }
    QString stateName() const override { return state; }

    QString state = u"ready"_qs;

private:
    std::vector<GitChange> m_changes;
    std::vector<GitHistoryCommit> m_commits;
};

TEST_F(StudioHooksTest, TheGitOfferIsMadeOnceAndSavedAtOnce)
{
    QTemporaryDir user;
    ProjectHistory history{{user.filePath(u"projects.json"_qs)}};
    InMemoryEditorFileSystem files;
    files.putFolder(u"/work/site"_qs);
    EditorProjectState state{files, history};
    ASSERT_TRUE(finish(*clock, state.setProjectRoot(u"/work/site"_qs, RememberProject::No)));
    int opened = 0;
    StudioGitOffer offer(state, [&] { ++opened; });
    FlippingGit git;
    EXPECT_FALSE(offer.sessionChanged(git)) << "a ready session needs no offer";
    git.state = u"needsConnect"_qs;
    // The first change to needsConnect makes the offer: the call returns true and runs the
    // callback.
    EXPECT_TRUE(offer.sessionChanged(git));
    // The state flips away and back: the offer stays made.
    git.state = u"ready"_qs;
    EXPECT_FALSE(offer.sessionChanged(git));
    git.state = u"needsConnect"_qs;
    EXPECT_FALSE(offer.sessionChanged(git));
    EXPECT_EQ(opened, 1);
    // Written at once, not a second later with the other view changes.
    const QString stateFile = u"/work/site/.quorl/state.json"_qs;
    // The write is asynchronous, so the fake clock runs until the saved text names the flag.
    studio_test::runUntil(*clock, [&] {
        const std::optional<QString> text = files.fileText(stateFile);
        return text && text->contains(u"gitOfferShown"_qs);
    });
    ASSERT_TRUE(files.fileText(stateFile)) << "the offer is saved without waiting";

    // Saved: a window opened on the project later does not offer again.
    EditorProjectState reopened{files, history};
    // A second state over the same files has only the saved text to learn from. The session still
    // needs connecting, so the loaded flag is what holds the new offer back.
    ASSERT_TRUE(finish(*clock, reopened.setProjectRoot(u"/work/site"_qs, RememberProject::No)));
    EXPECT_TRUE(reopened.view().gitOfferShown);
    StudioGitOffer later(reopened, [&] { ++opened; });
    EXPECT_FALSE(later.sessionChanged(git));
    EXPECT_EQ(opened, 1);
}

TEST_F(StudioHooksTest, TranscriptLineActionsAreOfferedOnlyWhileTheirSlotsAreFilled)
{
    StudioHookSlots& hooks = StudioHookSlots::current();
    TranscriptLineActions none = transcriptLineActions();
    // The actions depend on the slots filled at the moment they are built; with none filled, all
    // three are empty functions.
    EXPECT_FALSE(none.seek || none.redub || none.listen);
    QStringList heard;
    // Both functions refer to the local list, so the slots, which are shared, must be emptied
    // before the test ends.
    hooks.previewSceneTime = [&](double seconds) { heard << u"seek "_qs + QString::number(seconds); };
    hooks.redubLine = [&](const QString& path, const SubtitleLine&) { heard << u"redub "_qs + path; };
    TranscriptLineActions some = transcriptLineActions();
    ASSERT_TRUE(some.seek && some.redub);
    EXPECT_FALSE(some.listen);
    some.seek(2.5);
    some.redub(u"voice.jsonl"_qs, SubtitleLine{});
    EXPECT_EQ(heard, (QStringList{u"seek 2.5"_qs, u"redub voice.jsonl"_qs}));
    // A slot emptied since: the action does nothing.
    hooks.previewSceneTime = nullptr;
    // Though built while the slot was filled, the action looks the slot up when it is called, so
    // it finds it empty instead of running a stale function.
    some.seek(3);
    EXPECT_EQ(heard.size(), 2);
    hooks.redubLine = nullptr;
}

TEST(SceneTimelineCallbacksTest, StopRenderIsGivenOnlyWithAnExportToCancel)
{
    // The third argument cancels the export. When it is empty stopRender is empty too, so a caller
    // can test for it; the other callbacks are passed on regardless.
    const SceneTimelineCallbacks without = sceneTimelineCallbacks(
        [](int) {}, [](const QString&, int, double) {}, {}, [] {});
    EXPECT_FALSE(without.stopRender);
    EXPECT_TRUE(without.select && without.moveKeyframe && without.showProblems);
    int cancelled = 0;
    const SceneTimelineCallbacks with = sceneTimelineCallbacks(
        [](int) {}, [](const QString&, int, double) {}, [&] { ++cancelled; }, [] {});
    ASSERT_TRUE(with.stopRender);
    with.stopRender();
    EXPECT_EQ(cancelled, 1);
}

} // namespace
} // namespace quorl
