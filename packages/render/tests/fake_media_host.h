#pragma once

// A scripted media host for the video tests and benchmarks: it logs what it is asked ("open
// https://v/a.mp4 autoplay", "play", "seek 12500 ms", "volume 0", "close"), opens after
// `openDelay` on the engine's clock (or fails when `failOpen`), keeps one session at a time
// (opening closes the one before, which ends its status stream), and lets the test speak for
// the player through the session's status, position and duration.

#include "render/media_host.h"

#include <QStringList>

namespace quorl::testing {

class FakeMediaSession final : public QuorlMediaSession {
public:
    explicit FakeMediaSession(QStringList& log)
        : m_log(log)
    {}

    Stream<QuorlMediaStatus> statusStream() const override { return m_status.stream(); }
    Stream<Duration> positionStream() const override { return m_position.stream(); }
    Stream<Duration> durationStream() const override { return m_duration.stream(); }
    Task<> play() override;
    Task<> pause() override;
    Task<> seek(Duration position) override;
    Task<> setVolume(double volume) override;
    void close() override;
    tk::ViewPtr buildSurface(tk::BoxFit fit) override;

    // The player's side.
    void reportStatus(QuorlMediaStatus status) { m_status.add(status); }
    void reportPosition(double seconds);
    void reportDuration(double seconds);
    bool closed() const { return m_closed; }

private:
    void note(const QString& entry);

    QStringList& m_log;
    StreamController<QuorlMediaStatus> m_status;
    StreamController<Duration> m_position;
    StreamController<Duration> m_duration;
    bool m_closed = false;
};

class FakeMediaHost final : public QuorlMediaInterface {
public:
    Task<Result<QuorlMediaSessionRef>> open(QuorlMediaRequest request) override;

    // The session opened last, or null.
    std::shared_ptr<FakeMediaSession> session() const { return m_session; }
    // Another player of the application opens a session: the current one closes.
    void takeEngine();

    QStringList log;
    Duration openDelay{};
    bool failOpen = false;

private:
    std::shared_ptr<FakeMediaSession> m_session;
};

} // namespace quorl::testing
