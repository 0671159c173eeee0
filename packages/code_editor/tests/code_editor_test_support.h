#pragma once

// Shared by the code editor tests: an engine on fake time, running tasks to their end, and
// documents made over an in-memory file system.

#include "async/task.h"
#include "code_editor/editor_document.h"
#include "common/app_logger.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorl::code_editor_test {

// An engine on a FakeClock whose logger writes into `logLines`.
class CodeEditorEngineTest : public ::testing::Test {
protected:
    CodeEditorEngineTest();

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QStringList logLines;
};

namespace detail {
template <class T> Task<> storeCodeEditorResult(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}
inline Task<> markCodeEditorTaskDone(Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}
} // namespace detail

// Runs what is due now (microtasks, due timers) and the thread's Qt event loop (results of the
// file worker) until `done`; gives up after ten seconds of real time.
void runCodeEditorUntil(FakeClock& clock, const std::function<bool()>& done);

// Runs a task on the current fake time and returns its result.
template <class T> T finishTask(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = detail::storeCodeEditorResult(std::move(task), &result);
    runCodeEditorUntil(clock, [&result] { return result.has_value(); });
    EXPECT_TRUE(result.has_value()) << "the task waits for more than the current time";
    return result ? std::move(*result) : T{};
}

inline void finishTask(FakeClock& clock, Task<> task)
{
    bool done = false;
    auto runner = detail::markCodeEditorTaskDone(std::move(task), &done);
    runCodeEditorUntil(clock, [&done] { return done; });
    EXPECT_TRUE(done) << "the task waits for more than the current time";
}

} // namespace quorl::code_editor_test

namespace quorl::code_editor_test {

// An in-memory file system whose writes can take time on the engine clock, and which records
// what was read.
class RecordingFileSystem final : public EditorFileSystem {
public:
    [[nodiscard]] Task<Result<QString>> resolveInside(QString root, QString path) override
    {
        return memory.resolveInside(std::move(root), std::move(path));
    }
    [[nodiscard]] Task<Result<void>> createDirectory(QString root, QString path) override
    {
        return memory.createDirectory(std::move(root), std::move(path));
    }
    [[nodiscard]] Task<bool> exists(QString path) override
    {
        return memory.exists(std::move(path));
    }
    [[nodiscard]] Task<Result<std::vector<FileEntry>>>
    listDirectory(QString path, FileEntryFilter filter) override
    {
        return memory.listDirectory(std::move(path), std::move(filter));
    }
    [[nodiscard]] Task<Result<QString>> readFile(QString path) override;
    [[nodiscard]] Task<Result<QString>> readFileUpTo(QString path, qint64 maxBytes) override;
    [[nodiscard]] Task<Result<void>> writeFile(QString root, QString path, QString text) override;

    InMemoryEditorFileSystem memory;
    QStringList reads;
    // How long each read and each write takes (a disk's reads finish after the call returns).
    Duration readTime{};
    Duration writeTime{};
    int writesStarted = 0;
};

} // namespace quorl::code_editor_test
