#pragma once

// A stand-in for the guest engine plug-in on the current engine's "guest_view" channel: it
// records every call, answers from a table (success with null unless told otherwise) and sends
// the plug-in's calls into the program.

#include "guest_view/guest_view_channel.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace quorl::testing {

struct RecordedCall {
    QString method;
    Value arguments;
};

class FakeGuestPlugin {
public:
    FakeGuestPlugin();
    ~FakeGuestPlugin();

    // What `method` answers from now on.
    void answer(const QString& method, MethodResponse response);
    // Holds the answers of `method` until release() (a plug-in that is slow to take a call).
    void holdAnswers(const QString& method) { m_held[method]; }
    void release(const QString& method);

    // A call of the plug-in into the program.
    void deliver(const QString& method, const Value& arguments);
    // A "guestEvent" of engine `handle`.
    void guestEvent(std::int64_t handle, const QString& method, const Value& data);

    const std::vector<RecordedCall>& calls() const { return m_calls; }
    // The calls of one method, in order.
    [[nodiscard]] std::vector<Value> argumentsOf(const QString& method) const;
    // The preview commands sent with "sendToGuest", as (command, arguments).
    [[nodiscard]] std::vector<RecordedCall> commands() const;
    void clear() { m_calls.clear(); }

private:
    std::vector<RecordedCall> m_calls;
    std::map<QString, MethodResponse> m_answers;
    std::map<QString, std::vector<std::function<void()>>> m_held;
    GuestViewChannel::Handler m_handler;
};

[[nodiscard]] Value mapOf(std::initializer_list<std::pair<QString, Value>> entries);
[[nodiscard]] Value fieldOf(const Value& map, const QString& key);
// Compact JSON of a value, for comparing maps and lists by content.
[[nodiscard]] QString jsonOf(const Value& value);

} // namespace quorl::testing
