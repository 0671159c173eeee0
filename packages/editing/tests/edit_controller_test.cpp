/*
 * Drives an edit controller against an in-memory preview panel on a fake clock, then applies edit
 * commands directly to strings. A run with commit true reads the file, writes the edited text,
 * records it for undo and refreshes the panel; with commit false it only shows a transient text.
 * The panel logs its calls in order, so the tests can prove which steps ran and which were
 * skipped. Runs and undos are pumped to their end one at a time, except in two tests that let them
 * overlap on slow writes. The history and command tests need no panel or engine and compare
 * returned values.
 */
#include "editing/edit_command.h"
#include "editing/edit_controller.h"
#include "editing/edit_history.h"

#include "editing_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::EngineTest;
using testing::FakePreviewPanel;
using testing::finish;

const QString kPath = QStringLiteral("quorl/main.quorl");

// Lines count from 1 and columns from 0, so at(2, 2) is the `Text` element behind two spaces of
// indentation on the second line of the fixture's file.
InspectorNodeSource at(int line, int column)
{
    return {kPath, line, column, {}, {}};
}

// Fits only texts whose second line holds an element indented by two spaces. The nullopt after the
// value is the positional index, which the Image test below passes as 0; without it the parameter
// is written by name, as `size:14`.
std::shared_ptr<const EditCommand> setSize(const QString& value,
                                           std::optional<QString> artboard = std::nullopt)
{
    return std::make_shared<SetParamCommand>(at(2, 2), QStringList{QStringLiteral("size")}, value,
                                             std::nullopt, std::move(artboard));
}

class EditControllerTest : public EngineTest {
protected:
    EditControllerTest() { panel.files.insert(kPath, QStringLiteral("Column\n  Text 'a'\n")); }

    std::optional<QString> run(std::shared_ptr<const EditCommand> command, bool commit)
    {
        return finish(controller.run(std::move(command), commit), *clock);
    }

    QString file() const { return panel.files.value(kPath); }

    // Must stay declared before the controller, which is built from it: members are destroyed in
    // reverse order, so the panel outlives its user.
    FakePreviewPanel panel;
    EditController controller{panel};
};

TEST_F(EditControllerTest, CommitWritesRecordsAndRefreshes)
{
    EXPECT_EQ(run(setSize(QStringLiteral("14"), QStringLiteral("board")), true), std::nullopt);
    EXPECT_EQ(file(), QStringLiteral("Column\n  Text 'a' size:14\n"));
    // The refresh names the artboard carried by the command; a command without one would be logged
    // as `-`.
    EXPECT_EQ(panel.calls,
              (QStringList{QStringLiteral("read ") + kPath, QStringLiteral("write ") + kPath,
                           QStringLiteral("refresh board ") + kPath}));
    ASSERT_EQ(controller.history().undoRecords().size(), 1u);
    // A record keeps the whole text before and after the edit, not a difference between them.
    EXPECT_EQ(
        controller.history().undoRecords().back(),
        (EditRecord{kPath, QStringLiteral("Column\n  Text 'a'\n"),
                    QStringLiteral("Column\n  Text 'a' size:14\n"), QStringLiteral("board")}));
}

TEST_F(EditControllerTest, PreviewShowsATransientTextAndTouchesNothingElse)
{
    EXPECT_EQ(run(setSize(QStringLiteral("14")), false), std::nullopt);
    EXPECT_EQ(panel.transient, QStringLiteral("Column\n  Text 'a' size:14\n"));
    EXPECT_EQ(file(), QStringLiteral("Column\n  Text 'a'\n"));
    EXPECT_TRUE(controller.history().undoRecords().empty());
}

TEST_F(EditControllerTest, AnUnchangedResultWritesNothing)
{
    // The file already has size:14, so applying the command gives the same text and the run stops
    // after its read.
    panel.files.insert(kPath, QStringLiteral("Column\n  Text 'a' size:14\n"));
    EXPECT_EQ(run(setSize(QStringLiteral("14")), true), std::nullopt);
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("read ") + kPath});
    EXPECT_TRUE(controller.history().undoRecords().empty());

    // A preview that equals the file takes down the transient text instead of showing it again, as
    // when a drag returns to its starting value.
    panel.transient = QStringLiteral("something");
    EXPECT_EQ(run(setSize(QStringLiteral("14")), false), std::nullopt);
    EXPECT_EQ(panel.calls.back(), QStringLiteral("clear -"));
    EXPECT_EQ(panel.transient, std::nullopt);
}

TEST_F(EditControllerTest, AFailingEditReturnsItsMessageAndLogsIt)
{
    const auto missing = std::make_shared<DeleteCommand>(at(9, 4));
    const qint64 offset = offsetFromLineCol(file(), 9, 4);
    EXPECT_EQ(run(missing, true),
              QStringLiteral("no element at sourceOffset ") + QString::number(offset));
    // The log line adds the command's label and the kind of error; the caller gets only the bare
    // message.
    EXPECT_TRUE(logLines.contains(
        QStringLiteral(
            "[W] [edit] Delete failed: StructuralEditError: no element at sourceOffset ") +
        QString::number(offset)))
        << logLines.join(u'\n').toStdString();
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("read ") + kPath});
}

TEST_F(EditControllerTest, AFileThatCannotBeReadDoesNothing)
{
    // A file the panel cannot supply ends the run without an error, since there is no text to
    // apply the command to.
    panel.files.clear();
    EXPECT_EQ(run(setSize(QStringLiteral("14")), true), std::nullopt);
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("read ") + kPath});
}

TEST_F(EditControllerTest, AFailedWriteIsReportedAndRecordsNothing)
{
    panel.failWrites = true;
    // Stands for a preview left by a drag. A failed commit must take it down, or the panel would
    // go on showing an edit that is not in the file.
    panel.transient = QStringLiteral("dragging");
    EXPECT_EQ(run(setSize(QStringLiteral("14")), true), QStringLiteral("write failed: disk full"));
    EXPECT_TRUE(controller.history().undoRecords().empty());
    EXPECT_EQ(panel.transient, std::nullopt);
    EXPECT_EQ(panel.calls.back(), QStringLiteral("clear -"));
    EXPECT_TRUE(logLines.contains(QStringLiteral("[W] [edit] write failed: disk full")));
}

TEST_F(EditControllerTest, QuickRunsTakeTurnsSoNoEditIsLost)
{
    // The delay holds the first run inside its write while the second is started. If the second
    // read the file at that moment, it would start from the text without size:14 and its write
    // would drop that edit.
    panel.writeDelayMillis = 10;
    std::optional<QString> first;
    // Starts with a text so that the nullopt expected later proves the second callback ran.
    std::optional<QString> second = QStringLiteral("not yet");
    auto a = controller.run(setSize(QStringLiteral("14")), true).then([&](auto r) { first = r; });
    auto b = controller
                 .run(std::make_shared<SetParamCommand>(
                          at(2, 2), QStringList{QStringLiteral("color")}, QStringLiteral("red")),
                      true)
                 .then([&](auto r) { second = r; });
    clock->advanceMillis(100);
    EXPECT_EQ(first, std::nullopt);
    EXPECT_EQ(second, std::nullopt);
    EXPECT_EQ(file(), QStringLiteral("Column\n  Text 'a' size:14 color:red\n"));
    ASSERT_EQ(controller.history().undoRecords().size(), 2u);
    // The second edit was computed from the text the first one wrote, so the two records join
    // without a gap.
    EXPECT_EQ(controller.history().undoRecords()[1].before,
              controller.history().undoRecords()[0].after);
}

TEST_F(EditControllerTest, RunsOfAControllerThatIsGoneEndWithoutTouchingThePanel)
{
    panel.writeDelayMillis = 10;
    auto owned = std::make_unique<EditController>(panel);
    // The outer optional tells whether the callback ran at all, the inner one whether it was given
    // an error message.
    std::optional<std::optional<QString>> writing;
    std::optional<std::optional<QString>> waiting;
    auto a = owned->run(setSize(QStringLiteral("14")), true).then([&](auto r) { writing = r; });
    auto b = owned->undo().then([&](auto r) { waiting = r; });
    // Lets the run get as far as its delayed write, with the undo queued behind it, before the
    // controller is destroyed.
    clock->flush();
    owned.reset();
    clock->advanceMillis(100);
    ASSERT_TRUE(writing.has_value() && waiting.has_value())
        << "the run, and the undo waiting for its turn, end";
    EXPECT_EQ(*writing, std::nullopt) << "with nothing to report";
    EXPECT_EQ(*waiting, std::nullopt);
    // The panel logs a write only after its delay, so this entry comes from after the controller's
    // end.
    EXPECT_EQ(panel.calls,
              (QStringList{QStringLiteral("read ") + kPath, QStringLiteral("write ") + kPath}))
        << "the write already asked for lands; nothing refreshes the panel after it";
}

TEST_F(EditControllerTest, UndoAndRedoWriteTheRecordedTexts)
{
    run(setSize(QStringLiteral("14")), true);
    const QString edited = file();
    EXPECT_EQ(finish(controller.undo(), *clock), std::nullopt);
    EXPECT_EQ(file(), QStringLiteral("Column\n  Text 'a'\n"));
    // The `history` mark shows that the panel is told the write came from undo and not from a new
    // edit.
    EXPECT_EQ(panel.calls.back(),
              QStringLiteral("refresh - ") + kPath + QStringLiteral(" history"));
    EXPECT_EQ(finish(controller.redo(), *clock), std::nullopt);
    EXPECT_EQ(file(), edited);
    EXPECT_EQ(finish(controller.redo(), *clock), std::nullopt) << "nothing left to redo";
}

TEST_F(EditControllerTest, UndoRefusesToOverwriteALaterChange)
{
    run(setSize(QStringLiteral("14")), true);
    const QString changedElsewhere = QStringLiteral("Column\n  Text 'b' size:14\n");
    // Undo goes ahead only while the file still equals the record's after text. Here 'a' has
    // become 'b', so restoring the old text would lose that change.
    panel.files.insert(kPath, changedElsewhere);
    EXPECT_EQ(finish(controller.undo(), *clock),
              QStringLiteral("cannot undo: ") + kPath +
                  QStringLiteral(" was changed after this edit"));
    EXPECT_EQ(file(), changedElsewhere);
    // A refused undo leaves its record where it was, and nothing moves to the redo list.
    EXPECT_EQ(controller.history().undoRecords().size(), 1u);
    EXPECT_TRUE(controller.history().redoRecords().empty());
}

TEST_F(EditControllerTest, RedoRefusesToOverwriteALaterChange)
{
    run(setSize(QStringLiteral("14")), true);
    finish(controller.undo(), *clock);
    // The mirror of the undo check: redo expects the file to equal the record's before text, which
    // the undo has just put back.
    panel.files.insert(kPath, QStringLiteral("Row\n"));
    EXPECT_EQ(finish(controller.redo(), *clock),
              QStringLiteral("cannot redo: ") + kPath +
                  QStringLiteral(" was changed after this edit"));
    EXPECT_EQ(file(), QStringLiteral("Row\n"));
    EXPECT_EQ(controller.history().redoRecords().size(), 1u);
}

TEST_F(EditControllerTest, FiftyOneCommitsLeaveFiftyUndos)
{
    // Sizes 0 to 50 each change the text, giving 51 records for a history that keeps 50. The
    // oldest, which added size:0, is dropped, so undoing everything stops at size:0 and not at the
    // original text.
    for (int i = 0; i < 51; ++i)
        run(setSize(QString::number(i)), true);
    int undone = 0;
    while (!controller.history().undoRecords().empty()) {
        EXPECT_EQ(finish(controller.undo(), *clock), std::nullopt);
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(file(), QStringLiteral("Column\n  Text 'a' size:0\n"));
}

TEST(EditHistory, ANewRecordClearsRedoAndPopsMoveBetweenTheLists)
{
    EditHistory history;
    auto record = [](const char* after) {
        return EditRecord{kPath, QString(), QString::fromUtf8(after), std::nullopt};
    };
    history.record(record("1"));
    history.record(record("2"));
    EXPECT_EQ(history.popUndo()->after, QStringLiteral("2"));
    EXPECT_EQ(history.redoRecords().size(), 1u);
    // The undo list was [1, 2] and popping moved 2 to redo. Recording 3 drops that 2, because its
    // redo would no longer follow from the current text, and leaves [1, 3]. Popping 3 and redoing
    // it ends with two records again.
    history.record(record("3"));
    EXPECT_TRUE(history.redoRecords().empty());
    EXPECT_EQ(history.popRedo(), std::nullopt);
    EXPECT_EQ(history.popUndo()->after, QStringLiteral("3"));
    EXPECT_EQ(history.popRedo()->after, QStringLiteral("3"));
    EXPECT_EQ(history.undoRecords().size(), 2u);
}

// ---- Commands

TEST(EditCommands, SetParamReplacesThePositionalFormOfAParameter)
{
    const InspectorNodeSource image{kPath, 1, 0, {}, {}};
    const QStringList src{QStringLiteral("src")};
    // The final 0 says that `src` may also stand as the first positional argument. An existing
    // value is replaced in whichever form it has, positional or named; when neither is present,
    // the named form is appended.
    const SetParamCommand command(image, src, QStringLiteral("'b.png'"), 0);
    EXPECT_EQ(command.apply(QStringLiteral("Image 'a.png' fit:cover")).value(),
              QStringLiteral("Image 'b.png' fit:cover"));
    EXPECT_EQ(command.apply(QStringLiteral("Image src:'a.png'")).value(),
              QStringLiteral("Image src:'b.png'"));
    EXPECT_EQ(command.apply(QStringLiteral("Image fit:cover")).value(),
              QStringLiteral("Image fit:cover src:'b.png'"));
    EXPECT_EQ(command.label(), QStringLiteral("Set src"));
}

TEST(EditCommands, KeepingFormKeepsBareWordsBareAndQuotedArgumentsQuoted)
{
    EXPECT_EQ(keepingForm(QStringLiteral("cover"), QStringLiteral("\"contain\"")),
              QStringLiteral("contain"));
    EXPECT_EQ(keepingForm(QStringLiteral("\"a.png\""), QStringLiteral("\"b.png\"")),
              QStringLiteral("\"b.png\""));
    // The current value is bare, but a bare word cannot hold a space, so the quotes stay. An empty
    // value keeps them too, as without them nothing would be left.
    EXPECT_EQ(keepingForm(QStringLiteral("cover"), QStringLiteral("\"two words\"")),
              QStringLiteral("\"two words\""));
    EXPECT_EQ(keepingForm(QStringLiteral("cover"), QStringLiteral("\"\"")), QStringLiteral("\"\""));
}

TEST(EditCommands, OffsetFromLineColStaysInsideTheText)
{
    const QString text = QStringLiteral("ab\ncd\n");
    EXPECT_EQ(offsetFromLineCol(text, 0, 1), 1);
    EXPECT_EQ(offsetFromLineCol(text, 2, 1), 4);
    EXPECT_EQ(offsetFromLineCol(text, 1, -5), 0);
    EXPECT_EQ(offsetFromLineCol(text, 9, 0), text.size());
    EXPECT_EQ(offsetFromLineCol(text, 2, 99), text.size());
}

TEST(EditCommands, SetPaddingAddsTheDeltaAndNeverGoesBelowZero)
{
    const InspectorNodeSource box{kPath, 1, 0, {}, {}};
    // Only the left side changes: 8 - 20 is -12, held at 0. The sides then differ, so `all 8`
    // becomes `only`, which leaves out the zero side.
    const SetPaddingCommand command(box, EdgeInsets{-20, 0, 0, 0});
    EXPECT_EQ(command.apply(QStringLiteral("Box\n  #padding all 8\n")).value(),
              QStringLiteral("Box\n  #padding only top:8 right:8 bottom:8\n"));
    // With no padding in the source the delta is added to zero, and four equal sides give the
    // short `all` form.
    EXPECT_EQ(SetPaddingCommand(box, EdgeInsets{4, 4, 4, 4}).apply(QStringLiteral("Box\n")).value(),
              QStringLiteral("Box\n  #padding all 4\n"));
}

TEST(EditCommands, StackMoveClampsNegativeCoordinates)
{
    // -3 becomes 0 while 7.5 is kept. The Box has no Positioned around it yet, so one is added and
    // the Box is indented one level deeper.
    const StackMoveCommand command({kPath, 2, 2, {}, {}}, -3, 7.5);
    EXPECT_EQ(command.apply(QStringLiteral("Stack\n  Box\n")).value(),
              QStringLiteral("Stack\n  Positioned left:0 top:7.5\n    Box\n"));
}

TEST(EditCommands, TreeCommandsAddressTheirElementsByLineAndColumn)
{
    // Each command is applied to this same text, never to an earlier result, so the line numbers
    // below stay valid.
    const QString text = QStringLiteral("Column\n  Text 'a'\n  Row\n");
    const InspectorNodeSource textElement{kPath, 2, 2, {}, {}};
    const InspectorNodeSource row{kPath, 3, 2, {}, {}};
    EXPECT_EQ(ReparentCommand(textElement, row, 0).apply(text).value(),
              QStringLiteral("Column\n  Row\n    Text 'a'\n"));
    EXPECT_EQ(DuplicateIntoCommand(textElement, row, 0).apply(text).value(),
              QStringLiteral("Column\n  Text 'a'\n  Row\n    Text 'a'\n"));
    // Addresses the parent, not the moved element: child 1, the Row, goes to index 0.
    EXPECT_EQ(ReorderCommand({kPath, 1, 0, {}, {}}, 1, 0).apply(text).value(),
              QStringLiteral("Column\n  Row\n  Text 'a'\n"));
    EXPECT_EQ(DuplicateCommand(row).apply(text).value(),
              QStringLiteral("Column\n  Text 'a'\n  Row\n  Row\n"));
    EXPECT_EQ(SetTextLiteralCommand(textElement, QStringLiteral("b")).apply(text).value(),
              QStringLiteral("Column\n  Text 'b'\n  Row\n"));
    EXPECT_EQ(UnsetParamCommand(row, {QStringLiteral("gap")}).label(), QStringLiteral("Unset gap"));
}

} // namespace
} // namespace quorl
