/*
 * Checks how a set of open documents moves between files and how one folder watch serves them.
 * Activating a path writes the file being left, mutes its watching, then loads the new file or
 * reconciles one that is already open. Files live in memory and time is a test clock, so reads,
 * autosaves and watch events happen when a test runs the clock or finishes a task. Entries stay
 * the same object across switches, which lets a test keep one and look at its document while
 * another file is active. The last tests exercise the watch hub without documents.
 */
#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_document.h"
#include "code_editor/fold_state.h"
#include "code_editor/open_documents.h"
#include "code_editor/syntax_highlighter.h"
#include "code_editor_test_support.h"
#include "watch/fake_folder_watch.h"

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using code_editor_test::CodeEditorEngineTest;
using code_editor_test::finishTask;
using code_editor_test::RecordingFileSystem;

class OpenDocumentsTest : public CodeEditorEngineTest {
protected:
    OpenDocumentsTest()
    {
        files.memory.putFile(a, u"A\n"_s);
        files.memory.putFile(b, u"B\n"_s);
    }

    // For activations that should succeed: a failure is recorded with its message and null is
    // returned, so a caller must not expect an entry after one. Tests of a failing activation call
    // open.activate themselves.
    OpenDocuments::Entry activate(const QString& path)
    {
        Result<OpenDocuments::Entry> entry = finishTask(*clock, open.activate(path));
        EXPECT_TRUE(entry) << (entry ? "" : entry.error().message.toStdString());
        return entry ? *entry : nullptr;
    }

    // The order of the members matters. The hub is built on the watcher, and the documents made by
    // open point to files and hub, so these are created earlier and destroyed later than open.
    RecordingFileSystem files;
    FakeFolderWatcher watcher;
    DocumentWatchHub hub{watcher, u"/p"_s};
    const QString a = u"/p/a.quorl"_s;
    const QString b = u"/p/b.quorl"_s;
    // The counters come before open because its factory increments documentsMade. Declared after
    // it, their initialisers would wipe a count made while open is being constructed.
    int documentsMade = 0;
    int externalChanges = 0;
    OpenDocuments open{[this] {
        ++documentsMade;
        auto document =
            std::make_unique<EditorDocument>(EditorDocumentContext{&files, u"/p"_s, &hub, {}});
        // Counts the changes reported to the user's side; a silent reload of a clean document is
        // not expected to raise it.
        document->onExternalChange = [this] { ++externalChanges; };
        return document;
    }};
};

TEST_F(OpenDocumentsTest, TwoActivationsAtOnceLoadTheFileOnce)
{
    // The delay keeps the first load unfinished while the second activation is asked for, so the
    // two really overlap.
    files.memory.delayReads(a, Duration::fromMilliseconds(50));
    auto first = open.activate(a);
    auto second = open.activate(a);
    // The load's read, then the reconciliation's.
    clock->advanceMillis(50);
    clock->advanceMillis(50);
    const Result<OpenDocuments::Entry> one = finishTask(*clock, std::move(first));
    const Result<OpenDocuments::Entry> two = finishTask(*clock, std::move(second));
    ASSERT_TRUE(one && two && *one);
    // Both callers get the very same entry, not two entries with equal text.
    EXPECT_EQ(*one, *two);
    EXPECT_EQ(documentsMade, 2) << "the placeholder and one document";
    EXPECT_EQ(open.paths(), QStringList{a});
    EXPECT_EQ(open.activePath(), a);
}

TEST_F(OpenDocumentsTest, ActivatingTheActivePathDoesNotReconcile)
{
    const auto entry = activate(a);
    // The disk changes without a watch event. If activating the active path compared the document
    // with the disk, the clean document would reload and the text below would be "changed".
    files.memory.putFile(a, u"changed\n"_s);
    EXPECT_EQ(activate(a), entry);
    EXPECT_EQ(entry->document->text(), u"A\n"_s);
}

TEST_F(OpenDocumentsTest, AMissingFileLeavesTheActiveEntryActiveButMuted)
{
    const auto entry = activate(a);
    EXPECT_FALSE(entry->document->isWatchSuspended());
    // A missing file is not an error for the caller: the activation succeeds and returns the entry
    // that was active. The watch of that entry is nevertheless suspended, since leaving it had
    // already begun.
    EXPECT_EQ(activate(u"/p/none.quorl"_s), entry);
    EXPECT_EQ(open.activePath(), a);
    EXPECT_TRUE(entry->document->isWatchSuspended());
    EXPECT_EQ(open.paths(), QStringList{a});
}

TEST_F(OpenDocumentsTest, AFileThatIsNotTextFailsAfterTheActiveFileWasLeft)
{
    const auto entry = activate(a);
    entry->document->insertAtCursor(u"x"_s);
    // These two bytes are not valid UTF-8, so the file exists and can be read but cannot be
    // decoded as text.
    files.memory.putBytes(u"/p/image.quorl"_s, QByteArray("\xff\xfe", 2));
    const Result<OpenDocuments::Entry> failed =
        finishTask(*clock, open.activate(u"/p/image.quorl"_s));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, u"fs.encoding"_s);
    EXPECT_EQ(open.activePath(), a);
    // The edit reached the disk although the activation failed, so the file being left is written
    // before the new one is found to be unreadable. The caret of a fresh document is at the start,
    // hence "xA".
    EXPECT_EQ(files.memory.fileText(a), u"xA\n"_s);
    EXPECT_EQ(open.paths(), QStringList{a});
}

TEST_F(OpenDocumentsTest, SwitchingWritesTheDirtyFileFirstAndMutesIt)
{
    const auto first = activate(a);
    first->document->insertAtCursor(u"edited "_s);
    // Forgets the reads made by the first activation, so index 0 below is the first read of the
    // switch. Reading it with value(0) gives an empty string and a plain failure if nothing was
    // read.
    files.reads.clear();
    const auto second = activate(b);
    EXPECT_EQ(files.memory.fileText(a), u"edited A\n"_s);
    EXPECT_EQ(files.reads.value(0), b) << "A was written before B was read";
    EXPECT_TRUE(first->document->isWatchSuspended());
    EXPECT_FALSE(second->document->isWatchSuspended());

    // A changes on disk while B is shown: nothing is raised until A is activated again.
    files.memory.putFile(a, u"from git\n"_s);
    watcher.emitChange(u"/p"_s, FolderChangeKind::Modified, a);
    // Time for the event to be delivered if the muted document were still listening.
    clock->advanceMillis(600);
    EXPECT_EQ(externalChanges, 0);
    EXPECT_EQ(activate(a), first);
    EXPECT_EQ(first->document->text(), u"from git\n"_s) << "a clean document reloads";

    // The same for a dirty A: reported, not reloaded.
    activate(b);
    // The edits go through the entry kept from before, although B is the active file. The flush in
    // between puts "mine from git" on disk, so only "more " is unsaved when "theirs" replaces the
    // file.
    first->document->setCursor({0, 0});
    first->document->insertAtCursor(u"mine "_s);
    finishTask(*clock, open.flushAll());
    first->document->setCursor({0, 0});
    first->document->insertAtCursor(u"more "_s);
    files.memory.putFile(a, u"theirs\n"_s);
    EXPECT_EQ(activate(a), first);
    // A total of 1 also shows that the earlier reload of the clean document was not reported.
    EXPECT_EQ(externalChanges, 1);
    EXPECT_EQ(first->document->text(), u"more mine from git\n"_s);
}

TEST_F(OpenDocumentsTest, DeactivatingWritesAndMutesTheFileLeft)
{
    const auto entry = activate(a);
    entry->document->insertAtCursor(u"x"_s);
    // Leaving for no file at all follows the same path as a switch: the edit is written, the watch
    // is muted and the entry is kept, but the placeholder becomes active.
    finishTask(*clock, open.deactivate());
    EXPECT_FALSE(open.activePath());
    EXPECT_EQ(open.active(), open.placeholder());
    EXPECT_EQ(files.memory.fileText(a), u"xA\n"_s);
    EXPECT_TRUE(entry->document->isWatchSuspended());
    EXPECT_EQ(open.paths(), QStringList{a}) << "the file stays open";
}

TEST_F(OpenDocumentsTest, RenamingTheActiveFileKeepsItActiveAndDirty)
{
    const auto entry = activate(a);
    entry->document->insertAtCursor(u"x"_s);
    // The move on disk is made by the test; rename then only tells the open documents about the
    // new path.
    files.memory.putFile(u"/p/c.quorl"_s, u"A\n"_s);
    files.memory.remove(a);
    open.rename(a, u"/p/c.quorl"_s);
    EXPECT_EQ(open.activePath(), u"/p/c.quorl"_s);
    EXPECT_EQ(open.active(), entry);
    EXPECT_TRUE(entry->document->isDirty());
    // No save may be waiting that could still write to the old path. The document remains dirty,
    // so the next flush writes the edit, and to the new path.
    EXPECT_FALSE(entry->document->isAutosavePending());
    finishTask(*clock, open.flushAll());
    EXPECT_EQ(files.memory.fileText(u"/p/c.quorl"_s), u"xA\n"_s);
    EXPECT_FALSE(files.memory.fileText(a));
    // Renaming a path that is not open changes nothing; b in particular does not become an open
    // file.
    open.rename(u"/p/none.quorl"_s, b);
    EXPECT_EQ(open.paths(), QStringList{u"/p/c.quorl"_s});
}

TEST_F(OpenDocumentsTest, RetainWritesAndReleasesTheClosedFiles)
{
    const auto first = activate(a);
    first->document->insertAtCursor(u"1"_s);
    const auto second = activate(b);
    second->document->insertAtCursor(u"2"_s);
    // Files outside the given list are written before their documents are disposed. The active
    // file is in the list and remains active.
    finishTask(*clock, open.retain({b}));
    EXPECT_EQ(open.paths(), QStringList{b});
    EXPECT_TRUE(first->document->isDisposed());
    EXPECT_EQ(files.memory.fileText(a), u"1A\n"_s);
    EXPECT_EQ(open.activePath(), b);

    // With an empty list the active file is closed as well, after being written, and the
    // placeholder takes its place.
    finishTask(*clock, open.retain({}));
    EXPECT_EQ(files.memory.fileText(b), u"2B\n"_s);
    EXPECT_FALSE(open.activePath());
    EXPECT_EQ(open.active(), open.placeholder());
}

TEST_F(OpenDocumentsTest, AFileCanBeReleasedWithoutWritingIt)
{
    const auto entry = activate(a);
    entry->document->insertAtCursor(u"unsaved"_s);
    open.releaseWithoutWriting(a);
    // Gives a pending autosave two seconds to fire. The file must still hold its old text, so the
    // release has to cancel the save as well as skip its own write.
    clock->advanceMillis(2000);
    EXPECT_EQ(files.memory.fileText(a), u"A\n"_s);
    EXPECT_TRUE(entry->document->isDisposed());
    EXPECT_EQ(open.active(), open.placeholder());
}

TEST_F(OpenDocumentsTest, GitFlushesAndReconcilesEveryOpenFile)
{
    const auto first = activate(a);
    first->document->insertAtCursor(u"1"_s);
    const auto second = activate(b);
    second->document->insertAtCursor(u"2"_s);
    finishTask(*clock, open.flushAll());
    EXPECT_EQ(files.memory.fileText(a), u"1A\n"_s);
    EXPECT_EQ(files.memory.fileText(b), u"2B\n"_s);

    files.memory.putFile(a, u"checked out A\n"_s);
    files.memory.putFile(b, u"checked out B\n"_s);
    // Both documents are clean after the flush, so both take the text on disk, including the first
    // one, which is not active and is muted.
    finishTask(*clock, open.reconcileAll());
    EXPECT_EQ(first->document->text(), u"checked out A\n"_s);
    EXPECT_EQ(second->document->text(), u"checked out B\n"_s);
}

TEST_F(OpenDocumentsTest, AnEntryKeepsItsFoldsAcrossSwitches)
{
    files.memory.putFile(a, u"Column\n  Text\n"_s);
    const auto entry = activate(a);
    entry->foldState->toggleFold(0, entry->document->lines());
    entry->scrollOffset = 120;
    activate(b);
    EXPECT_EQ(activate(a), entry);
    EXPECT_TRUE(entry->foldState->isCollapsed(0));
    EXPECT_EQ(entry->scrollOffset, 120);
    // Disposing everything includes the placeholder, which retain and releaseWithoutWriting leave
    // in use.
    finishTask(*clock, open.disposeAll());
    EXPECT_TRUE(open.placeholder()->document->isDisposed());
    EXPECT_TRUE(open.paths().isEmpty());
}

TEST_F(OpenDocumentsTest, TheHighlighterFollowsTextChangesButNotCaretMoves)
{
    files.memory.putFile(a, u"Text \"a\"\nColumn\n"_s);
    const auto entry = activate(a);
    // This analysis is kept and passed again after the edit, as happens on screen while a newer
    // one is not ready yet.
    const auto analysis = entry->document->analyzeNow();
    ASSERT_TRUE(analysis);
    const auto firstLine = [&] {
        return entry->highlighter->highlightLine(entry->document->lineAt(0), 0, analysis);
    };
    (void)firstLine();
    EXPECT_EQ(entry->highlighter->tokenComputations(), 1);
    entry->document->moveCursorDown();
    entry->document->moveCursorRight();
    (void)firstLine();
    EXPECT_EQ(entry->highlighter->tokenComputations(), 1);
    entry->document->setCursor({0, 0});
    // Two spaces at the start move the word but not the old range, so columns 0 to 4 now cover "
    // Te". The tokens are computed anew, while the colours follow the analysis that was passed in.
    entry->document->insertAtCursor(u"  "_s);
    const std::vector<HighlightRun> runs = firstLine();
    EXPECT_EQ(entry->highlighter->tokenComputations(), 2);
    ASSERT_FALSE(runs.empty());
    // The old analysis's element range (columns 0 to 4) over the new text.
    EXPECT_EQ(runs.front(),
              (HighlightRun{u"  Te"_s, semanticTokenColor(SemanticTokenType::element)}));
}

TEST_F(OpenDocumentsTest, EveryDocumentSharesTheProjectsOneWatch)
{
    activate(a);
    activate(b);
    activate(a);
    // Three activations of two files start a single watch, on the project's root and not on the
    // files.
    EXPECT_EQ(watcher.startedRoots(), QStringList{u"/p"_s});
}

class DocumentWatchHubTest : public CodeEditorEngineTest {
protected:
    FakeFolderWatcher watcher;
    DocumentWatchHub hub{watcher, u"/p"_s};
};

TEST_F(DocumentWatchHubTest, EachFolderHearsOfItsOwnTreeAndOfLostEvents)
{
    int pages = 0;
    int data = 0;
    Subscription pagesWatch = hub.watchFolder(u"/p/pages"_s, [&] { ++pages; });
    Subscription dataWatch = hub.watchFolder(u"/p/data"_s, [&] { ++data; });
    // A folder outside the watched root gets an inactive subscription, and its callback must not
    // run.
    EXPECT_FALSE(hub.watchFolder(u"/elsewhere"_s, [] { ADD_FAILURE(); }).isActive());
    watcher.emitChange(u"/p"_s, FolderChangeKind::Modified, u"/p/pages/deep/x.quorl"_s);
    // The path begins with the same letters as /p/pages but lies beside that folder, so a plain
    // prefix comparison would not be enough.
    watcher.emitChange(u"/p"_s, FolderChangeKind::Created, u"/p/pagesextra.quorl"_s);
    clock->flush();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(data, 0);
    // A rescan at the root means that single events may have been lost, so both folders are told,
    // whatever they contain.
    watcher.emitChange(u"/p"_s, FolderChangeKind::Rescan, u"/p"_s, true);
    clock->flush();
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(data, 1);
    dataWatch.cancel();
    watcher.emitChange(u"/p"_s, FolderChangeKind::Modified, u"/p/data/a.json"_s);
    clock->flush();
    EXPECT_EQ(data, 1);
}

TEST_F(DocumentWatchHubTest, AFailedWatchStartsAgainForTheNextDocument)
{
    Subscription first = hub.watchFolder(u"/p"_s, [] {});
    // The error ends the hub's watch although the first subscription is still held. The next
    // watchFolder call starts a second one on the watcher, which the two started roots confirm.
    watcher.emitError(u"/p"_s, Error(QString::fromUtf16(kWatchLimitError), u"limit"_s));
    clock->flush();
    EXPECT_FALSE(hub.isWatching());
    Subscription second = hub.watchFolder(u"/p/pages"_s, [] {});
    EXPECT_TRUE(hub.isWatching());
    EXPECT_EQ(watcher.startedRoots().size(), 2);
}

} // namespace
} // namespace quorl
