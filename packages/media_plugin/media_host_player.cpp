/*
 * Plays media by sending commands over a method channel and learning the outcome by polling. open
 * sends the address, publishes the texture and starts the timer; each poll compares the reply with
 * the last known state, position and duration and publishes only what changed. The other commands
 * go through simple and publish nothing themselves, so their effect shows with a later poll.
 * Coroutines that use members after an await go through the lifetime guard first.
 */
#include "media_plugin/media_host_player.h"

#include "base/value_fields.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "media_plugin/media_channel.h"

#include <algorithm>
#include <limits>

namespace quorl {

namespace {

std::int64_t integerField(const ValueMap& map, QStringView key)
{
    // A field that gives no integer reads as 0, so a partial reply still yields a full set of
    // values.
    return value_fields::saturatedInt64(value_fields::field(map, key)).value_or(0);
}

// Milliseconds of a reply as a duration: below 0 reads as 0, and a wild number stops where a
// duration can still hold it.
Duration millisecondsField(const ValueMap& map, QStringView key)
{
    // Duration counts microseconds, so the largest count of milliseconds is the 64-bit maximum
    // over 1000: 9223372036854775 ms still fits once multiplied, one more would not.
    constexpr std::int64_t kMaxMs = std::numeric_limits<std::int64_t>::max() / 1000;
    return Duration::fromMilliseconds(std::clamp<std::int64_t>(integerField(map, key), 0, kMaxMs));
}

} // namespace

MediaHost::MediaHost(MediaHostChannel* channel)
    : m_channel(channel)
{}

MediaHost::~MediaHost() { m_poll.cancel(); }

std::shared_ptr<MediaHost> MediaHost::registerWith()
{
    auto host = std::make_shared<MediaHost>();
    MediaEngine::manager().registry().add(host);
    return host;
}

MediaHostChannel& MediaHost::channel() const
{
    // Without a channel of its own the host looks up the engine's at each call, so the engine must
    // be current whenever a command or a poll starts.
    return m_channel ? *m_channel : MediaHostChannel::current();
}

Task<Result<void>> MediaHost::open(MediaSource source)
{
    auto opening = m_lifetime.guard(
        channel().invoke(u"open"_qs, argumentMap({{u"uri"_qs, source.uri}})));
    const std::optional<MethodResponse> answer = co_await std::move(opening);
    // An empty answer means the host went away during the wait; from here on no member may be
    // touched.
    if (!answer)
        co_return Result<void>{};
    // Without the plug-in nothing would ever play: say so instead of waiting for it.
    if (answer->isNotImplemented())
        co_return fail(u"media.missing"_qs,
                       u"media_host/player: no media plug-in answers, so video cannot play in "
                       u"this build"_qs);
    if (answer->isError())
        co_return fail(u"media.platform"_qs,
                       u"open: "_qs + answer->error().code + u" "_qs + answer->error().message);
    const std::optional<std::int64_t> texture = value_fields::truncatedInteger(answer->value());
    m_textures.add(texture);
    // Stops the timer of an earlier open, so that it does not tick while the first poll of the new
    // medium is awaited.
    m_poll.cancel();
    auto polling = m_lifetime.guard(pollOnce());
    const bool alive = co_await std::move(polling);
    if (!alive)
        co_return Result<void>{};
    startPolling();
    co_return Result<void>{};
}

void MediaHost::startPolling()
{
    m_poll.cancel();
    // The callback holds a bare this, which is why the destructor cancels the timer.
    m_poll = Timer::periodic(kPollInterval, [this] { (void)pollOnce(); });
}

Task<> MediaHost::pollOnce()
{
    auto asking = m_lifetime.guard(channel().call(u"poll"_qs, Value::map()));
    std::optional<Result<Value>> answer = co_await std::move(asking);
    if (!answer)
        co_return;
    // The optional tells whether the host still lives, the Result inside it whether the plug-in
    // answered with an error.
    if (!*answer) {
        if (!m_toldPollFailure) {
            // Never cleared, so the one warning covers the host's whole life, later opens
            // included.
            m_toldPollFailure = true;
            const QString line =
                u"[media] poll failed (polling goes on): "_qs + (*answer).error().message;
            LogFacade(u"MediaHost"_qs).warning(line);
        }
        co_return;
    }
    const ValueMap* reply = value_fields::mapOf(**answer);
    if (!reply)
        co_return; // null: nothing open; any other kind is no answer either
    // Clamped to the range of PlayerState before the cast: 9 reads as error, -1 or a missing field
    // as idle.
    const auto state = PlayerState(std::clamp<std::int64_t>(integerField(*reply, u"state"), 0, 6));
    if (state != m_state) {
        // The member is set before the stream is told, so a listener that asks state() finds the
        // new value.
        m_state = state;
        m_states.add(state);
    }
    const Duration position = millisecondsField(*reply, u"positionMs");
    if (position != m_position) {
        m_position = position;
        m_positions.add(position);
    }
    const Duration duration = millisecondsField(*reply, u"durationMs");
    if (duration != m_duration) {
        m_duration = duration;
        const auto positive = [](std::int64_t n) {
            // A width or height of 0 or less counts as unknown; a huge one stops at 1 << 30, which
            // an int can hold.
            return n > 0 ? std::optional<int>(int(std::min<std::int64_t>(n, 1 << 30)))
                         : std::nullopt;
        };
        m_infos.add(MediaInfo{.duration = duration,
                              .width = positive(integerField(*reply, u"width")),
                              .height = positive(integerField(*reply, u"height"))});
    }
}

Task<Result<void>> MediaHost::simple(QString method, Value arguments)
{
    // A missing plug-in answers null here and so counts as success; only open reports it. No
    // member is used after the await, so no guard is needed.
    auto calling = channel().call(std::move(method), std::move(arguments));
    Result<Value> answer = co_await std::move(calling);
    if (!answer)
        co_return tl::unexpected(answer.error());
    co_return Result<void>{};
}

Task<Result<void>> MediaHost::play() { return simple(u"play"_qs, Value::map()); }
Task<Result<void>> MediaHost::pause() { return simple(u"pause"_qs, Value::map()); }
Task<Result<void>> MediaHost::stop() { return simple(u"stop"_qs, Value::map()); }

Task<Result<void>> MediaHost::seek(Duration position)
{
    return simple(u"seek"_qs, argumentMap({{u"positionMs"_qs, position.inMilliseconds()}}));
}

Task<Result<void>> MediaHost::setVolume(double volume)
{
    return simple(u"setVolume"_qs, argumentMap({{u"volume"_qs, volume}}));
}

} // namespace quorl
