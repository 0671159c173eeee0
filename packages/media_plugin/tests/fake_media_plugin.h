/*
 * Lets tests drive the media clients without a platform plug-in or real time. A client calls
 * through the fake's channel, the call is recorded, and the scripted answer comes back before the
 * transport returns; runOn then moves the fake clock until the client's task is done. Tests read
 * the recorded calls afterwards to check what was sent.
 */
#pragma once

// A scripted media plug-in on the "media_host/player" channel: answers each call from a table of
// methods (a missing method answers "not implemented", as a build without the plug-in does) and
// records what was called.

#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "media_plugin/media_channel.h"

#include <QHash>

#include <functional>
#include <vector>

namespace quorl {

struct FakeMediaPlugin {
    using Answer = std::function<MethodResponse(const Value& arguments)>;

    FakeMediaPlugin()
    {
        // The transport captures this, so the fake must stay where it was built and outlive the
        // clients that use its channel.
        channel.useTransport({.invoke = [this](const QString& method, const Value& arguments,
                                               MediaHostChannel::ResponseCallback done) {
            // Recorded before the answer is looked up, so calls without an answer are counted too.
            calls.push_back({method, arguments});
            const auto answer = answers.constFind(method);
            const MethodResponse response =
                answer == answers.constEnd() ? MethodResponse::notImplemented() : (*answer)(arguments);
            if (done)
                done(response);
        }});
    }
    void answer(const QString& method, Value value)
    {
        // Replaces an earlier answer for the method. For an error, or an answer that depends on
        // the arguments, put a function into answers directly.
        answers[method] = [value](const Value&) { return MethodResponse::success(value); };
    }
    [[nodiscard]] QStringList methods() const
    {
        QStringList names;
        for (const auto& call : calls)
            names << call.first;
        return names;
    }
    [[nodiscard]] Value argument(qsizetype call, const QString& key) const
    {
        // Counts from 0 over all recorded calls, whatever their method. The call must exist and
        // its arguments must be a map.
        return calls[std::size_t(call)].second.toMap()->value(Value(key));
    }

    MediaHostChannel channel;
    QHash<QString, Answer> answers;
    std::vector<std::pair<QString, Value>> calls;
};

// Runs a task on the fake clock's loop until it completes.
template <class T> T runOn(FakeClock& clock, Task<T> task)
{
    std::optional<T> out;
    // The closure is a named local because the coroutine reaches its captures through it until the
    // task completes.
    auto waiter = [&]() -> Task<> { out = co_await std::move(task); };
    auto waiting = waiter();
    clock.flush();
    // Steps at most 1000 times by 1 ms, one second of fake time. The task must finish within it,
    // as the result is dereferenced below.
    for (int i = 0; i < 1000 && !out; ++i)
        clock.advanceMillis(1);
    return *out;
}

// A task without a value has nothing to put in an optional, so a flag marks its end.
inline void runOn(FakeClock& clock, Task<> task)
{
    bool done = false;
    auto waiter = [&]() -> Task<> {
        co_await std::move(task);
        done = true;
    };
    auto waiting = waiter();
    clock.flush();
    for (int i = 0; i < 1000 && !done; ++i)
        clock.advanceMillis(1);
}

[[nodiscard]] inline Value pollReply(std::int64_t state, std::int64_t positionMs,
                                     std::int64_t durationMs, std::int64_t width,
                                     std::int64_t height)
{
    // The numbers go in unchecked, so a test can also send a state or size out of range. MediaHost
    // does not read "frames".
    return argumentMap({{u"state"_qs, state},
                        {u"positionMs"_qs, positionMs},
                        {u"durationMs"_qs, durationMs},
                        {u"width"_qs, width},
                        {u"height"_qs, height},
                        {u"frames"_qs, std::int64_t(0)}});
}

} // namespace quorl
