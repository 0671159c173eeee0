/*
 * Runs the asynchronous file calls and runOnWorker against a real temporary folder. The test
 * thread plays the engine thread: it starts tasks, and waitFor spins a nested Qt event loop so
 * that what the worker finished can resume the coroutine here. The tests check which thread each
 * part runs on, that failures arrive as Result values with a kind, that file work keeps the order
 * it was asked for, and that the engine thread stays free while the worker is blocked.
 */
#include "async/file_tasks.h"

#include "async/worker.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"
#include "fs/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <optional>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

class FileTasksTest : public ::testing::Test {
protected:
    // Runs this thread's event loop until the task ends, as the engine's loop would; gives up
    // (failing the test) after ten seconds of real time.
    template <class T> T waitFor(Task<T> task)
    {
        std::optional<T> result;
        QEventLoop loop;
        auto runner = storeResult(std::move(task), &result, &loop);
        // A task that never suspended has already called quit on a loop that was not running,
        // which has no effect. Entering exec then would sit until the ten-second timer, so the
        // loop runs only while the result is missing.
        if (!result) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(result.has_value()) << "the task did not end";
        // After a timeout the caller still gets a value-initialised T, so T must be default
        // constructible, and the test goes on past the non-fatal EXPECT.
        return result ? std::move(*result) : T{};
    }

    void waitFor(Task<> task)
    {
        bool done = false;
        QEventLoop loop;
        auto runner = markDone(std::move(task), &done, &loop);
        if (!done) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(done) << "the task did not end";
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    // Members are destroyed in reverse order, so the scope ends before the engine it was made
    // from.
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;

private:
    template <class T>
    static Task<> storeResult(Task<T> task, std::optional<T>* out, QEventLoop* loop)
    {
        *out = co_await task;
        loop->quit();
    }
    static Task<> markDone(Task<> task, bool* done, QEventLoop* loop)
    {
        co_await task;
        *done = true;
        loop->quit();
    }
};

TEST_F(FileTasksTest, WritesAndReadsRunOnTheWorkerAndResumeOnTheEngineThread)
{
    // Nothing has made the folder a, so the write has to create it.
    ASSERT_TRUE(waitFor(writeTextFileAtomicallyAsync(path(u"a/b.txt"_s), u"Привет"_s)));
    EXPECT_EQ(waitFor(readTextFileAsync(path(u"a/b.txt"_s))), u"Привет"_s);
    // The length is given because the zero byte would otherwise end the array; 0xff is not valid
    // UTF-8, so only the byte calls can carry this content.
    ASSERT_TRUE(waitFor(writeFileAtomicallyAsync(path(u"c.bin"_s), QByteArray("\x00\xff", 2))));
    EXPECT_EQ(waitFor(readFileBytesAsync(path(u"c.bin"_s))), QByteArray("\x00\xff", 2));

    QThread* const engineThread = QThread::currentThread();
    QThread* workThread = nullptr;
    QThread* resumedOn = nullptr;
    // A coroutine lambda reads its captures from the closure object, so the closure is a named
    // local that outlives the task.
    const auto where = [&]() -> Task<int> {
        auto work = runOnWorker(fileWorker(), [&workThread] {
            workThread = QThread::currentThread();
            return 1;
        });
        const int one = co_await std::move(work);
        resumedOn = QThread::currentThread();
        co_return one;
    };
    EXPECT_EQ(waitFor(where()), 1);
    EXPECT_NE(workThread, nullptr);
    EXPECT_NE(workThread, engineThread);
    EXPECT_EQ(resumedOn, engineThread);
}

TEST_F(FileTasksTest, FailuresComeBackAsValues)
{
    // 0xe9 opens a three-byte UTF-8 sequence and the file ends right after it, so decoding fails
    // although reading the bytes works.
    ASSERT_TRUE(writeFileAtomically(path(u"latin1.txt"_s), QByteArray("caf\xe9")));
    ASSERT_TRUE(writeFileAtomically(path(u"plain"_s), QByteArray("x")));

    const Result<QString> missing = waitFor(readTextFileAsync(path(u"missing.txt"_s)));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, u"fs.read"_s);
    const Result<QString> notUtf8 = waitFor(readTextFileAsync(path(u"latin1.txt"_s)));
    ASSERT_FALSE(notUtf8);
    EXPECT_EQ(notUtf8.error().kind, u"fs.encoding"_s);
    // A regular file stands where the parent folder would be, so the folder cannot be made.
    const Result<void> underAFile =
        waitFor(writeTextFileAtomicallyAsync(path(u"plain/x"_s), u"y"_s));
    ASSERT_FALSE(underAFile);
    EXPECT_EQ(underAFile.error().kind, u"fs.write"_s);
}

TEST_F(FileTasksTest, AWriteAskedForLaterLandsLastEvenWhenNobodyAwaitsTheFirst)
{
    // All twenty writes go to one path and are started before anything is awaited. The read is
    // asked for after them, so it must see 19, the last value, and not one from the middle.
    std::vector<Task<Result<void>>> writes;
    for (int i = 0; i < 20; ++i)
        writes.push_back(writeTextFileAtomicallyAsync(path(u"state.json"_s), QString::number(i)));
    auto reading = readTextFileAsync(path(u"state.json"_s));
    EXPECT_EQ(waitFor(std::move(reading)), u"19"_s) << "a read waits for the writes before it";
    for (Task<Result<void>>& write : writes)
        EXPECT_TRUE(waitFor(std::move(write)));
}

TEST_F(FileTasksTest, TheEngineLoopRunsWhileTheWorkerIsBusy)
{
    ASSERT_TRUE(writeFileAtomically(path(u"f.txt"_s), QByteArray("text")));
    // The worker waits on a semaphore, like a read from a disk that does not answer.
    QSemaphore disk;
    // The work refers to the local semaphore, so it has to be released and waited for before the
    // test returns.
    auto stuck = runOnWorker(fileWorker(), [&disk] { disk.acquire(); });
    std::optional<Result<QString>> read;
    const auto readInto = [&]() -> Task<> {
        auto reading = readTextFileAsync(path(u"f.txt"_s));
        read = co_await std::move(reading);
    };
    auto reader = readInto();

    bool microtaskRan = false;
    scheduleMicrotask([&microtaskRan] { microtaskRan = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(microtaskRan);
    EXPECT_FALSE(read.has_value()) << "the read waits its turn behind the stuck work";

    disk.release();
    waitFor(std::move(stuck));
    waitFor(std::move(reader));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, u"text"_s);
}

} // namespace
} // namespace quorl
