#pragma once

// Waits, after a spawn, until the agent CLI's input box is up, without answering anything meant
// for the person.
//
// The wait watches the CLI's printed text (escape sequences removed; the last 256 KB kept) and
// ends in one of these ways: ready (600 ms after a ready marker first shows); resume not found;
// not signed in (the session goes on the sign-in hold); a start-up question left to the person:
// whether to start the MCP servers the project lists, the bypass-permissions warning, an API-key
// question (the session goes on the matching hold, since a cloned project's MCP list could run
// any command, and nothing is typed); exited; timed out (12 s: the folder-trust question is never
// answered either). Timers run on the engine's clock.

#include "agent_cli/cli_pty_session.h"
#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

class CliPtySession;

enum class CliStartupDialog { trust, mcpApproval, bypassPermissions, apiKey };

namespace cli_startup_errors {
// Error kinds of waitForCliReady.
inline const QString resumeNotFound = QStringLiteral("CliResumeNotFound");
inline const QString notSignedIn = QStringLiteral("CliNotSignedIn");
inline const QString exited = QStringLiteral("CliStartupExit");
inline const QString timedOut = QStringLiteral("CliScreenTimeout");
// The session is on a hold for the person; data "hold" names it.
inline const QString held = QStringLiteral("CliStartupHold");
} // namespace cli_startup_errors

// Recognisers over the lower-cased watched text; whitespace is removed first.
[[nodiscard]] bool matchesSignInScreen(QStringView lowerCasedText);
[[nodiscard]] std::optional<CliStartupDialog> matchStartupDialog(QStringView lowerCasedText);
// Whether the CLI's pointer stands on the dialog's accept option; absent when the option is not
// on the screen.
[[nodiscard]] std::optional<bool> cursorIsOnAcceptOption(CliStartupDialog dialog,
                                                         QStringView lowerCasedText);

struct CliStartupTimings {
    Duration settle = Duration::fromMilliseconds(600);
    Duration deadline = Duration::fromSeconds(12);
};

// Completes when the CLI is ready; fails with one of the kinds above. The session must outlive
// the wait.
[[nodiscard]] Task<Result<void>> waitForCliReady(CliPtySession& session,
                                                 CliStartupTimings timings = {});

} // namespace quorl
