/*
 * Puts a recording double behind the guest view channel, so tests can see what the program sends
 * and play the plug-in's part. A call is recorded first, then given its answer from the table,
 * which is delivered at once or kept until release(). The handler the channel registers is stored,
 * and deliver() calls through it in the other direction.
 */
#include "fake_guest_plugin.h"

#include "base/json.h"
#include "base/value_map.h"

namespace quorl::testing {

Value mapOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

Value fieldOf(const Value& map, const QString& key)
{
    // A value that is not a map and a missing key both give a default Value, so nested lookups can
    // be chained without checks.
    if (!map.isMap())
        return Value();
    const Value* found = map.toMap()->find(Value(key));
    return found ? *found : Value();
}

QString jsonOf(const Value& value)
{
    return encodeJson(value).value_or(u"<not JSON>"_qs);
}

FakeGuestPlugin::FakeGuestPlugin()
{
    GuestViewChannel::current().useTransport(
        {.invoke =
             [this](const QString& method, const Value& arguments,
                    GuestViewChannel::ResponseCallback done) {
                 // Recorded before it is answered, so a call whose answer is held already shows in
                 // calls().
                 m_calls.push_back({method, arguments});
                 auto found = m_answers.find(method);
                 MethodResponse response =
                     found != m_answers.end() ? found->second : MethodResponse::success();
                 // The response is copied in at the time of the call; a later answer() does not
                 // change one that is being held.
                 auto respond = [done, response] {
                     if (done)
                         done(response);
                 };
                 auto held = m_held.find(method);
                 // Being in the map is what marks a method as held, even with an empty list.
                 if (held != m_held.end())
                     held->second.push_back(respond);
                 else
                     respond();
             },
         .setHandler = [this](GuestViewChannel::Handler handler) { m_handler = handler; }});
}

FakeGuestPlugin::~FakeGuestPlugin()
{
    // The transport's callbacks capture this object, so empty ones take their place before it
    // dies.
    GuestViewChannel::current().useTransport({.invoke = {}, .setHandler = {}});
}

void FakeGuestPlugin::answer(const QString& method, MethodResponse response)
{
    m_answers.insert_or_assign(method, std::move(response));
}

void FakeGuestPlugin::release(const QString& method)
{
    auto held = m_held.find(method);
    if (held == m_held.end())
        return;
    // The list is taken out and the hold lifted before the callbacks run, so a call one of them
    // makes is answered directly and does not alter the list being walked.
    auto answers = std::move(held->second);
    m_held.erase(held);
    for (auto& respond : answers)
        respond();
}

void FakeGuestPlugin::deliver(const QString& method, const Value& arguments)
{
    if (m_handler)
        m_handler(method, arguments);
}

void FakeGuestPlugin::guestEvent(std::int64_t handle, const QString& method, const Value& data)
{
    deliver(u"guestEvent"_qs,
            mapOf({{u"engineHandle"_qs, handle}, {u"method"_qs, method}, {u"data"_qs, data}}));
}

std::vector<Value> FakeGuestPlugin::argumentsOf(const QString& method) const
{
    std::vector<Value> found;
    for (const RecordedCall& call : m_calls)
        if (call.method == method)
            found.push_back(call.arguments);
    return found;
}

std::vector<RecordedCall> FakeGuestPlugin::commands() const
{
    std::vector<RecordedCall> found;
    for (const Value& call : argumentsOf(u"sendToGuest"_qs))
        found.push_back({fieldOf(call, u"method"_qs).toString(), fieldOf(call, u"args"_qs)});
    return found;
}

} // namespace quorl::testing
