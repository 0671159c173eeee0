#pragma once

// Shared by the workspace tests: an engine on fake time, tasks run to their end while the file
// worker's results come back, and small project folders on disk.

#include "async/task.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorl::workspace_test {

class EngineTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

// Runs due work and the thread's Qt events until `done`; gives up after ten seconds.
void runUntil(FakeClock& clock, const std::function<bool()>& done);

namespace detail {
template <class T> Task<> storeResult(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}
inline Task<> markDone(Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}
} // namespace detail

template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result;
    auto runner = detail::storeResult(std::move(task), &result);
    runUntil(clock, [&result] { return result.has_value(); });
    EXPECT_TRUE(result.has_value()) << "the task did not end";
    return result ? std::move(*result) : T{};
}

inline void finish(FakeClock& clock, Task<> task)
{
    bool done = false;
    auto runner = detail::markDone(std::move(task), &done);
    runUntil(clock, [&done] { return done; });
    EXPECT_TRUE(done) << "the task did not end";
}

// A project folder in a temporary directory.
class ProjectFolder {
public:
    ProjectFolder();
    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString path(const QString& relative) const;
    // Writes the text (folders made as needed).
    void write(const QString& relative, const QString& text) const;
    [[nodiscard]] QString read(const QString& relative) const;
    [[nodiscard]] bool exists(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace quorl::workspace_test
