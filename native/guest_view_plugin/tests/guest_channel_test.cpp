// The "guest_view" channel's dispatch and argument rules, against a fake guest whose bridge the
// test reads.

#include "host_harness.h"

#include "guest_view_plugin/bridge_frames.h"
#include "guest_view_plugin/guest_view_plugin.h"

#include "engine_host/standard_method_codec.h"

#include "base/value_map.h"

#include <poll.h>

#include <gtest/gtest.h>

namespace quorl {

struct GuestViewPluginAccess {
    // Puts a guest straight into guests_ without going through createEngine; whoever holds the far
    // end of `socket` plays the guest. A record already stored under the same handle is replaced.
    static void addFakeGuest(GuestViewPlugin& plugin, std::int32_t handle, UnixSocket socket)
    {
        auto record = std::make_unique<GuestRecord>();
        record->id_ = handle;
        // The callbacks stay empty because these tests look at what the plugin sends, and the fake
        // guest sends nothing back.
        record->bridge_link_ =
            std::make_unique<BridgeLink>(std::move(socket), BridgeLink::Callbacks{});
        record->texture_ = std::make_shared<HostTexture>();
        plugin.guests_[handle] = std::move(record);
    }
};

namespace {

using testing::field;
using testing::mapOf;

// Gives a test a plugin with one guest, handle 1, whose far end is m_guest. call() sends a channel
// call through the plugin and returns the answer; received() reads what reached the guest as a
// result.
class GuestChannel : public ::testing::Test {
protected:
    GuestChannel()
        : m_host(hostOptions())
        , m_plugin(std::make_shared<GuestViewPlugin>(m_host, 0, GuestViewPlugin::Options{}))
    {
        auto ends = UnixSocket::pair();
        EXPECT_TRUE(ends.has_value());
        GuestViewPluginAccess::addFakeGuest(*m_plugin, 1, std::move(ends->first));
        m_guest = std::move(ends->second);
    }

    static EngineHost::Options hostOptions()
    {
        EngineHost::Options options;
        options.exit.watchSignals = false;
        return options;
    }

    // Requires the reply before HandleMethodCall() returns: no events are pumped here, and the
    // lambda writes to a local that is gone afterwards.
    MethodResponse call(const QString& method, Value arguments)
    {
        std::optional<MethodResponse> answer;
        m_plugin->HandleMethodCall({method, arguments, 0}, MethodReply([&](QByteArray envelope) {
                                       Result<MethodResponse> decoded =
                                           decodeMethodResponse(envelope);
                                       // An envelope that does not decode is reported as
                                       // notImplemented, so checks for success or error fail on
                                       // it.
                                       answer =
                                           decoded ? *decoded : MethodResponse::notImplemented();
                                   }));
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(MethodResponse::notImplemented());
    }

    // The next call the fake guest received, if one comes within a short while.
    std::optional<MethodCall> received(int timeoutMs = 1000)
    {
        // A new reader for each call works because the socket is never asked for more than
        // reader.wanted() bytes, which leaves the next frame's bytes in the socket.
        BridgeFrameReader reader;
        for (;;) {
            pollfd entry{m_guest.fd(), POLLIN, 0};
            // The timeout applies to each wait, not to the whole call. Running out of time and a
            // failed poll both end in nullopt, as do a closed connection, a broken frame and a
            // call that does not decode.
            if (::poll(&entry, 1, timeoutMs) <= 0)
                return std::nullopt;
            auto got = m_guest.receive(
                std::span<char>(reader.writePointer(), std::size_t(reader.wanted())));
            if (!got || got->closed)
                return std::nullopt;
            auto advanced = reader.advance(got->bytes);
            if (!advanced)
                return std::nullopt;
            // An empty result means the frame still lacks bytes, and the loop waits for more.
            if (*advanced) {
                auto decoded = decodeMethodCall(**advanced);
                return decoded ? std::optional<MethodCall>(*decoded) : std::nullopt;
            }
        }
    }

    // The default handle names the fixture's guest; tests pass another value to aim at an unknown
    // guest or to check how handles are matched.
    static Value withHandle(std::initializer_list<std::pair<QString, Value>> entries,
                            Value handle = Value(std::int64_t(1)))
    {
        Value map = mapOf(entries);
        map.toMap()->insert(Value(u"engineHandle"_qs), handle);
        return map;
    }

    // Declared before m_plugin, which is built from it; members are destroyed in reverse, so the
    // fixture lets go of the plugin first.
    EngineHost m_host;
    std::shared_ptr<GuestViewPlugin> m_plugin;
    UnixSocket m_guest;
};

TEST_F(GuestChannel, DispatchOrderDecidesTheAnswerToMalformedCalls)
{
    // A string is accepted as the argument, so shutdownAll is answered ahead of the check for a
    // map. It also removes the fixture's guest, so no handle in the rows below is known.
    EXPECT_TRUE(call(u"shutdownAll"_qs, Value(u"not a map"_qs)).isSuccess());
    EXPECT_EQ(m_plugin->guests().size(), 0u);

    // The rows pin down the order of the checks. Arguments that are not a map are an error, even
    // for createEngine; after that a handle that is missing or names no guest gives success before
    // the method's name matters, so "bogus" succeeds here.
    const struct {
        const char* name;
        QString method;
        Value arguments;
        MethodResponse::Kind kind;
        QString code;
        QString message;
    } cases[] = {
        {"no map", u"shutdownEngine"_qs, Value(), MethodResponse::Kind::Error, u"INVALID_ARGS"_qs,
         u"Expected a map"_qs},
        {"no map for creation", u"createEngine"_qs, Value(std::int64_t(3)),
         MethodResponse::Kind::Error, u"INVALID_ARGS"_qs, u"Expected a map"_qs},
        {"unknown handle",
         u"resize"_qs,
         withHandle({}, Value(std::int64_t(9))),
         MethodResponse::Kind::Success,
         {},
         {}},
        {"no handle", u"sendKey"_qs, Value::map(), MethodResponse::Kind::Success, {}, {}},
        {"unknown method, unknown handle",
         u"bogus"_qs,
         withHandle({}, Value(std::int64_t(9))),
         MethodResponse::Kind::Success,
         {},
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const MethodResponse response = call(row.method, row.arguments);
        EXPECT_EQ(response.kind(), row.kind);
        // Success rows expect error() to hold an empty code and message.
        EXPECT_EQ(response.error().code, row.code);
        EXPECT_EQ(response.error().message, row.message);
    }
}

TEST_F(GuestChannel, KnownGuestsAnswerUnknownMethodsAsNotImplementedAndMatchLow32Bits)
{
    // The second guest makes the handle matter: a message arriving on m_guest shows that guest 1
    // was picked out of two. `ends` lives to the end of the test and keeps the second connection
    // open.
    auto ends = UnixSocket::pair();
    GuestViewPluginAccess::addFakeGuest(*m_plugin, 2, std::move(ends->first));
    // With a known handle the method's name is looked at, unlike for the unknown handles in the
    // test above.
    EXPECT_TRUE(call(u"bogus"_qs, withHandle({})).isNotImplemented());
    // 2^32 + 1 names guest 1.
    EXPECT_TRUE(call(u"sendToGuest"_qs, withHandle({{u"method"_qs, Value(u"hello"_qs)}},
                                                   Value((std::int64_t(1) << 32) + 1)))
                    .isSuccess());
    // The handle 4294967297 cut to its low 32 bits is 1, so the message must arrive at the
    // fixture's guest.
    auto hello = received();
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->method, u"hello"_qs);
}

TEST_F(GuestChannel, ReadsArgumentsLenientlyAndSendsTheTransportMessages)
{
    // In the first row 400.5 * 1.25 = 500.625 becomes 501; with the dpr taken as 1, 400.5 becomes
    // 401. Pointer positions are cut instead: 12.9 gives 12 and -0.7 gives 0, where rounding down
    // would give -1.
    const struct {
        const char* name;
        QString method;
        Value arguments;
        QString sent;
        QString key;
        Value value;
    } cases[] = {
        {"width times dpr, rounded up", u"resize"_qs,
         withHandle({{u"width"_qs, Value(400.5)},
                     {u"height"_qs, Value(std::int64_t(10))},
                     {u"dpr"_qs, Value(1.25)}}),
         u"__resize"_qs, u"widthPx"_qs, Value(std::int64_t(501))},
        {"a dpr of the wrong kind is 1", u"resize"_qs,
         withHandle({{u"width"_qs, Value(400.5)},
                     {u"height"_qs, Value(std::int64_t(10))},
                     {u"dpr"_qs, Value(u"2"_qs)}}),
         u"__resize"_qs, u"widthPx"_qs, Value(std::int64_t(401))},
        {"physical sizes win", u"resize"_qs,
         withHandle({{u"widthPx"_qs, Value(std::int64_t(640))},
                     {u"heightPx"_qs, Value(std::int64_t(480))},
                     {u"width"_qs, Value(10.0)}}),
         u"__resize"_qs, u"widthPx"_qs, Value(std::int64_t(640))},
        {"x toward zero", u"sendPointer"_qs,
         withHandle({{u"kind"_qs, Value(u"move"_qs)}, {u"x"_qs, Value(-0.7)}}), u"__pointer"_qs,
         u"x"_qs, Value(std::int64_t(0))},
        {"x truncated", u"sendPointer"_qs,
         withHandle({{u"kind"_qs, Value(u"move"_qs)}, {u"x"_qs, Value(12.9)}}), u"__pointer"_qs,
         u"x"_qs, Value(std::int64_t(12))},
        {"visible of the wrong kind is true", u"setVisible"_qs,
         withHandle({{u"visible"_qs, Value(u"no"_qs)}}), u"__visible"_qs, u"visible"_qs,
         Value(true)},
        {"key fields travel", u"sendKey"_qs,
         withHandle({{u"type"_qs, Value(u"down"_qs)}, {u"character"_qs, Value(u"é"_qs)}}),
         u"__key"_qs, u"character"_qs, Value(u"é"_qs)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(call(row.method, row.arguments).isSuccess());
        // Reading the message in the same pass takes it off the socket, so the next row sees its
        // own.
        auto sent = received();
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->method, row.sent);
        // Compares the one field the row is about; the message's other fields are not checked.
        EXPECT_EQ(field(sent->arguments, row.key), row.value);
    }
    // A size below 1 changes nothing and sends nothing.
    EXPECT_TRUE(call(u"resize"_qs, withHandle({{u"width"_qs, Value(0.4)}})).isSuccess());
    // Finding nothing takes the full timeout, so the wait is cut to 100 ms.
    EXPECT_FALSE(received(100).has_value());
}

TEST_F(GuestChannel, SendToGuestTakesArgsAsTheyAreAndKeepsTheTransportsNames)
{
    EXPECT_TRUE(
        call(u"sendToGuest"_qs, withHandle({{u"method"_qs, Value(u"plain"_qs)}})).isSuccess());
    // Without "args" the guest gets an empty map.
    auto plain = received();
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->arguments.isMap());
    EXPECT_EQ(plain->arguments.toMap()->size(), 0u);

    EXPECT_TRUE(call(u"sendToGuest"_qs,
                     withHandle({{u"method"_qs, Value(u"nothing"_qs)}, {u"args"_qs, Value()}}))
                    .isSuccess());
    // An explicit null stays null, so the guest can tell it from "args" left out.
    auto nothing = received();
    ASSERT_TRUE(nothing.has_value());
    EXPECT_TRUE(nothing->arguments.isNull());

    // The handle is known, so the call gets as far as the check for a method name and reports that
    // it is missing.
    const MethodResponse unnamed = call(u"sendToGuest"_qs, withHandle({}));
    ASSERT_TRUE(unnamed.isError());
    EXPECT_EQ(unnamed.error().message, u"sendToGuest needs a method name"_qs);

    // The program cannot forge the transport's messages.
    EXPECT_TRUE(
        call(u"sendToGuest"_qs, withHandle({{u"method"_qs, Value(u"__resize"_qs)}})).isSuccess());
    // The call above is answered with success although the name is held back, so silence on the
    // socket is what shows it.
    EXPECT_FALSE(received(100).has_value());

    // The fixture's guest is the only one here, so ending it leaves the map empty.
    EXPECT_TRUE(call(u"shutdownEngine"_qs, withHandle({})).isSuccess());
    EXPECT_TRUE(m_plugin->guests().empty());
}

} // namespace
} // namespace quorl
