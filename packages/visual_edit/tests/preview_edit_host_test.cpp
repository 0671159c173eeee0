/*
 * Runs edit commands through a real edit controller against the preview host, with the file system
 * and the panel replaced by fields of the fixture. An edit takes the base text from the host, and
 * the result is then either shown as a transient or written to the in-memory disk. Tests steer the
 * host by changing those fields between calls and read back the counters of renders and writes.
 * Tasks finish only while the fake clock is being advanced, so each one goes through a helper that
 * does this.
 */
#include "visual_edit/preview_edit_host.h"

#include "editing/edit_command.h"
#include "editing/edit_controller.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QHash>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString kMain = u"/proj/main.quorl"_s;
const QString kColumn = u"Column\n  Text 'a'\n  Text 'b'\n"_s;
// Has the same shape as the Column above, one root with two children, but each child is a route
// that leads to a screen file.
const QString kRoutes = u"AppMainBuilder\n  AppRoute '/a'\n  AppRoute '/b'\n"_s;

// The host over files in memory, with the panel's side recorded.
class PreviewEditHostTest : public ::testing::Test {
protected:
    // The hooks capture the fixture and read its fields at each call, so a test can change the
    // input, the mode or the write failure after the host exists.
    PreviewEditHostTest()
    {
        PreviewEditHostHooks hooks;
        hooks.previewedPath = [] { return kMain; };
        hooks.inputText = [this] { return input; };
        hooks.mounted = [] { return true; };
        hooks.editMode = [this] { return editMode; };
        hooks.requestRender = [this] { ++renders; };
        hooks.stateChanged = [this] { ++changes; };
        hooks.readFile = [this](QString path) -> Task<Result<QString>> {
            if (!disk.contains(path))
                co_return fail(u"fs.read"_s, u"no such file"_s);
            co_return disk.value(path);
        };
        // A refused write returns before touching the disk or the counter, so a test can tell that
        // nothing was stored.
        hooks.writeFile = [this](QString path, QString text) -> Task<Result<void>> {
            if (failWrites)
                co_return fail(u"fs.write"_s, u"read-only folder"_s);
            disk[path] = text;
            ++writes;
            co_return Result<void>();
        };
        host.emplace(std::move(hooks));
        controller.emplace(*host);
    }

    // Advances the clock 1 ms at a time, at most 50 times, until the value arrives. A task that
    // never ends fails the expectation and yields a default value instead of hanging the run.
    template <class T> T finish(Task<T> task)
    {
        std::optional<T> result;
        auto done = task.then([&](T value) { result = std::move(value); });
        for (int i = 0; i < 50 && !result; ++i)
            clock->advanceMillis(1);
        EXPECT_TRUE(result);
        return result ? std::move(*result) : T();
    }
    void finish(Task<> task)
    {
        bool done = false;
        auto after = task.then([&] { done = true; });
        for (int i = 0; i < 50 && !done; ++i)
            clock->advanceMillis(1);
        EXPECT_TRUE(done);
    }

    std::shared_ptr<const EditCommand> reorder(std::optional<QString> artboard = std::nullopt,
                                               QString file = kMain)
    {
        return std::make_shared<ReorderCommand>(InspectorNodeSource{file, 1, 0, {}, {}}, 0, 1,
                                                std::move(artboard));
    }

    // Order matters here: the engine needs the clock, and the scope needs the engine. All three
    // come before the host and the controller, so they are still there when those two are
    // destroyed.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, u"test"_s}};
    EngineContext::Scope scope{engine};
    QString input = kColumn;
    QHash<QString, QString> disk{{kMain, kColumn}};
    bool editMode = false;
    bool failWrites = false;
    int renders = 0;
    int changes = 0;
    int writes = 0;
    // Filled in the constructor body, when all the fields the hooks read exist. The controller
    // refers to the host, so it is declared after it and goes first.
    std::optional<PreviewEditHost> host;
    std::optional<EditController> controller;
};

TEST_F(PreviewEditHostTest, TransientStepsRenderWithoutWritingAndAReleaseInPlaceRevertsThem)
{
    // The controller returns an optional error text, so false means success. The second argument
    // is the commit flag.
    EXPECT_FALSE(finish(controller->run(reorder(), false)));
    EXPECT_EQ(host->transientContent(), u"Column\n  Text 'b'\n  Text 'a'\n"_s);
    EXPECT_EQ(renders, 1);
    host->clearTransient(std::nullopt);
    EXPECT_FALSE(host->transientContent());
    // Dropping the transient needs a render of its own, or the preview would keep showing the
    // abandoned order.
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(disk[kMain], kColumn);
}

TEST_F(PreviewEditHostTest, ACommitIsShownAtOnceAndIsTheBaseOfTheNextEdit)
{
    EXPECT_FALSE(finish(controller->run(reorder(), true)));
    const QString written = u"Column\n  Text 'b'\n  Text 'a'\n"_s;
    EXPECT_EQ(disk[kMain], written);
    EXPECT_EQ(host->transientContent(), written);
    EXPECT_EQ(host->pendingWrite(), written);
    // The editor's buffer has not caught up yet: the next edit starts from what was written,
    // every time it is asked (handing the text over once must not empty it).
    EXPECT_EQ(finish(host->baseContent(kMain)), written);
    EXPECT_EQ(finish(host->baseContent(kMain)), written);
    EXPECT_EQ(host->pendingWrite(), written);
    // Changing the field alone tells the host nothing. The notification makes it compare, and as
    // the input now equals the written text, the pending copy is dropped.
    input = written;
    host->inputTextChanged();
    EXPECT_FALSE(host->pendingWrite());
    EXPECT_FALSE(host->transientContent());
    // The undo starts from the editor's input again, since no pending text is left.
    EXPECT_FALSE(finish(controller->undo()));
    EXPECT_EQ(disk[kMain], kColumn);
}

TEST_F(PreviewEditHostTest, AFailedWriteIsAnErrorAndLeavesNoHistory)
{
    failWrites = true;
    const std::optional<QString> error = finish(controller->run(reorder(), true));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(u"read-only folder"_s)) << error->toStdString();
    // A recorded edit that never reached the disk would let undo write back over a change that did
    // not happen.
    EXPECT_TRUE(controller->history().undoRecords().empty());
    EXPECT_EQ(disk[kMain], kColumn);
}

TEST_F(PreviewEditHostTest, AnotherFileIsReadFromDiskAndAnUnreadableOneIsNothing)
{
    disk[u"/proj/other.quorl"_s] = u"Text 'x'\n"_s;
    EXPECT_EQ(finish(host->baseContent(u"/proj/other.quorl"_s)), u"Text 'x'\n"_s);
    // The failed read becomes an empty optional, so the caller sees no text instead of an error.
    EXPECT_FALSE(finish(host->baseContent(u"/proj/gone.quorl"_s)));
}

TEST_F(PreviewEditHostTest, ABoardEditTouchesOnlyItsArtboardAndUndoRebuildsTheBoard)
{
    input = kRoutes;
    disk[kMain] = kRoutes;
    disk[u"/proj/a.quorl"_s] = kColumn;
    disk[u"/proj/b.quorl"_s] = u"Text 'b'\n"_s;
    editMode = true;
    // The route '/a' leads to a.quorl beside the main file, and the route itself becomes the
    // artboard's id.
    finish(host->buildBoardSpecs());
    ASSERT_TRUE(host->boardSpecs());
    ASSERT_EQ(host->boardSpecs()->size(), 2u);
    EXPECT_FALSE(host->rendersMainPreview());

    // Counted after the build, so that only renders caused by the edits below would show.
    const int rendersBefore = renders;
    EXPECT_FALSE(finish(controller->run(reorder(u"/a"_s, u"/proj/a.quorl"_s), false)));
    EXPECT_EQ(host->boardTransientId(), u"/a"_s);
    EXPECT_EQ(host->boardTransientText(), u"Column\n  Text 'b'\n  Text 'a'\n"_s);
    EXPECT_FALSE(host->transientContent());
    EXPECT_EQ(renders, rendersBefore);

    EXPECT_FALSE(finish(controller->run(reorder(u"/a"_s, u"/proj/a.quorl"_s), true)));
    EXPECT_EQ(disk[u"/proj/a.quorl"_s], u"Column\n  Text 'b'\n  Text 'a'\n"_s);
    // The transient stays on the artboard after the commit, so the new text remains visible until
    // the board is rebuilt.
    EXPECT_EQ(host->boardTransientId(), u"/a"_s);

    EXPECT_FALSE(finish(controller->undo()));
    // Undo also sets off a rebuild of the board; the extra time lets its file reads complete.
    clock->advanceMillis(5);
    EXPECT_EQ(disk[u"/proj/a.quorl"_s], kColumn);
    EXPECT_FALSE(host->boardTransientId());
    ASSERT_TRUE(host->boardSpecs());
    EXPECT_EQ(host->boardSpecs()->at(0).source, kColumn);
    EXPECT_EQ(renders, rendersBefore);
}

TEST_F(PreviewEditHostTest, AChangeToAnUnrelatedFileDoesNotRebuildTheBoard)
{
    // Only the input gets the routes while the disk keeps the Column, so the board must be built
    // from the editor's text.
    input = kRoutes;
    disk[u"/proj/a.quorl"_s] = kColumn;
    editMode = true;
    finish(host->buildBoardSpecs());
    // The route '/b' has no file on the disk and gives no artboard.
    ASSERT_EQ(host->boardSpecs()->size(), 1u);
    disk[u"/proj/a.quorl"_s] = u"Text 'new'\n"_s;
    // The list names the changed files. None of them matches an artboard, so the old source stays
    // although a.quorl has new text on the disk.
    finish(host->buildBoardSpecs(QStringList{u"/proj/lib/unrelated.quorl"_s}));
    EXPECT_EQ(host->boardSpecs()->at(0).source, kColumn);
    // This path lies in another folder and shares only the file name with the artboard, and that
    // is enough for a rebuild.
    finish(host->buildBoardSpecs(QStringList{u"/proj/other/a.quorl"_s}));
    EXPECT_EQ(host->boardSpecs()->at(0).source, u"Text 'new'\n"_s);
    host->leaveBoard();
    EXPECT_FALSE(host->boardSpecs());
    // Edit mode is still on here, so it is the missing board that brings the main preview back.
    EXPECT_TRUE(host->rendersMainPreview());
}

} // namespace
} // namespace quorl
