/*
 * Checks how a document deals with its file: loading, saving, autosaving, hearing outside changes,
 * analysing markup and writing at the engine's exit. One fixture uses a real temporary folder and
 * compares bytes; the other puts an in-memory disk, a fake folder watcher and a test clock under
 * the document. Tests of the second kind edit the document or the disk, move the clock by exact
 * amounts and then look at the file's text, the write counts and the callbacks. A timer that has
 * come due may still leave work to run, so many tests go on with runCodeEditorUntil before they
 * check.
 */
#include "analyzer/analysis_result.h"
#include "code_editor/analysis_scheduler.h"
#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_document.h"
#include "code_editor/undo_stack.h"
#include "code_editor_test_support.h"
#include "editor_core/local_editor_file_system.h"
#include "engine_host/hosted_engine.h"
#include "watch/fake_folder_watch.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using code_editor_test::CodeEditorEngineTest;
using code_editor_test::finishTask;
using code_editor_test::RecordingFileSystem;

// ---- Byte for byte, on the real disk

class DocumentDiskTest : public CodeEditorEngineTest {
protected:
    QTemporaryDir dir;
    LocalEditorFileSystem files;
};

TEST_F(DocumentDiskTest, LoadAndSaveKeepEveryByte)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int lineCount;
    };
    // A line count is the number of line feeds plus one, and a lone carriage return breaks no
    // line: "a\r\nb\nc\rd\n\n" has four line feeds and so five lines.
    const Case cases[] = {
        {"carriage-return line ends", "a\r\nb\r\n", 3},
        {"a final line feed", "a\nb\n", 3},
        {"no final line feed", "a\nb", 2},
        {"an empty file", "", 1},
        {"mixed line ends and a lone carriage return", "a\r\nb\nc\rd\n\n", 5},
        {"a byte-order mark", "\xEF\xBB\xBFx\r\ny", 2},
        {"text beyond ASCII", "\xD0\xBF\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80\n", 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The original is left alone as the reference for the comparison while the document
        // rewrites the other file. The index goes up in the second name, so both names of a case
        // carry the same number.
        const QString original = dir.filePath(u"original%1.txt"_s.arg(index));
        const QString path = dir.filePath(u"file%1.txt"_s.arg(index++));
        for (const QString& file : {original, path}) {
            // The QFile closes at the end of the loop body, which flushes the bytes before the
            // document loads them.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        EditorDocument document(EditorDocumentContext{&files, dir.path(), nullptr, {}});
        ASSERT_TRUE(finishTask(*clock, document.loadFile(path)));
        EXPECT_EQ(document.lineCount(), c.lineCount);
        // Two real writes: one with a change, one that takes it back.
        document.insertAtCursor(u"x"_s);
        ASSERT_TRUE(finishTask(*clock, document.saveFile()));
        // The insertion left the caret behind the "x", so it has to go back to the start for
        // deleteForward to take out that same character.
        document.setCursor({0, 0});
        document.deleteForward();
        ASSERT_TRUE(finishTask(*clock, document.saveFile()));
        EXPECT_FALSE(document.isDirty());
        // QProcess::execute gives cmp's exit code, 0 for equal files, and a negative value when
        // the program cannot be started, so a machine without cmp fails here too. The lambda runs
        // just when the check fails and adds the written bytes as hex.
        EXPECT_EQ(QProcess::execute(u"cmp"_s, {u"-s"_s, original, path}), 0) << [&] {
            QFile in(path);
            (void)in.open(QIODevice::ReadOnly);
            return in.readAll().toHex().toStdString();
        }();
    }
}

TEST_F(DocumentDiskTest, ACarriageReturnStaysOnItsLine)
{
    const QString path = dir.filePath(u"crlf.quorl"_s);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("Text \"a\"\r\nText \"b\"\r\n");
    // This QFile lives until the end of the test, so it must be closed by hand: otherwise the text
    // could still sit in its buffer while the document reads the file.
    out.close();
    EditorDocument document(EditorDocumentContext{&files, dir.path(), nullptr, {}});
    ASSERT_TRUE(finishTask(*clock, document.loadFile(path)));
    // The carriage return counts as a character of the line. Text "a" takes 8 columns and the
    // return one more, so the line's end is column 9.
    EXPECT_EQ(document.lineAt(0), u"Text \"a\"\r"_s);
    document.moveCursorToLineEnd();
    EXPECT_EQ(document.cursor(), (DocPosition{0, 9}));
}

// ---- Fake time: autosave, watch, analysis

class DocumentFilesTest : public CodeEditorEngineTest {
protected:
    // The body runs after the members are built, so path is ready for use here although it is
    // declared further down.
    DocumentFilesTest() { files.memory.putFile(path, u"Column\n  Text \"a\"\n"_s); }

    // Uses EXPECT_TRUE because the ASSERT macros return without a value and do not compile in a
    // function that returns one. A test that changes the context, such as its size limit, has to
    // do so before the document is built.
    std::unique_ptr<EditorDocument> open(const QString& file)
    {
        auto document = std::make_unique<EditorDocument>(context);
        EXPECT_TRUE(finishTask(*clock, document->loadFile(file)));
        return document;
    }

    // The text and the event are two separate steps. Tests that call putFile alone change the disk
    // without telling the watcher, and tests that call emitChange alone report a change where the
    // text stayed the same.
    void editDisk(const QString& file, const QString& text)
    {
        files.memory.putFile(file, text);
        watcher.emitChange(root, FolderChangeKind::Modified, file);
    }

    RecordingFileSystem files;
    FakeFolderWatcher watcher;
    const QString root = u"/p"_s;
    const QString path = u"/p/pages/home.quorl"_s;
    // Members are built in the order of their declaration: the hub needs the watcher and the root,
    // and the context takes the addresses of the file system and the hub, so both stand below what
    // they use.
    DocumentWatchHub hub{watcher, root};
    EditorDocumentContext context{&files, root, &hub, {}};
};

TEST_F(DocumentFilesTest, AnEditAfterNineTenthsOfQuietGivesOneWriteASecondAfterIt)
{
    // The second edit comes at 900 ms and starts the quiet second anew. At 1899 ms, long after the
    // first edit's own second has run out, there is still no write; at 1900 ms the single write
    // with both letters begins.
    auto document = open(path);
    document->insertAtCursor(u"a"_s);
    clock->advanceMillis(900);
    document->insertAtCursor(u"b"_s);
    clock->advanceMillis(999);
    EXPECT_EQ(files.memory.writeCount(path), 0);
    clock->advanceMillis(1);
    code_editor_test::runCodeEditorUntil(*clock, [&] { return !document->isDirty(); });
    EXPECT_EQ(files.memory.writeCount(path), 1);
    EXPECT_EQ(files.memory.fileText(path), u"abColumn\n  Text \"a\"\n"_s);
}

TEST_F(DocumentFilesTest, AFlushAfterSaveWaitsForItAndWritesAgainOnlyWhenEditedMeanwhile)
{
    // The save starts at 0 ms and takes 300, and the flush is asked for at 100. At 300 one write
    // has landed in both rounds. The edited round then needs a second write of 300 ms for the "y",
    // which the first one did not contain.
    for (const bool editMeanwhile : {false, true}) {
        SCOPED_TRACE(editMeanwhile ? "edited during the write" : "not edited");
        auto document = open(path);
        files.writeTime = Duration::fromMilliseconds(300);
        const int before = files.memory.writeCount(path);
        document->insertAtCursor(u"x"_s);
        auto saving = document->saveFile();
        if (editMeanwhile)
            document->insertAtCursor(u"y"_s);
        clock->advanceMillis(100);
        auto flushing = document->flushAutosave();
        clock->advanceMillis(200);
        EXPECT_EQ(files.memory.writeCount(path) - before, 1);
        EXPECT_EQ(files.writesStarted - before, 1) << "the flush waits for the write in flight";
        clock->advanceMillis(300);
        EXPECT_TRUE(finishTask(*clock, std::move(saving)));
        // The flush's result says whether it had to write something itself: false when the save it
        // waited for already covered the text, true when the "y" was left over.
        EXPECT_EQ(finishTask(*clock, std::move(flushing)), editMeanwhile);
        EXPECT_EQ(files.memory.writeCount(path) - before, editMeanwhile ? 2 : 1);
        EXPECT_FALSE(document->isDirty());
        EXPECT_EQ(*files.memory.fileText(path), document->text());
        // Puts the write time, the counter and the file's text back, since the next round opens
        // the same path and expects the first text.
        files.writeTime = Duration{};
        files.writesStarted = 0;
        files.memory.putFile(path, u"Column\n  Text \"a\"\n"_s);
    }
}

TEST_F(DocumentFilesTest, AnEditDuringAnAutosaveStaysDirtyAndIsWrittenNext)
{
    auto document = open(path);
    // The autosave starts at 1000 ms and ends at 1300, so the edit at 1100 falls into the middle
    // of it. At 1400 the file has the "a" alone and the document is still dirty; by 2700 the
    // following autosave has written the "b" as well.
    files.writeTime = Duration::fromMilliseconds(300);
    document->insertAtCursor(u"a"_s);
    clock->advanceMillis(1100);
    document->insertAtCursor(u"b"_s);
    clock->advanceMillis(300);
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(files.memory.fileText(path), u"aColumn\n  Text \"a\"\n"_s);
    clock->advanceMillis(1000);
    clock->advanceMillis(300);
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(files.memory.fileText(path), u"abColumn\n  Text \"a\"\n"_s);
}

TEST_F(DocumentFilesTest, AFailedWriteKeepsTheEditsAndReportsTheError)
{
    auto document = open(path);
    std::optional<Error> reported;
    // A failed save shows in three places: the task's result, this callback and saveError(), the
    // last two with the same message. The dirty mark stays, as the file still has the old text.
    document->onSaveError = [&](const Error& error) { reported = error; };
    files.memory.failWritesUnder(u"/p/pages"_s);
    document->insertAtCursor(u"a"_s);
    EXPECT_FALSE(finishTask(*clock, document->saveFile()));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->kind, u"fs.write"_s);
    ASSERT_TRUE(document->saveError());
    EXPECT_EQ(document->saveError()->message, reported->message);
    EXPECT_TRUE(document->isDirty());
    EXPECT_EQ(files.memory.fileText(path), u"Column\n  Text \"a\"\n"_s);
}

TEST_F(DocumentFilesTest, ASaveOfTheSavedTextBecomesCleanWithoutAWrite)
{
    auto document = open(path);
    document->insertAtCursor(u"a"_s);
    // Undo marks the document dirty even where it brings back the saved text. The save then finds
    // nothing different from the file and clears the mark without starting a write.
    document->undo();
    EXPECT_TRUE(document->isDirty());
    EXPECT_TRUE(finishTask(*clock, document->saveFile()));
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(files.writesStarted, 0);
    EXPECT_EQ(document->history().undoCount(), 0);
}

TEST_F(DocumentFilesTest, UnreadableFilesFailTheLoadAndChangeNothing)
{
    // The length is given because the data ends in a zero byte, at which a QByteArray built from
    // the pointer alone would stop.
    files.memory.putBytes(u"/p/binary.quorl"_s, QByteArray("PNG\x89\xff\x00", 6));
    files.memory.putFile(u"/p/big.quorl"_s, QString(2000, u'x'));
    // Set before the documents are built from this context; the file of 2000 characters is then
    // twice over the limit.
    context.maxFileBytes = 1000;
    struct Case {
        QString path;
        QString kind;
    };
    for (const Case& c : {Case{u"/p/binary.quorl"_s, u"fs.encoding"_s},
                          Case{u"/p/big.quorl"_s, u"fs.too_large"_s}}) {
        SCOPED_TRACE(c.kind.toStdString());
        EditorDocument document(context);
        const Result<void> loaded = finishTask(*clock, document.loadFile(c.path));
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().kind, c.kind);
        EXPECT_FALSE(document.path());
        EXPECT_EQ(document.text(), QString());
    }
    // A missing file is no error, unlike the two above: the load succeeds, but the document takes
    // no path.
    EditorDocument missing(context);
    EXPECT_TRUE(finishTask(*clock, missing.loadFile(u"/p/none.quorl"_s)));
    EXPECT_FALSE(missing.path());
}

TEST_F(DocumentFilesTest, LoadingAnotherFileWritesTheUnsavedEditsFirst)
{
    files.memory.putFile(u"/p/other.quorl"_s, u"Other"_s);
    auto document = open(path);
    document->insertAtCursor(u"kept "_s);
    // The load first writes the unsaved text to the old path and then replaces it. The undo steps
    // go with the old text, so undo cannot bring one file's content into another.
    EXPECT_TRUE(finishTask(*clock, document->loadFile(u"/p/other.quorl"_s)));
    EXPECT_EQ(files.memory.fileText(path), u"kept Column\n  Text \"a\"\n"_s);
    EXPECT_EQ(document->text(), u"Other"_s);
    EXPECT_EQ(document->history().undoCount(), 0);

    // Without a path there is nowhere to write: the save reports failure and the edit starts no
    // autosave timer.
    EditorDocument untitled(context);
    untitled.insertAtCursor(u"x"_s);
    EXPECT_FALSE(finishTask(*clock, untitled.saveFile()));
    EXPECT_FALSE(untitled.isAutosavePending());
}

TEST_F(DocumentFilesTest, OwnWritesAreQuietAndAnotherWriteBesideThemIsStillHeard)
{
    auto document = open(path);
    int externalChanges = 0;
    document->onExternalChange = [&] { ++externalChanges; };

    // The echo of the document's own write says nothing.
    document->insertAtCursor(u"a"_s);
    EXPECT_TRUE(finishTask(*clock, document->saveFile()));
    clock->advanceMillis(100);
    watcher.emitChange(root, FolderChangeKind::Modified, path);
    // Longer than the 1000 ms after which the foreign write below is reported, so the silence here
    // is not just a check that has yet to run.
    clock->advanceMillis(1500);
    code_editor_test::runCodeEditorUntil(*clock, [] { return true; });
    EXPECT_EQ(externalChanges, 0);

    // Another program writing right after it is heard once the half second of the own write is
    // over, and a quiet period later; it is not lost to the next autosave.
    document->insertAtCursor(u"b"_s);
    EXPECT_TRUE(finishTask(*clock, document->saveFile()));
    clock->advanceMillis(100);
    editDisk(path, u"outside"_s);
    // Counted from the save, this is 100 + 899 = 999 ms. The own write covers the first 500 ms and
    // the quiet period the next 500, so the check comes due at 1000.
    clock->advanceMillis(899);
    EXPECT_EQ(externalChanges, 0);
    clock->advanceMillis(1);
    code_editor_test::runCodeEditorUntil(*clock, [&] { return externalChanges > 0; });
    EXPECT_EQ(externalChanges, 1);
    EXPECT_EQ(document->text(), u"abColumn\n  Text \"a\"\n"_s)
        << "the document never reloads itself";
}

TEST_F(DocumentFilesTest, AChangeElsewhereInTheFolderTreeIsReadAndComparedQuietly)
{
    auto document = open(path);
    int externalChanges = 0;
    document->onExternalChange = [&] { ++externalChanges; };
    // Forgets the read made by opening the document, so that the list shows just what the watch
    // event causes.
    files.reads.clear();
    editDisk(u"/p/pages/sub/other.quorl"_s, u"x"_s);
    clock->advanceMillis(500);
    code_editor_test::runCodeEditorUntil(*clock, [&] { return !files.reads.isEmpty(); });
    // An event in a subfolder makes the document read its own file, not the one named in the
    // event. The text it finds is unchanged, so the owner hears nothing.
    EXPECT_EQ(files.reads, QStringList{path});
    EXPECT_EQ(externalChanges, 0);

    files.reads.clear();
    editDisk(u"/p/elsewhere/other.quorl"_s, u"x"_s);
    // Past the 500 ms after which the event above led to a read, so an empty list means that the
    // event was passed over.
    clock->advanceMillis(600);
    EXPECT_TRUE(files.reads.isEmpty()) << "changes outside the document's folder are not heard";
}

TEST_F(DocumentFilesTest, AnExternalChangeWhileDirtyIsReportedAndLosesNothing)
{
    auto document = open(path);
    int externalChanges = 0;
    document->onExternalChange = [&] { ++externalChanges; };
    document->insertAtCursor(u"mine "_s);
    editDisk(path, u"theirs"_s);
    clock->advanceMillis(500);
    code_editor_test::runCodeEditorUntil(*clock, [&] { return externalChanges > 0; });
    EXPECT_EQ(externalChanges, 1);
    // With unsaved edits, reconciling does not reload: it calls onExternalChange a second time and
    // leaves text and dirty mark as they are.
    finishTask(*clock, document->reconcileWithDisk());
    EXPECT_EQ(externalChanges, 2);
    EXPECT_EQ(document->text(), u"mine Column\n  Text \"a\"\n"_s);
    EXPECT_TRUE(document->isDirty());

    // The autosave that the edit had started writes nothing over the other program's text
    // until the owner decides; a flush (Ctrl+S, the exit) still writes the edits.
    clock->advanceMillis(3000);
    EXPECT_EQ(files.memory.fileText(path), u"theirs"_s);
    EXPECT_TRUE(document->isAutosaveHeld());
    document->releaseAutosaveHold();
    // A new edit after the release starts a fresh autosave second, and that write replaces the
    // other program's text with the document's own.
    document->insertAtCursor(u"!"_s);
    clock->advanceMillis(1000);
    code_editor_test::runCodeEditorUntil(*clock, [&] { return !document->isDirty(); });
    EXPECT_EQ(files.memory.fileText(path), document->text());
}

TEST_F(DocumentFilesTest, AFileThatGoesIsSaidOnceAndNotCreatedAgainByATimer)
{
    struct Case {
        const char* name;
        bool dirty;
        std::function<void(InMemoryEditorFileSystem&)> change;
        QString expectedKind;
    };
    // For the folder case the check below asks just for a kind other than fs.not_found. The kind
    // also decides whether the flush at the end of the round is tried, since a file cannot be
    // written where a folder stands.
    const Case cases[] = {
        {"deleted under a clean buffer", false,
         [&](InMemoryEditorFileSystem& disk) { disk.remove(path); }, u"fs.not_found"_s},
        {"deleted under unsaved edits", true,
         [&](InMemoryEditorFileSystem& disk) { disk.remove(path); }, u"fs.not_found"_s},
        {"replaced by a folder", true,
         [&](InMemoryEditorFileSystem& disk) {
             disk.remove(path);
             disk.putFolder(path);
         },
         u"fs.read"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.memory.putFile(path, u"Column\n"_s);
        auto document = open(path);
        std::vector<Error> lost;
        document->onFileLost = [&](const Error& error) { lost.push_back(error); };
        if (c.dirty)
            document->insertAtCursor(u"mine "_s);
        c.change(files.memory);
        watcher.emitChange(root, FolderChangeKind::Removed, path);
        clock->advanceMillis(500);
        code_editor_test::runCodeEditorUntil(*clock, [&] { return !lost.empty(); });
        ASSERT_EQ(lost.size(), 1u);
        if (c.expectedKind == u"fs.not_found")
            EXPECT_EQ(lost.front().kind, c.expectedKind);
        else
            EXPECT_NE(lost.front().kind, u"fs.not_found"_s);
        EXPECT_TRUE(document->isDirty()) << "the text no longer matches a file";
        EXPECT_TRUE(document->isFileLost());

        // Nothing writes the file back on its own, and a second event says nothing more.
        document->insertAtCursor(u"x"_s);
        // Names another file of the same folder, which is enough to make the document look at its
        // own file again. The loss is known by then, so onFileLost is not called a second time.
        watcher.emitChange(root, FolderChangeKind::Modified, u"/p/pages/other.quorl"_s);
        clock->advanceMillis(3000);
        EXPECT_FALSE(files.memory.fileText(path).has_value());
        EXPECT_EQ(lost.size(), 1u);

        // The exit's flush loses nothing where a file can be written.
        if (c.expectedKind == u"fs.not_found") {
            // Unlike the autosave timer, an explicit flush creates the file again, and the
            // document then no longer counts it as lost.
            EXPECT_TRUE(finishTask(*clock, document->flushAutosave()));
            EXPECT_EQ(files.memory.fileText(path), document->text());
            EXPECT_FALSE(document->isFileLost());
        }
        // Ends the round's document and takes away whatever now stands at the path, file or
        // folder, so that the next round starts with its own file.
        document->dispose();
        files.memory.remove(path);
    }
}

TEST_F(DocumentFilesTest, ReconcilingACleanDocumentReloadsItAsOneUndoableStep)
{
    auto document = open(path);
    files.memory.putFile(path, u"Row\n"_s);
    // The reload goes through the undo history instead of clearing it as loadFile does. Undo
    // therefore brings back the former text, which now differs from the disk and makes the
    // document dirty.
    finishTask(*clock, document->reconcileWithDisk());
    EXPECT_EQ(document->text(), u"Row\n"_s);
    EXPECT_FALSE(document->isDirty());
    document->undo();
    EXPECT_EQ(document->text(), u"Column\n  Text \"a\"\n"_s);
    EXPECT_TRUE(document->isDirty());
}

TEST_F(DocumentFilesTest, OnlyMarkupIsAnalysedAfterAQuietPeriod)
{
    files.memory.putFile(u"/p/data.json"_s, u"{}"_s);
    auto markup = open(path);
    auto json = open(u"/p/data.json"_s);
    markup->insertAtCursor(u"x"_s);
    json->insertAtCursor(u" "_s);
    // Analysis waits for 200 ms without an edit, much less than the autosave's second. Both
    // documents are edited at the same moment, so the JSON one has had the same chance to be
    // analysed.
    clock->advanceMillis(199);
    EXPECT_FALSE(markup->analysisResult());
    clock->advanceMillis(1);
    code_editor_test::runCodeEditorUntil(*clock,
                                         [&] { return markup->analysisResult() != nullptr; });
    EXPECT_TRUE(markup->analysisResult());
    EXPECT_TRUE(markup->importScope());
    EXPECT_FALSE(json->analysisResult());

    // A markup file renamed to another kind loses its result at the next analysis.
    markup->updatePathAfterRename(u"/p/pages/home.txt"_s);
    markup->insertAtCursor(u"y"_s);
    // No further run of the loop is needed, as nothing is analysed for the new kind: the old
    // result and its import scope are gone once the timer has fired.
    clock->advanceMillis(200);
    EXPECT_FALSE(markup->analysisResult());
    EXPECT_FALSE(markup->importScope());
}

// Freeing a long page's previous tree takes a while: the findings are published first.
TEST_F(DocumentFilesTest, AReplacedAnalysisIsReleasedAfterTheNewOneIsPublished)
{
    auto document = open(path);
    document->insertAtCursor(u"x"_s);
    clock->advanceMillis(200);
    code_editor_test::runCodeEditorUntil(*clock,
                                         [&] { return document->analysisResult() != nullptr; });
    // Weak pointers, because a shared one held by the test would keep the old result alive and the
    // last check could not succeed.
    std::weak_ptr<const AnalysisResult> replaced = document->analysisResult();
    std::weak_ptr<const AnalysisResult> published;
    bool replacedAliveWhenPublished = false;
    const Subscription listening = document->addListener([&] {
        const std::shared_ptr<const AnalysisResult>& current = document->analysisResult();
        // The listener also hears the edit itself, while the old result is still in place. The
        // conditions pass over such calls and catch the first one with a different result, where
        // the old one must still be alive.
        if (current && current != replaced.lock() && published.expired()) {
            published = current;
            replacedAliveWhenPublished = !replaced.expired();
        }
    });
    document->insertAtCursor(u"y"_s);
    clock->advanceMillis(200);
    code_editor_test::runCodeEditorUntil(*clock, [&] { return !published.expired(); });
    EXPECT_TRUE(replacedAliveWhenPublished);
    EXPECT_TRUE(replaced.expired()) << "released once the new findings were out";
}

TEST_F(DocumentFilesTest, ImportsResolveInsideTheProjectOnly)
{
    files.memory.putFile(u"/p/pages/header.quorl"_s, u"Text \"h\"\n"_s);
    files.memory.putFile(u"/secret.quorl"_s, u"Text \"s\"\n"_s);
    // Seen from /p/pages, "../../secret" leads to /secret, above the root /p, and the third import
    // names that place directly. Only the header beside the page lies inside the project.
    files.memory.putFile(path,
                         u"import \"header\"\nimport \"../../secret\"\nimport \"/secret\"\n"_s);
    auto document = open(path);
    // Opening the page has filled the list already; from here on it holds the reads made for the
    // analysis.
    files.reads.clear();
    document->insertAtCursor(u"\n"_s);
    clock->advanceMillis(200);
    code_editor_test::runCodeEditorUntil(*clock,
                                         [&] { return document->analysisResult() != nullptr; });
    EXPECT_TRUE(files.reads.contains(u"/p/pages/header.quorl"_s));
    EXPECT_FALSE(files.reads.contains(u"/secret.quorl"_s));
    EXPECT_FALSE(files.reads.contains(u"/secret"_s));
}

TEST_F(DocumentFilesTest, ARenamedDocumentKeepsItsEditsForTheNewPath)
{
    auto document = open(path);
    document->insertAtCursor(u"a"_s);
    EXPECT_TRUE(document->isAutosavePending());
    // The file moves on the disk first and the document is told afterwards. Telling it cancels the
    // pending autosave but keeps the dirty mark, so the edit waits for the flush, which writes to
    // the new path and does not bring the old one back.
    files.memory.putFile(u"/p/pages/renamed.quorl"_s, *files.memory.fileText(path));
    files.memory.remove(path);
    document->updatePathAfterRename(u"/p/pages/renamed.quorl"_s);
    EXPECT_FALSE(document->isAutosavePending());
    EXPECT_TRUE(document->isDirty());
    EXPECT_TRUE(finishTask(*clock, document->flushAutosave()));
    EXPECT_EQ(files.memory.fileText(u"/p/pages/renamed.quorl"_s), document->text());
    EXPECT_FALSE(files.memory.fileText(path));
}

TEST_F(DocumentFilesTest, TheEnginesExitWritesPendingEdits)
{
    auto first = open(path);
    files.memory.putFile(u"/p/b.quorl"_s, u"b"_s);
    auto second = open(u"/p/b.quorl"_s);
    // A second document on the same file with an edit of its own. It is disposed before the exit,
    // so its "3" must not reach the file, which ends up with the other document's "2b".
    auto disposed = open(u"/p/b.quorl"_s);
    first->insertAtCursor(u"1"_s);
    second->insertAtCursor(u"2"_s);
    disposed->insertAtCursor(u"3"_s);
    disposed->dispose();
    // The shutdown takes a point in time, not a length: the clock's present reading in
    // microseconds plus two million, which is two seconds from now.
    const ShutdownReport report =
        finishTask(*clock, EngineShutdown::current().run(clock->monotonicMicros() + 2'000'000));
    EXPECT_TRUE(report.failures().empty());
    EXPECT_EQ(files.memory.fileText(path), first->text());
    EXPECT_EQ(files.memory.fileText(u"/p/b.quorl"_s), u"2b"_s);
}

TEST_F(DocumentFilesTest, AnExitWriteThatFailsIsReported)
{
    auto document = open(path);
    document->insertAtCursor(u"1"_s);
    // Set after the document has loaded, so that the exit's write is the step that fails. The
    // report carries one failure with the number of documents, and the edit stays dirty in memory.
    files.memory.failWritesUnder(u"/p"_s);
    const ShutdownReport report =
        finishTask(*clock, EngineShutdown::current().run(clock->monotonicMicros() + 2'000'000));
    ASSERT_EQ(report.failures().size(), 1u);
    EXPECT_EQ(report.failures().front().error, u"1 of the open documents could not be written"_s);
    EXPECT_TRUE(document->isDirty());
}

} // namespace
} // namespace quorl
