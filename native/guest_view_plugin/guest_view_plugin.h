#pragma once

// The guest engine plug-in: one GuestViewPlugin per engine (platform plug-in "guest_view").
//
// Host role (every process started without a valid "--bridge-fd=N"): serves the method channel
// "guest_view", through which the program creates, drives and ends guest preview engines, and
// keeps their table. A guest is a process of our own executable ("--preview --bridge-fd=3", the
// other end of a socket pair on fd 3, QT_QPA_PLATFORM=offscreen, ended with its parent), or, with
// QUORL_PREVIEW_PROCESS switched off, a guest engine of this process's engine host. Its frames
// come in a shared-memory segment and show as the editor engine's external image ("textureId");
// input, size and visibility go to it as transport messages. A guest that exits, breaks the
// bridge, stops reading or gets no surface is ended and reported once as "guestLost".
//
// Guest role (a process started with "--bridge-fd=N" naming an open local stream socket): relays
// the guest application's "guest_view_bridge" calls to the host and the host's commands back, and
// carries the frame sink's "guest_view_surface" messages; the process ends when the host closes
// the bridge. It answers "guest_view" too.
//
// Made by the engine host on the platform thread for each engine and used there only; the
// engine's platform messenger owns it (through its channel handlers), so it ends with the
// engine, ending its guests first.

#include "guest_view_plugin/guest_record.h"

#include "engine_host/method_reply.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class EngineHost;
class PlatformMessenger;
class PlatformPluginRegistrar;
struct EngineStart;

class GuestViewPlugin : public std::enable_shared_from_this<GuestViewPlugin> {
public:
    struct Options {
        // The guest's executable; this process's own when empty.
        QString executable;
        // Given to a guest process after "--preview --bridge-fd=3" (tests pick their guest).
        QStringList extraGuestArguments{};
        // The entry point of in-process guest engines.
        QString inProcessEntryPoint = QStringLiteral("main");
        // How long ended guests get between SIGTERM and SIGKILL.
        int killGraceMs = 300;
        // Process or in-process guests; by default QUORL_PREVIEW_PROCESS decides.
        std::optional<bool> processMode{};
    };

    // The platform plug-in: makes the engine's instance.
    static void registerWith(PlatformPluginRegistrar& registrar, Options options);
    static void registerWith(PlatformPluginRegistrar& registrar)
    {
        registerWith(registrar, Options{});
    }

    GuestViewPlugin(EngineHost& host, EngineId engine, Options options);
    ~GuestViewPlugin();

    // Whether this process is a guest: an argument "--bridge-fd=N" names an open local stream
    // socket (decided once, at the first call).
    [[nodiscard]] static bool isGuestProcess();
    // The descriptor of "--bridge-fd=N" in `arguments`, if it names a local stream socket.
    [[nodiscard]] static std::optional<int> bridgeFdArgument(const QStringList& arguments);
    // Whether `engine` is an in-process guest engine (its frames go to a shared surface too).
    [[nodiscard]] static bool isInProcessGuestEngine(EngineId engine);
    // Whether the preview engine `engine` of this process shows its frames through a shared
    // surface (a guest process's engine, or an in-process guest engine).
    [[nodiscard]] static bool wantsSharedSurface(EngineId engine)
    {
        return isGuestProcess() || isInProcessGuestEngine(engine);
    }

    // "guest_view" (platform thread).
    void HandleMethodCall(const MethodCall& call, MethodReply reply);

    // The guests in ascending handle order (tests).
    [[nodiscard]] const std::map<std::int32_t, std::unique_ptr<GuestRecord>>& guests() const
    {
        return guests_;
    }

private:
    // Host role: creation (guest_creation.cpp).
    void CreateEngine(const Value& arguments, MethodReply reply);
    void createProcessGuest(int widthPx, int heightPx, double dpr, MethodReply reply);
    void createInProcessGuest(const QStringList& entryArgs, int widthPx, int heightPx, double dpr,
                              MethodReply reply);
    void registerTexture(GuestRecord& record, std::function<void(std::int64_t id)> done);
    void startWatch(GuestRecord& record);
    void journalProcessOutput(GuestRecord& record);

    // Host role: what guests send (guest_frames.cpp).
    enum class Via { Bridge, Transport };
    // A process guest's frames: "__" names are the transport's, the rest the application's.
    void receiveFromGuest(std::int32_t handle, const QString& method, const Value& arguments,
                          std::vector<OwnedFd> fds);
    void receiveFromGuest(std::int32_t handle, Via via, const QString& method,
                          const Value& arguments, std::vector<OwnedFd> fds);
    void receiveSurface(GuestRecord& record, const Value& arguments, std::vector<OwnedFd> fds);
    void refuseSurface(GuestRecord& record, const QString& reason);
    void receiveFrame(GuestRecord& record, const Value& arguments);
    void checkSilence(GuestRecord& record);

    // Host role: toward guests.
    void sendTransport(GuestRecord& record, QStringView method, Value arguments);
    void sendToGuest(GuestRecord& record, const QString& method, Value arguments);
    void resize(GuestRecord& record, const Value& arguments);
    void logPlacement(GuestRecord& record);

    // Ending (guest_shutdown.cpp).
    void ShutdownGuest(GuestRecord& record);
    void shutdownAll();
    // Guests still ending after SIGTERM when the plug-in goes: waited for and reaped here, so
    // none outlives the editor and no process object is left behind.
    void endEndingProcessesNow();
    void loseGuest(std::int32_t handle, const QString& reason);
    void sendEvent(const QString& method, Value arguments);

    // Guest role (guest_role.cpp).
    void setUpGuestRole(int bridgeFd);
    void RelayGuestCallToHost(const MethodCall& call, MethodReply reply);
    void relaySurfaceCallToHost(const MethodCall& call, MethodReply reply);
    void deliverFromHost(QByteArray payload, std::vector<OwnedFd> fds);

    static void markNextEngineAsGuest(bool guest);

    PlatformMessenger* messenger() const;
    PlatformMessenger* guestMessenger(const GuestRecord& record) const;

    EngineHost& m_host;
    EngineId m_engine;
    Options m_options;
    std::unique_ptr<BridgeLink> host_link_;
    std::map<std::int32_t, std::unique_ptr<GuestRecord>> guests_;
    std::vector<QPointer<QProcess>> ending_processes_;
    std::int32_t next_guest_id_ = 1;
    bool m_destroying = false;

    friend struct GuestViewPluginAccess;
};

} // namespace quorl
