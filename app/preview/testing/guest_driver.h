#pragma once

// Runs the preview guest on an engine of the test process: the guest's real start-up and root
// view, an offscreen surface for its frames, and a fake platform side of its channel that sends
// the host's commands and collects the guest's events. Time is the engine's fake clock unless a
// test asks for the system clock (real sockets).
//
//   GuestDriver guest({.arguments = {u"--preview"_qs}});
//   guest.send(u"renderPreview"_qs, map);
//   guest.settle();
//   EXPECT_EQ(guest.eventsNamed(u"rendered"_qs).size(), 1u);
//
// Main thread only.

#include "base/value.h"
#include "base/value_map.h"

#include "toolkit/foundation/geometry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tk {
class Element;
class OffscreenHost;
} // namespace tk

namespace quorl {

class EditorLocalizations;
class EngineContext;
class FakeClock;
class PlatformMessenger;

struct GuestEvent {
    QString name;
    Value fields;
    [[nodiscard]] Value field(const QString& key) const;
};

class GuestDriver {
public:
    struct Options {
        QStringList arguments{u"--preview"_qs};
        // Logical size and device pixel ratio of the guest's surface.
        tk::Size size{800, 600};
        double devicePixelRatio = 1.0;
        // Real time (for tests against real servers); the fake clock otherwise.
        bool systemClock = false;
        // The language of the guest's own texts; English when none, whatever the system's.
        const EditorLocalizations* texts = nullptr;
    };

    explicit GuestDriver(Options options);
    ~GuestDriver();
    GuestDriver(const GuestDriver&) = delete;
    GuestDriver& operator=(const GuestDriver&) = delete;

    // Sends a host command (arguments: a map, none, or anything a faulty host might send).
    void send(const QString& command, Value arguments = {});
    // Runs queued calls, microtasks, due timers and requested frames until things rest.
    void settle();
    // Runs queued calls and microtasks, but draws no frame: what a guest does with a message that
    // comes before its next frame.
    void deliver();
    // Moves the fake clock, then settles.
    void advanceMillis(std::int64_t ms);
    // Settles until `done` holds, for at most `timeoutMs` of real time (system clock only).
    bool settleUntil(const std::function<bool()>& done, int timeoutMs);

    const std::vector<GuestEvent>& events() const { return m_events; }
    [[nodiscard]] std::vector<GuestEvent> eventsNamed(const QString& name) const;
    [[nodiscard]] QStringList eventNames() const;
    void clearEvents() { m_events.clear(); }

    // Whether some view of the guest shows exactly `text`, or a text that contains it.
    [[nodiscard]] bool shows(const QString& text) const;
    [[nodiscard]] bool showsTextContaining(const QString& part) const;
    [[nodiscard]] tk::Element* rootElement() const;

    tk::OffscreenHost& host() const { return *m_host; }
    EngineContext& engine() const { return *m_engine; }
    FakeClock* clock() const { return m_clock.get(); }
    // How many frames the surface has drawn.
    int framesDrawn() const { return m_framesDrawn; }

private:
    std::shared_ptr<FakeClock> m_clock;
    std::unique_ptr<EngineContext> m_engine;
    std::unique_ptr<struct GuestScope> m_scope;
    std::unique_ptr<PlatformMessenger> m_platform;
    std::unique_ptr<tk::OffscreenHost> m_host;
    std::vector<GuestEvent> m_events;
    int m_framesDrawn = 0;
    bool m_started = false;
};

// A map value from fields in order.
[[nodiscard]] Value guestArguments(std::initializer_list<std::pair<QString, Value>> fields);

} // namespace quorl
