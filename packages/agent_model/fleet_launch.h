#pragma once

// Finding or starting the fleet server before a turn of the local fleet back-end.
//
// The server listens on 127.0.0.1 at QUORL_FLEET_PORT (8765 by default) and writes its access
// token to "~/.quorl/llm/fleet.json". A server this link starts gets a fresh token through its
// environment (FLEET_TOKEN). Either way the server must prove it holds the token (see
// HttpFleetTransport) before it is sent anything that carries it: a program that took the port
// first, or wrote a discovery file another user could have written, is never used. The discovery
// file counts only when it is a regular file of this user that no one else may read or write.
//
// The executable is LM_ENGINE_BIN when set, else the release or debug build of "fleet-server" in
// a developer tree at "~/src/quorl-fleet" ("target/release", "target/debug"). Nothing is
// downloaded.
//
// FleetServerLink::ensureRunning runs one launch at a time: turns that ask together share the one
// launch. A started server is never stopped here; it keeps running for the next window.
//
// Engine thread only; the link outlives the tasks it starts (its owner keeps it).

#include "agent_model/agent_log_entry.h"
#include "agent_model/agent_types.h"
#include "agent_model/fleet_transport.h"

#include "async/serial_turns.h"
#include "async/task.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace quorl {

inline constexpr int kDefaultFleetPort = 8765;

// QUORL_FLEET_PORT trimmed as a port number, else 8765.
[[nodiscard]] int resolveFleetPort(const QProcessEnvironment& environment);

// The session id under which a folder's conversations are kept: "editor" for no folder, else the
// trimmed path with every character but ASCII letters, digits and "-" written as "-".
[[nodiscard]] QString fleetSessionIdForProject(const std::optional<QString>& path);

// The server's arguments: the engine root (also when empty), "--addr" and the address, "--device"
// and the device when it is not empty, "--host-tools".
[[nodiscard]] QStringList buildFleetArgs(const QString& address, const QString& device,
                                         const QString& root);

// The developer tree's root of an executable inside its build output, else none.
[[nodiscard]] std::optional<QString> deriveLlmRoot(const QString& executable);

// Where a developer's builds of the server lie, release first; none without a home folder.
[[nodiscard]] QStringList fleetBinaryCandidates(const QProcessEnvironment& environment);

// LM_ENGINE_BIN when set and not blank (and only when it exists), else the first candidate that
// exists.
[[nodiscard]] std::optional<QString>
resolveFleetBinary(const QStringList& candidates, const QProcessEnvironment& environment,
                   const std::function<bool(const QString&)>& exists);
// The same; nothing is downloaded.
[[nodiscard]] Task<std::optional<QString>>
resolveFleetBinaryOrDownload(QStringList candidates, QProcessEnvironment environment,
                             std::function<bool(const QString&)> exists);

class FleetDiscovery {
public:
    explicit FleetDiscovery(const QProcessEnvironment& environment);

    // HOME, else USERPROFILE, else ".".
    [[nodiscard]] const QString& homeFolder() const { return m_home; }
    [[nodiscard]] QString discoveryFile() const;
    // Where a server this editor starts writes its output (beside the discovery file): a file,
    // not a pipe, so the server keeps running and writing after the editor has gone.
    [[nodiscard]] QString serverOutputFile() const;

    // The file's non-empty "token"; none when the file is missing, unreadable, no JSON object,
    // not a regular file of this user, or open to others.
    [[nodiscard]] Task<std::optional<QString>> readToken() const;
    // 32 random bytes from the system's secure source as 64 lower-case hex digits.
    [[nodiscard]] static QString generateToken();

private:
    QString m_home;
};

class FleetServerLink {
public:
    struct Options {
        QProcessEnvironment environment;
        // The editor's process id, sent with "/attach".
        qint64 editorPid = 0;
        // Every log entry ("spawn", "fleet"), as it is made.
        std::function<void(const AgentLogEntry&)> log;
        // Every change of the model status.
        std::function<void(AgentModelStatus)> statusChanged;
        // How long a started server may take to answer, and the pause between probes.
        Duration healthWait = Duration::fromSeconds(120);
        Duration healthPause = Duration::fromMilliseconds(500);
        HttpFleetTransport::Options transport;
    };

    explicit FleetServerLink(Options options);
    ~FleetServerLink();

    // Finds or starts the server; never fails (the status and the log say what happened).
    [[nodiscard]] Task<> ensureRunning();

    [[nodiscard]] AgentModelStatus status() const;
    // The transport to the server, or none until one was found or started.
    [[nodiscard]] std::shared_ptr<HttpFleetTransport> transport() const;
    // The server process this link started, or null.
    [[nodiscard]] QProcess* serverProcess() const;

private:
    struct State;
    [[nodiscard]] static Task<> launch(std::shared_ptr<State> state);
    [[nodiscard]] static Task<bool> waitForHealth(std::shared_ptr<State> state,
                                                  std::shared_ptr<HttpFleetTransport> probe);
    [[nodiscard]] static Task<> attachEditor(std::shared_ptr<State> state);
    struct OutputRelay;
    // Relays what the started server wrote to its output file since the last read.
    static Task<> relayOutput(std::weak_ptr<State> weak);

    std::shared_ptr<State> m_state;
};

} // namespace quorl
