// The local editor file system's operations on real folders: links out of the project, link
// cycles, unreadable folders, names with control characters, and writes that a reader never sees
// half done, also when two engines write one file and when a writer is killed mid-write.

#include "editor_core/local_editor_file_system.h"

#include "editor_core_test_support.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// Gives each test a project folder of its own, which QTemporaryDir removes at the end, and the
// file system under test. Paths are written relative to that folder and turned into absolute ones
// by at().
class LocalFileOperationsTest : public EngineTest {
protected:
    // Writes a file directly through Qt, so the setup does not depend on the code under test, and
    // creates missing parent folders. A failed ASSERT here leaves only this helper; the calling
    // test goes on.
    void put(const QString& path, const QByteArray& bytes = "x")
    {
        const QString file = m_root.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QString at(const QString& path) const { return m_root.filePath(path); }
    // Keeps the order it was given, so a comparison also checks the order of a listing.
    QStringList relative(const std::vector<QString>& paths) const
    {
        QStringList list;
        for (const QString& path : paths)
            list << QDir(m_root.path()).relativeFilePath(path);
        return list;
    }

    QTemporaryDir m_root;
    LocalEditorFileSystem m_files;
};

TEST_F(LocalFileOperationsTest, ListsFilesDepthFirstWithoutHiddenNamesLinksOrUnreadableFolders)
{
    put(u"b.quorl"_qs);
    put(u"a.json"_qs);
    put(u"A/one.txt"_qs);
    put(u"A/.git/HEAD"_qs);
    put(u"z/deep/.quorl/state.json"_qs);
    put(u"z/deep/two.txt"_qs);
    put(u"locked/secret.txt"_qs);
    // The link leads back to the project root, so a walk that followed links would enter the same
    // folders again and again.
    ASSERT_TRUE(QFile::link(m_root.path(), at(u"z/cycle"_qs)));
    // The target does not exist: this is a link to nothing, which must be left out and must not
    // fail the listing.
    ASSERT_TRUE(QFile::link(at(u"gone"_qs), at(u"broken"_qs)));
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), at(u"out"_qs)));
    // Mode 0 takes away the right to read the folder, for an ordinary user. The listing is
    // expected to pass over it and still return the rest.
    ASSERT_EQ(::chmod(QFile::encodeName(at(u"locked"_qs)).constData(), 0), 0);

    // The mode is put back straight after the listing and before the results are checked, so that
    // the temporary folder can be removed.
    const std::vector<QString> files = finish(*clock, m_files.listFilesRecursive(m_root.path()));
    ::chmod(QFile::encodeName(at(u"locked"_qs)).constData(), 0755);
    // Folders are sorted in among the files by name and entered where they stand: A before a.json,
    // z after b.quorl. For a superuser the locked folder falls between b.quorl and z, which is
    // index 3.
    QStringList expected = {u"A/one.txt"_qs, u"a.json"_qs, u"b.quorl"_qs, u"z/deep/two.txt"_qs};
    // A superuser reads the locked folder anyway.
    if (::geteuid() == 0)
        expected.insert(3, u"locked/secret.txt"_qs);
    EXPECT_EQ(relative(files), expected);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(finish(*clock, m_files.listFilesRecursive(at(u"missing"_qs))).empty());
}

TEST_F(LocalFileOperationsTest, CopiesAFolderWithHiddenNamesAndWithoutItsLinks)
{
    // A copy takes hidden names along, whereas the recursive listing above leaves them out.
    put(u"src/.quorl/state.json"_qs, "{}");
    put(u"src/sub/page.quorl"_qs, "Text 'x'");
    ASSERT_TRUE(QFile::link(at(u"nowhere"_qs), at(u"src/broken"_qs)));
    // Points from inside the copied folder back to its top; a copy that followed it would have no
    // end.
    ASSERT_TRUE(QFile::link(at(u"src"_qs), at(u"src/sub/loop"_qs)));
    // A mode that a newly created file would not normally get, so equal permissions below mean
    // they were copied.
    ASSERT_EQ(::chmod(QFile::encodeName(at(u"src/sub/page.quorl"_qs)).constData(), 0640), 0);

    ASSERT_TRUE(finish(*clock, m_files.copy(m_root.path(), u"src"_qs, u"copy"_qs)));
    EXPECT_EQ(readFileBytes(at(u"copy/.quorl/state.json"_qs)).value_or(""), "{}");
    EXPECT_EQ(readFileBytes(at(u"copy/sub/page.quorl"_qs)).value_or(""), "Text 'x'");
    EXPECT_EQ(QFile::permissions(at(u"copy/sub/page.quorl"_qs)),
              QFile::permissions(at(u"src/sub/page.quorl"_qs)));
    // Asks about the link itself, because exists() follows a link and would also be false for a
    // copied broken one.
    EXPECT_FALSE(QFileInfo(at(u"copy/broken"_qs)).isSymLink());
    EXPECT_FALSE(QFileInfo(at(u"copy/sub/loop"_qs)).exists());

    // The target lies inside the source, so the copy would run into its own output. It must be
    // refused.
    const Result<void> intoItself =
        finish(*clock, m_files.copy(m_root.path(), u"src"_qs, u"src/sub/again"_qs));
    ASSERT_FALSE(intoItself);
}

TEST_F(LocalFileOperationsTest, EveryChangeStaysInsideTheProjectAndNeverGoesThroughALink)
{
    QTemporaryDir outside;
    const QString secret = outside.filePath(u"secret.txt"_qs);
    // The file outside the project is the witness: its text is compared after all the refused
    // operations and once more after its link is deleted.
    ASSERT_TRUE(writeTextFileAtomically(secret, u"keep"_qs));
    ASSERT_TRUE(QFile::link(outside.path(), at(u"out"_qs)));
    ASSERT_TRUE(QFile::link(secret, at(u"secret-link"_qs)));

    struct Case {
        const char* name;
        // The operation is stored and not yet started. Each task is created when its row is
        // reached, so the rows run one after another.
        std::function<Task<Result<void>>()> run;
        const char* kind;
    };
    // The kind tells the reasons apart: fs.outside for a target that leaves the project, by ".."
    // or through a linked folder, and fs.name for a name with a control character. The copy and
    // move rows start from a link inside the project, and it is their target that leaves it.
    // Deleting "." is refused as fs.outside too, so the project folder cannot remove itself.
    const std::vector<Case> cases = {
        {"write through a linked folder",
         [&] { return m_files.writeFile(m_root.path(), u"out/secret.txt"_qs, u"x"_qs); },
         "fs.outside"},
        {"create through a linked folder",
         [&] { return m_files.createFile(m_root.path(), u"out/new.txt"_qs); }, "fs.outside"},
        {"delete through a linked folder",
         [&] { return m_files.deleteEntry(m_root.path(), u"out/secret.txt"_qs); }, "fs.outside"},
        {"copy out", [&] { return m_files.copy(m_root.path(), u"secret-link"_qs, u"../x"_qs); },
         "fs.outside"},
        {"move out",
         [&] { return m_files.move(m_root.path(), u"secret-link"_qs, u"out/moved"_qs); },
         "fs.outside"},
        {"a control character",
         [&] { return m_files.writeFile(m_root.path(), u"bad\u0007name.txt"_qs, u"x"_qs); },
         "fs.name"},
        {"delete the project itself", [&] { return m_files.deleteEntry(m_root.path(), u"."_qs); },
         "fs.outside"},
    };
    for (const Case& c : cases) {
        const Result<void> result = finish(*clock, c.run());
        // Must be an ASSERT, since the next line reads an error that only a failed result has.
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().kind, QString::fromLatin1(c.kind)) << c.name;
    }
    EXPECT_EQ(readFileBytes(secret).value_or(""), "keep");

    // Deleting the link inside the project removes the link, not what it points at.
    ASSERT_TRUE(finish(*clock, m_files.deleteEntry(m_root.path(), u"secret-link"_qs)));
    EXPECT_FALSE(QFileInfo(at(u"secret-link"_qs)).isSymLink());
    EXPECT_EQ(readFileBytes(secret).value_or(""), "keep");
}

TEST_F(LocalFileOperationsTest, CreatesMovesAndDeletesInsideTheProject)
{
    put(u"keep.txt"_qs, "kept");
    // Creating a file that already exists succeeds and must not empty it, which the old text read
    // back afterwards confirms.
    ASSERT_TRUE(finish(*clock, m_files.createFile(m_root.path(), u"keep.txt"_qs)));
    EXPECT_EQ(readFileBytes(at(u"keep.txt"_qs)).value_or(""), "kept");
    // Neither a nor a/b exists yet; creating the file creates both.
    ASSERT_TRUE(finish(*clock, m_files.createFile(m_root.path(), u"a/b/new.txt"_qs)));
    EXPECT_TRUE(QFileInfo(at(u"a/b/new.txt"_qs)).isFile());
    ASSERT_TRUE(finish(*clock, m_files.move(m_root.path(), u"a"_qs, u"c"_qs)));
    EXPECT_TRUE(QFileInfo(at(u"c/b/new.txt"_qs)).isFile());
    // The folder still holds b/new.txt, so a delete has to take the contents with it.
    ASSERT_TRUE(finish(*clock, m_files.deleteEntry(m_root.path(), u"c"_qs)));
    EXPECT_FALSE(QFileInfo::exists(at(u"c"_qs)));
    // Deleting something that is not there counts as success, as the wanted state is already
    // reached.
    ASSERT_TRUE(finish(*clock, m_files.deleteEntry(m_root.path(), u"never-there"_qs)));
    // The length is given because the first byte is zero: read as a C string, the literal would be
    // empty.
    ASSERT_TRUE(finish(
        *clock, m_files.writeBytes(m_root.path(), u"bytes.bin"_qs, QByteArray("\0\1\2", 3))));
    EXPECT_EQ(finish(*clock, m_files.readBytes(at(u"bytes.bin"_qs))).value_or(""),
              QByteArray("\0\1\2", 3));
}

// Two engines (threads of their own) write one file 1,000 times between them while a reader
// keeps reading it: every text read is one of the texts written, never a mix or a part.
TEST(LocalFileWrites, ReadersSeeTheOldOrTheNewTextNeverAPartAcrossEngines)
{
    QTemporaryDir root;
    const QString path = root.filePath(u"page.quorl"_qs);
    // Each text is unique by letter and length: writer 1 in round 3 gives 2003 times "b" and a
    // newline. A cut text lacks the newline and a mixed one holds both letters, so neither can be
    // in the set.
    const auto textOf = [](int writer, int round) -> QString {
        return QString(QChar(u'a' + writer)).repeated(2000 + round) + u'\n';
    };
    // Filled completely before the threads start and only read after that, so it needs no lock.
    QSet<QString> written;
    for (int writer = 0; writer < 2; ++writer)
        for (int round = 0; round < 500; ++round)
            written.insert(textOf(writer, round));
    // The file must exist before the reader starts, or its first reads would fail and be counted
    // as bad.
    ASSERT_TRUE(writeTextFileAtomically(path, textOf(0, 0)));

    std::atomic<bool> writing{true};
    std::atomic<int> bad{0};
    std::atomic<int> reads{0};
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (writing) {
            const Result<QString> text = readTextFile(path);
            ++reads;
            // A failed read counts as well: the path may not be missing even for a moment while
            // one text replaces another.
            if (!text || !written.contains(*text))
                ++bad;
        }
    }));
    reader->start();
    std::vector<std::unique_ptr<QThread>> writers;
    for (int writer = 0; writer < 2; ++writer) {
        // The writer's number is captured by value, because the loop variable changes while the
        // thread is already running.
        writers.emplace_back(QThread::create([&, writer] {
            EngineContext engine;
            EngineContext::Scope scope(engine);
            QEventLoop loop;
            LocalEditorFileSystem files;
            for (int round = 0; round < 500; ++round) {
                // Two layers: the outer optional says whether the write has ended, the inner
                // result whether it succeeded.
                std::optional<Result<void>> done;
                // An absolute path is accepted here as long as it lies in the root. This task
                // hides the atomic flag of the same name inside the loop.
                auto writing = files.writeFile(root.path(), path, textOf(writer, round));
                auto waiting = writing.then([&](Result<void> result) { done = result; });
                // Microtasks are drained and the result is tested before the wait. If the result
                // is already there, no further event may come, and waiting for one could block the
                // thread for good.
                for (;;) {
                    engine.microtasks().drain();
                    if (done)
                        break;
                    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                }
                if (!*done)
                    ++bad;
            }
        }));
        writers.back()->start();
    }
    // The writers are joined before the flag drops, so the reader keeps reading for as long as
    // there are writes.
    for (auto& writer : writers)
        writer->wait();
    writing = false;
    reader->wait();
    EXPECT_EQ(bad.load(), 0);
    // Without a single read, zero bad texts would prove nothing.
    EXPECT_GT(reads.load(), 0);
}

// A writer killed in the middle of its writes leaves the file whole: the text before or after.
TEST(LocalFileWrites, AProcessKilledMidWriteLeavesTheOldOrTheNewFile)
{
    QTemporaryDir root;
    const QString path = root.filePath(u"big.json"_qs);
    // The old text is 1 MiB of "o" and the new one 4 MiB of "n", so a part or a mix differs from
    // both in length or in letters.
    const QByteArray before(1 << 20, 'o');
    ASSERT_TRUE(writeFileAtomically(path, before));
    // The wait before the kill grows by 7 ms each time, 20, 27, 34, 41 and 48 ms, so that it
    // strikes at different points of a write.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child loops without end and so never returns into the test runner; the kill is what
        // stops it. SIGKILL cannot be caught, so the child gets no chance to tidy up.
        if (child == 0) {
            const QByteArray after(4 << 20, 'n');
            for (;;)
                (void)writeFileAtomically(path, after);
        }
        ::usleep(20'000 + attempt * 7'000);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the file is read, and leaves no
        // zombie process behind.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A file that cannot be read becomes "missing", which equals neither text and fails the
        // check.
        const QByteArray now = readFileBytes(path).value_or("missing");
        // The old text is not written again between attempts, so once a write has gone through,
        // later attempts start from the new one. Both stay valid answers.
        EXPECT_TRUE(now == before || now == QByteArray(4 << 20, 'n')) << "attempt " << attempt;
    }
}

} // namespace
} // namespace quorl
