#pragma once

// The action texts of the home screen's document and what each does:
//   "submit-prompt:" + text    starts the agent on the trimmed text (blank: nothing) and opens
//                              the home conversation ("home" when the launch was refused);
//   "open-project:" + path     opens the project;
//   "agent-backend:" + id      switches the agent back-end;
//   "remove-project:" + path   forgets the recent project;
//   "home-session:" + id       resumes the session; one without a project opens the
//                              conversation, one with a project opened it;
//   "home-session-remove:" + id   closes the conversation when it is this one, then removes it;
//   "home-session-new"         closes the home conversation;
//   "storage-access-pick"      lets the person choose the projects folder.
// Anything else is not the home screen's (false).
//
// Engine thread only.

#include <QString>

namespace quorl {

struct StudioScreenServices;

struct HomeActionResult {
    bool handled = false;
    // The screen shows something else now (a project or a session left the lists).
    bool rebuild = false;
};

[[nodiscard]] HomeActionResult handleHomeAction(const StudioScreenServices& services,
                                                const QString& action);

// Starts the agent on the prompt and opens the home conversation on its session; whether the
// session was started (false: the launch was refused).
bool submitHomePrompt(const StudioScreenServices& services, const QString& prompt);

} // namespace quorl
