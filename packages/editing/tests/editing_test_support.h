#pragma once

// Fakes of what the window provides to editing (the frame scheduler, the preview panel), and a
// fixture with an engine on fake time.

#include "async/task.h"
#include "common/app_logger.h"
#include "editing/edit_preview_panel.h"
#include "editing/frame_scheduler.h"
#include "editing/synthetic_input_target.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace quorl::testing {

// A frame scheduler driven by the test: runFrame() runs a frame's build phase (during which
// isInFrame() is true and `duringFrame` runs) and then the post-frame callbacks.
class FakeFrameScheduler : public FrameScheduler {
public:
    bool isInFrame() const override { return m_inFrame; }
    void addPostFrameCallback(std::function<void()> callback) override;
    void scheduleFrame() override { ++frameRequests; }
    void scheduleForcedFrame() override { ++forcedFrameRequests; }
    bool producesFrames() const override { return producing; }
    Task<> endOfFrame() override;

    void runFrame(const std::function<void()>& duringFrame = {});
    std::size_t pendingPostFrameCallbacks() const { return m_postFrame.size(); }

    int frameRequests = 0;
    int forcedFrameRequests = 0;
    bool producing = true;

private:
    bool m_inFrame = false;
    std::vector<std::function<void()>> m_postFrame;
    std::vector<std::coroutine_handle<>> m_endOfFrameWaiters;
};

// A preview panel over files in memory. Writes can be made slow (they wait on the engine clock)
// or failing; every call the controller makes is recorded in order.
class FakePreviewPanel : public EditPreviewPanel {
public:
    Task<std::optional<QString>> baseContent(QString path) override;
    Task<Result<void>> writeFile(QString path, QString text) override;
    void refreshAfterWrite(const std::optional<QString>& artboardId, const QString& path,
                           bool fromHistory, const QString& text) override;
    void previewTransient(const std::optional<QString>& artboardId, const QString& path,
                          const QString& text) override;
    void clearTransient(const std::optional<QString>& artboardId) override;

    QHash<QString, QString> files;
    QStringList calls;
    int writeDelayMillis = 0;
    bool failWrites = false;
    std::optional<QString> transient;
};

// A text field holding a value; records the actions it performs.
class FakeTextField : public FocusedTextField {
public:
    TextEditingValue editingValue() const override { return value; }
    void updateEditingValue(const TextEditingValue& next) override { value = next; }
    void performAction(TextInputAction action) override { actions.push_back(action); }

    TextEditingValue value;
    std::vector<TextInputAction> actions;
};

// A window's input entry points that record what they receive.
class FakeInputTarget : public SyntheticInputTarget {
public:
    Result<void> dispatchKey(const SyntheticKeyEvent& event) override;
    void dispatchPointer(const SyntheticPointerEvent& event) override { pointers.push_back(event); }
    FocusedTextField* focusedTextField() override { return field; }
    FrameScheduler& frameScheduler() override { return frames; }

    std::vector<SyntheticKeyEvent> keys;
    std::vector<SyntheticPointerEvent> pointers;
    FakeFrameScheduler frames;
    FocusedTextField* field = nullptr;
    // When set, every key record fails with it.
    std::optional<QString> keyFailure;
};

// An engine on fake time with a logger whose lines the test can read.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("test")}};
    EngineContext::Scope scope{engine};
    QStringList logLines;
};

// Runs a task to its end on fake time and gives its result.
template <class T> T finish(Task<T> task, FakeClock& clock)
{
    std::optional<T> result;
    auto done = task.then([&](T value) { result = std::move(value); });
    for (int i = 0; i < 1000 && !result; ++i)
        clock.advanceMillis(1);
    EXPECT_TRUE(result.has_value()) << "the task did not finish";
    return result ? std::move(*result) : T();
}

inline void finish(Task<> task, FakeClock& clock)
{
    bool done = false;
    auto after = task.then([&] { done = true; });
    for (int i = 0; i < 1000 && !done; ++i)
        clock.advanceMillis(1);
    EXPECT_TRUE(done) << "the task did not finish";
}

} // namespace quorl::testing
