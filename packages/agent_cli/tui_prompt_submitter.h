#pragma once

// Types one prompt into the agent CLI's input box as a bracketed paste and presses Enter, step
// by step while watching the screen, and reports whether the prompt really left the box.
//
// The pasted text loses ESC and the other C0 controls but line feed and tab (a carriage return
// becomes a line feed), so text from the project cannot end the paste early or type keys. All
// limits are counted in polls, not by the clock. One submitter per prompt; used on its engine's
// thread.

#include "async/task.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorl {

class CliPtySession;
class CliTuiTextStreamer;

enum class TuiSubmitOutcome { submitted, blockedByQuestion, stuck };

[[nodiscard]] QString toString(TuiSubmitOutcome outcome);

// The prompt as it may stand inside a bracketed paste.
[[nodiscard]] QString pasteSafeText(const QString& text);

class TuiPromptSubmitter {
public:
    struct Collaborators {
        std::function<void(const QString&)> typeText;
        std::function<void()> pressEnter;
        std::function<QStringList()> readScreen;
        std::function<Task<>(Duration)> wait;
        std::function<void(const QString&)> report;
    };
    struct Timings {
        Duration poll = Duration::fromMilliseconds(40);
        Duration settleTime = Duration::fromMilliseconds(160);
        Duration settleLimit = Duration::fromSeconds(20);
        Duration echoLimit = Duration::fromSeconds(30);
        Duration grace = Duration::fromMilliseconds(400);
        Duration typeableLimit = Duration::fromSeconds(600);
        Duration leaveLimit = Duration::fromMilliseconds(1200);
        int attempts = 3;
        Duration slowThreshold = Duration::fromSeconds(3);
    };

    // The collaborators for the CLI running in `session`, whose screen `reader` reads: text and
    // Enter go to the session, waits run on the engine's clock. Both outlive the submitter.
    [[nodiscard]] static Collaborators forSession(CliPtySession& session,
                                                  const CliTuiTextStreamer& reader);

    explicit TuiPromptSubmitter(Collaborators collaborators);
    TuiPromptSubmitter(Collaborators collaborators, Timings timings);

    [[nodiscard]] Task<TuiSubmitOutcome> send(QString text);

private:
    Task<> pollOnce();
    Task<bool> awaitTypeable();
    Task<bool> awaitEcho();
    Task<> settle();
    Task<bool> leftTheBox(bool echoSeen);
    void report(const QString& stage);

    Collaborators m_with;
    Timings m_timings;
    Duration m_elapsed{};
};

} // namespace quorl
