#pragma once

// A host for the plug-in's tests: an engine host in the test process with one headless host
// engine, the "guest_view" platform plug-in, and the program's end of "guest_view" on that engine
// (calls made from it, events collected).

#include "guest_view_plugin/guest_view_plugin.h"

#include "engine_host/engine_host.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorl::testing {

struct GuestEvent {
    QString method;
    Value arguments;
};

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000);

class HostHarness {
public:
    explicit HostHarness(GuestViewPlugin::Options options = {},
                         EngineHost::EntryPoint guestEntry = {});
    ~HostHarness();

    // Calls `method` on "guest_view" from the host engine and waits for the answer.
    MethodResponse call(const QString& method, Value arguments = Value::map());
    // Waits for an event of `method` whose arguments pass `matches`; answers it.
    std::optional<GuestEvent> waitForEvent(const QString& method,
                                           const std::function<bool(const Value&)>& matches = {},
                                           int timeoutMs = 20000);
    std::vector<GuestEvent> events();
    // The host engine's frame of external image `id` (null when none).
    QImage texture(std::int64_t id);
    // Waits until the texture shows a frame for which `matches` holds.
    bool waitForTexture(std::int64_t id, const std::function<bool(const QImage&)>& matches,
                        int timeoutMs = 20000);

    EngineHost& host() { return *m_host; }
    EngineId hostEngine() const { return m_engine; }

private:
    struct Shared {
        std::mutex mutex;
        std::vector<GuestEvent> events;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::unique_ptr<EngineHost> m_host;
    EngineId m_engine = 0;
};

// The pid of the guest process of this process that runs (0 when none).
[[nodiscard]] std::int64_t childGuestPid();
// Whether `pid` runs (a zombie does not).
[[nodiscard]] bool processRunning(std::int64_t pid);
// "--stand-in-host": a host that starts one guest, prints its pid and runs until killed.
int runStandInHost(int argc, char** argv);

// The lines of this process's preview journal (its guests' included) that contain `text`.
[[nodiscard]] QStringList journalLinesWith(const QString& text);

// Map helpers.
[[nodiscard]] Value mapOf(std::initializer_list<std::pair<QString, Value>> entries);
[[nodiscard]] Value field(const Value& map, const QString& key);

} // namespace quorl::testing
