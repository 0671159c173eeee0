/*
 * Tests the actions behind the overlay's callbacks, from the gesture's arguments to the text that
 * ends up in a file. Markup edits go through a real edit controller to an in-memory panel, which
 * logs each request as a short string, so tests can compare the exact order of calls. Translations
 * take another way: they are read from and written to a real ARB file in a temporary project
 * folder. Both kinds of work are asynchronous, so the fake clock has to be advanced before results
 * are checked.
 */
#include "visual_edit/visual_edit_actions.h"

#include "editing/edit_controller.h"
#include "editing/edit_preview_panel.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// A preview panel over files in memory that records what the controller asks of it.
class MemoryPanel : public EditPreviewPanel {
public:
    Task<std::optional<QString>> baseContent(QString path) override
    {
        if (!files.contains(path))
            co_return std::nullopt;
        co_return files.value(path);
    }
    // A simulated failure returns before the log and the map are touched, so a failed write leaves
    // neither a call nor a changed file.
    Task<Result<void>> writeFile(QString path, QString text) override
    {
        if (failWrites)
            co_return fail(u"fs.write"_s, u"disk full"_s);
        calls << u"write "_s + path;
        files[path] = text;
        co_return Result<void>();
    }
    void refreshAfterWrite(const std::optional<QString>& artboardId, const QString& path,
                           bool fromHistory, const QString&) override
    {
        // A dash stands for the live preview, which has no artboard id, and the word "history" is
        // added when the refresh comes from undo or redo.
        calls << u"refresh %1 %2%3"_s.arg(artboardId.value_or(u"-"_s), path,
                                           fromHistory ? u" history"_s : QString());
    }
    void previewTransient(const std::optional<QString>& artboardId, const QString& path,
                          const QString& text) override
    {
        calls << u"transient %1 %2"_s.arg(artboardId.value_or(u"-"_s), path);
        transient = text;
    }
    void clearTransient(const std::optional<QString>& artboardId) override
    {
        calls << u"clear "_s + artboardId.value_or(u"-"_s);
    }

    QHash<QString, QString> files;
    QStringList calls;
    std::optional<QString> transient;
    bool failWrites = false;
};

// Waits for at most 100 steps of 1 ms. A task that is still running then fails the test and gives
// a default value, so a stuck coroutine cannot hang the run.
template <class T> T finish(Task<T> task, FakeClock& clock)
{
    std::optional<T> result;
    auto done = task.then([&](T value) { result = std::move(value); });
    for (int i = 0; i < 100 && !result; ++i)
        clock.advanceMillis(1);
    EXPECT_TRUE(result.has_value()) << "the task did not finish";
    return result ? std::move(*result) : T();
}

void finish(Task<> task, FakeClock& clock)
{
    bool done = false;
    auto after = task.then([&] { done = true; });
    for (int i = 0; i < 100 && !done; ++i)
        clock.advanceMillis(1);
    EXPECT_TRUE(done) << "the task did not finish";
}

// Lines count from 1 and columns from 0. In the Column text below, at(1, 0) is the Column and
// at(3, 2) is Text 'b'.
InspectorNodeSource at(int line, int column, QString file = u"main.quorl"_s)
{
    return InspectorNodeSource{std::move(file), line, column, {}, {}};
}

const QString kColumn = u"Column\n  Text 'a'\n  Text 'b'\n  Text 'c'\n"_s;

class VisualEditActionsTest : public ::testing::Test {
protected:
    VisualEditActionsTest()
    {
        panel.files[u"main.quorl"_s] = kColumn;
        VisualEditServices services;
        services.controller = &controller;
        // The actions and the controller both get their base text from the same panel, so an edit
        // and the text it is based on cannot drift apart.
        services.baseContent = [this](QString path) { return panel.baseContent(path); };
        services.projectRoot = [this]() -> std::optional<QString> { return root.path(); };
        services.effectiveLocale = [] { return u"en"_s; };
        services.clearTransient = [this](std::optional<QString> id) { panel.clearTransient(id); };
        // Undo and redo are only logged and do not reach the controller, so a key test needs no
        // history.
        services.undo = [this] { panel.calls << u"undo"_s; };
        services.redo = [this] { panel.calls << u"redo"_s; };
        services.refreshLocaleSources = [this] { panel.calls << u"locales"_s; };
        services.reportFailure = [this](QString english, QString russian) {
            // Both languages are kept in one string, English first, so a test can check the start
            // for the English message.
            failures << english + u" | "_s + russian;
        };
        actions.emplace(std::move(services));
    }

    // Returns nothing because the ASSERT macros leave the function with a plain return. A failure
    // in here ends only this helper, not the calling test.
    void writeArb(const QString& text)
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(u"data/strings"_s));
        ASSERT_TRUE(writeTextFileAtomically(root.path() + u"/data/strings/en.arb"_s, text));
    }

    QString readArb() { return readTextFile(root.path() + u"/data/strings/en.arb"_s).value(); }

    // The members depend on one another from top to bottom: the engine on the clock, the scope on
    // the engine, the controller on the panel. The actions use nearly all of them, so they come
    // last and are destroyed first.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, u"test"_s}};
    EngineContext::Scope scope{engine};
    QTemporaryDir root;
    MemoryPanel panel;
    EditController controller{panel};
    QStringList failures;
    std::optional<VisualEditActions> actions;
};

TEST_F(VisualEditActionsTest, DragStepsPreviewAndTheReleaseWritesOneUndoableReorder)
{
    LayoutOverlayCallbacks live = actions->overlayCallbacks(std::nullopt);
    // Copying into another place is offered on a board only, so the live preview leaves this
    // callback empty.
    EXPECT_FALSE(live.onDuplicateInto);
    live.onReorder(at(1, 0), 1, 2, false);
    // The callback returns no task to wait for, so the clock is moved on by hand to let the edit
    // finish.
    clock->advanceMillis(5);
    EXPECT_EQ(panel.calls, QStringList{u"transient - main.quorl"_s});
    EXPECT_EQ(panel.files[u"main.quorl"_s], kColumn);
    live.onReorder(at(1, 0), 1, 2, true);
    clock->advanceMillis(5);
    // Skips the one transient call already checked. The write has to come before the refresh,
    // which would otherwise show the old text.
    EXPECT_EQ(panel.calls.mid(1), (QStringList{u"write main.quorl"_s, u"refresh - main.quorl"_s}));
    EXPECT_EQ(panel.files[u"main.quorl"_s], u"Column\n  Text 'a'\n  Text 'c'\n  Text 'b'\n"_s);
    // The drag step before the release left no record, so a single undo takes back the whole drag.
    EXPECT_EQ(int(controller.history().undoRecords().size()), 1);
}

TEST_F(VisualEditActionsTest, DeleteAndDuplicateAreWrittenAtOnceOnTheirArtboard)
{
    LayoutOverlayCallbacks board = actions->overlayCallbacks(u"/home"_s);
    ASSERT_TRUE(board.onDuplicateInto);
    board.onDelete(at(3, 2));
    clock->advanceMillis(5);
    // No transient comes first, as a delete has no preview step. The refresh names the artboard
    // the callbacks were made for.
    EXPECT_EQ(panel.calls, (QStringList{u"write main.quorl"_s, u"refresh /home main.quorl"_s}));
    EXPECT_EQ(panel.files[u"main.quorl"_s], u"Column\n  Text 'a'\n  Text 'c'\n"_s);
}

TEST_F(VisualEditActionsTest, CrossFileMovesAndCopiesAreDropped)
{
    // The source is in main.quorl and the target in other.quorl. Such a move is ignored silently:
    // nothing is written and no failure is reported.
    finish(actions->applyReparent(at(2, 2), at(1, 0, u"other.quorl"_s), 0, true), *clock);
    finish(actions->applyDuplicateInto(at(2, 2), at(1, 0, u"other.quorl"_s), 0, true), *clock);
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(VisualEditActionsTest, AFailedWriteIsReportedAndLeavesNoHistory)
{
    panel.failWrites = true;
    finish(actions->applyDelete(at(2, 2)), *clock);
    // The record may be added only once the write has succeeded, or undo would offer to revert an
    // edit that is not in the file.
    EXPECT_EQ(int(controller.history().undoRecords().size()), 0);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(u"disk full"_s)) << failures[0].toStdString();
    EXPECT_EQ(panel.files[u"main.quorl"_s], kColumn);
}

TEST_F(VisualEditActionsTest, ALiteralIsEditedInTheMarkup)
{
    const std::optional<EditTarget> target = finish(actions->beginEdit(at(3, 2)), *clock);
    // The text comes without its quotes, and the empty second field marks a literal rather than a
    // translation.
    EXPECT_EQ(target, (EditTarget{u"b"_s, std::nullopt}));
    EXPECT_TRUE(finish(actions->commitText(at(3, 2), u"B!"_s), *clock));
    EXPECT_EQ(panel.files[u"main.quorl"_s], u"Column\n  Text 'a'\n  Text 'B!'\n  Text 'c'\n"_s);
}

TEST_F(VisualEditActionsTest, ATranslatedTextRewritesOnlyItsEntryInPlace)
{
    panel.files[u"main.quorl"_s] = u"Column\n  Text {strings.t(\"greeting\")}\n"_s;
    writeArb(u"{\"title\": \"App\", \"greeting\": \"Hello\", \"bye\": \"Bye\"}"_s);
    const std::optional<EditTarget> target = finish(actions->beginEdit(at(2, 2)), *clock);
    // The key comes from the call in the markup and the locale from the service, and together they
    // form the label shown above the editor.
    EXPECT_EQ(target, (EditTarget{u"Hello"_s, u"greeting · en"_s}));
    EXPECT_TRUE(finish(actions->commitText(at(2, 2), u"Hi there"_s), *clock));
    EXPECT_EQ(readArb(),
              u"{\n  \"title\": \"App\",\n  \"greeting\": \"Hi there\",\n  \"bye\": \"Bye\"\n}\n"_s);
    EXPECT_EQ(panel.files[u"main.quorl"_s], u"Column\n  Text {strings.t(\"greeting\")}\n"_s);
    // The panel sees no write, only the request to load the locale sources again, since the markup
    // still refers to the same key.
    EXPECT_EQ(panel.calls, QStringList{u"locales"_s});
}

TEST_F(VisualEditActionsTest, AMissingOrBrokenTranslationFileIsReportedAndNotCreated)
{
    // The key may also be written as a property, so this names the entry "title".
    panel.files[u"main.quorl"_s] = u"Text {strings.title}\n"_s;
    EXPECT_FALSE(finish(actions->commitText(at(1, 0), u"x"_s), *clock));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(u"translation file missing"_s));
    EXPECT_FALSE(QFileInfo::exists(root.path() + u"/data/strings/en.arb"_s));

    // Valid JSON, but an array at the root, so there is no entry to look up or replace.
    writeArb(u"[1, 2]"_s);
    const std::optional<EditTarget> target = finish(actions->beginEdit(at(1, 0)), *clock);
    // The editor can still open with an empty text and the right label; it is the commit that
    // refuses.
    EXPECT_EQ(target, (EditTarget{QString(), u"title · en"_s}));
    EXPECT_FALSE(finish(actions->commitText(at(1, 0), u"x"_s), *clock));
    EXPECT_TRUE(failures.last().startsWith(u"ARB root is not a JSON object"_s));
    // The file keeps its exact content, so a file of an unexpected form is not overwritten.
    EXPECT_EQ(readArb(), u"[1, 2]"_s);
}

TEST_F(VisualEditActionsTest, ALocaleCannotLeadTheTranslationFileOutOfTheProject)
{
    // A separate set of services with just the two that the path needs. Each pass makes new
    // actions from it with another locale.
    VisualEditServices services;
    services.projectRoot = [this]() -> std::optional<QString> { return root.path(); };
    for (const QString& locale : {u"../../../etc/x"_s, u"../main"_s, u".."_s}) {
        services.effectiveLocale = [locale] { return locale; };
        EXPECT_FALSE(VisualEditActions(services).translationFilePath()) << locale.toStdString();
    }
    services.effectiveLocale = [] { return u"ru"_s; };
    // Neither the file nor its folder exists in this test, so the path is worked out from the
    // project root without needing them. The root is canonical, as containment is a matter of real
    // paths.
    EXPECT_EQ(VisualEditActions(services).translationFilePath(),
              QDir(root.path()).canonicalPath() + u"/data/strings/ru.arb"_s);
}

TEST_F(VisualEditActionsTest, BoardKeysUndoAndRedoOnlyWithControlOrMeta)
{
    // With Shift the key means redo, without it undo, and Control and Meta count alike. The result
    // says whether the key was used, so a plain Z and Control+D are left to others.
    EXPECT_TRUE(actions->onBoardKey(OverlayKey::z, {.control = true, .shift = true}));
    EXPECT_TRUE(actions->onBoardKey(OverlayKey::z, {.meta = true}));
    EXPECT_FALSE(actions->onBoardKey(OverlayKey::z, {}));
    EXPECT_FALSE(actions->onBoardKey(OverlayKey::d, {.control = true}));
    EXPECT_EQ(panel.calls, (QStringList{u"redo"_s, u"undo"_s}));
}

} // namespace
} // namespace quorl
