/*
 * Plays the part of a media player by writing each request as a line of text into the host's log,
 * which the host and its sessions share, so a test can check the order of events across sessions.
 * Opening a session closes the previous one first, and a closed session adds nothing more to the
 * log.
 */
#include "fake_media_host.h"

#include "toolkit/widgets/effect_views.h"

namespace quorl::testing {

void FakeMediaSession::note(const QString& entry)
{
    if (!m_closed)
        m_log << entry;
}

Task<> FakeMediaSession::play()
{
    note(u"play"_qs);
    co_return;
}

Task<> FakeMediaSession::pause()
{
    note(u"pause"_qs);
    co_return;
}

Task<> FakeMediaSession::seek(Duration position)
{
    // Whole milliseconds are logged: 12500000 microseconds give "seek 12500 ms".
    note(u"seek "_qs + QString::number(position.microseconds / 1000) + u" ms"_qs);
    co_return;
}

Task<> FakeMediaSession::setVolume(double volume)
{
    note(u"volume "_qs + QString::number(volume));
    co_return;
}

void FakeMediaSession::close()
{
    // Closing twice logs one "close", since opening and takeEngine may both reach the same
    // session.
    if (m_closed)
        return;
    m_log << u"close"_qs;
    m_closed = true;
    m_status.close();
    m_duration.close();
}

tk::ViewPtr FakeMediaSession::buildSurface(tk::BoxFit)
{
    return tk::make<tk::ColoredBox>(
        {.key = tk::valueKey(Value(u"surface"_qs)), .color = tk::Color(0xFF336699)});
}

void FakeMediaSession::reportPosition(double seconds)
{
    m_position.add(Duration{std::int64_t(seconds * 1000000)});
}

void FakeMediaSession::reportDuration(double seconds)
{
    m_duration.add(Duration{std::int64_t(seconds * 1000000)});
}

Task<Result<QuorlMediaSessionRef>> FakeMediaHost::open(QuorlMediaRequest request)
{
    // Runs before the entry is written, so the log reads "close" and then "open".
    if (m_session)
        m_session->close();
    QString entry = u"open "_qs + request.uri.toString();
    if (request.autoplay)
        entry += u" autoplay"_qs;
    if (request.muted)
        entry += u" muted"_qs;
    if (request.loop)
        entry += u" loop"_qs;
    log << entry;
    if (openDelay.microseconds > 0) {
        auto waiting = delay(openDelay);
        co_await std::move(waiting);
    }
    // A failing open has still been logged and has waited out the delay.
    if (failOpen)
        co_return fail(u"state"_qs, u"no player back-end"_qs);
    m_session = std::make_shared<FakeMediaSession>(log);
    co_return QuorlMediaSessionRef(m_session);
}

void FakeMediaHost::takeEngine()
{
    if (m_session)
        m_session->close();
}

} // namespace quorl::testing
