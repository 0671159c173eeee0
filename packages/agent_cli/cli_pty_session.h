#pragma once

// One running agent CLI in its pseudo-terminal: the raw output as a broadcast stream, typing keys
// and text, the interrupt key, the hold that stops the editor from typing while the person must
// act in the terminal, and the graceful end.
//
// Created only by CliPtyRunner::spawn; owned by the back-end's state of the project. Used on its
// engine's thread. While a hold is active, whatever the editor types is dropped, not queued; the
// person's own keys (writeFromPerson) still reach the CLI. A hold lifts itself when the CLI's
// ready markers appear in its output; releaseByPerson lifts an unknown-screen hold.

#include "async/shared_outcome.h"
#include "async/stream.h"
#include "async/task.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <sys/types.h>

namespace quorl {

class PtyProcess;

enum class CliHold {
    // The CLI asks the person to sign in.
    signIn,
    // The CLI shows a screen the editor does not recognise.
    unknownScreen,
    // The CLI asks whether to start the MCP servers the project lists.
    mcpApproval,
    // The CLI warns before running with every permission bypassed.
    bypassWarning,
    // The CLI asks for an API key before its prompt.
    apiKey,
};

// The text the person is shown for a hold.
[[nodiscard]] QString cliHoldMessage(CliHold hold);

// True when the lower-cased text shows one of the CLI's footer hints under its input box, with
// all whitespace removed so that a hint broken by a redraw still matches.
[[nodiscard]] bool matchesReadyMarker(QStringView lowerCasedText);

class CliPtySession {
public:
    // What the hold keeps of the output it watches.
    static constexpr qsizetype holdBufferLimit = 256 * 1024;

    explicit CliPtySession(std::unique_ptr<PtyProcess> process);
    ~CliPtySession();
    CliPtySession(const CliPtySession&) = delete;
    CliPtySession& operator=(const CliPtySession&) = delete;

    // Byte chunks exactly as the terminal delivers them; ends when the process ends.
    Stream<QByteArray> output() const { return m_output.stream(); }
    // The newest output so far (at most recentOutputLimit bytes), for a watcher that starts
    // listening after the CLI may already have drawn its first screen.
    static constexpr qsizetype recentOutputLimit = 256 * 1024;
    const QByteArray& recentOutput() const { return m_recentOutput; }

    // Typing by the editor: dropped while held. Answers whether the bytes were written.
    bool type(const QByteArray& bytes);
    bool enter() { return type(QByteArray(1, '\r')); }
    bool writeText(const QString& text) { return type(text.toUtf8()); }
    bool interrupt() { return type(QByteArray(1, '\x03')); }
    // The person's own keys from the terminal view: written even while held.
    void writeFromPerson(const QByteArray& bytes);
    void resize(int rows, int columns);

    pid_t pid() const;
    // The exit code, once the process has ended.
    std::optional<int> exitCodeNow() const;
    [[nodiscard]] Task<int> exitCode() const;
    // SIGTERM to the CLI's process group, at most 1 s for it to end, then SIGKILL. Never fails.
    [[nodiscard]] Task<> killGracefully();

    std::optional<CliHold> hold() const { return m_hold; }
    // Starts a hold unless one is active (the first hold and its release signal stay).
    void holdForPerson(CliHold hold);
    void holdForUnknownScreen() { holdForPerson(CliHold::unknownScreen); }
    // Lifts the hold the person may lift (unknown screen, MCP approval, bypass warning, API key);
    // a sign-in hold lifts only when the ready markers appear. Answers whether it lifted.
    bool releaseByPerson();
    // Completes when the current hold is lifted; at once when there is none.
    [[nodiscard]] Task<> released() const;

private:
    void onChunk(const QByteArray& chunk);
    void watchHold(const QByteArray& chunk);
    void lift();

    std::unique_ptr<PtyProcess> m_process;
    StreamController<QByteArray> m_output;
    QByteArray m_recentOutput;
    SharedOutcome<int> m_exit;
    std::optional<CliHold> m_hold;
    SharedOutcome<bool> m_release;
    QString m_holdBuffer;
    std::optional<QStringDecoder> m_holdDecoder;
    // Expires with the session, for the coroutines that outlive a call.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
