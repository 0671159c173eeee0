#pragma once

// Starts a home generation: a prompt typed on the home screen before any project exists becomes
// a home session with a scratch folder of its own (trusted, given the editor's skills, announced
// to the tools), the agent is pointed at that folder, and the prompt is sent.
//
// A back-end that discovers its project inside the chat gets the folder as its working folder and
// the window's project stays; any other back-end finds the folder opened as the project (not
// remembered) and is given time to adopt it. Owned by the window's editor plug-in; engine thread.

#include "editor/skill_installer.h"

#include "agent_model/agent_chat_message.h"
#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AgentInterface;
class HomeSessionStore;

class GenerationLauncher {
public:
    struct Functions {
        std::shared_ptr<HomeSessionStore> sessions;
        // The window's project root.
        std::function<std::optional<QString>()> projectRoot;
        // Opens the folder as the window's project without remembering it.
        std::function<Task<bool>(QString folder)> openScratch;
        // Tells the tools that agents work in the folder now.
        std::function<void(const QString& folder)> announce;
        // Lets agents work in the folder.
        std::function<void(const QString& folder)> trust;
        // The editor's built-in skills.
        std::function<Task<std::vector<InstallableSkill>>()> assetSkills;
        // Where "[generation] " lines go; the debug log when empty.
        std::function<void(const QString& line)> log;
    };
    struct Options {
        // How long a back-end that adopted the folder is given before the prompt.
        Duration adoptionGrace = Duration::fromMilliseconds(750);
    };

    explicit GenerationLauncher(Functions functions);
    GenerationLauncher(Functions functions, Options options);

    // The home session's id; a session given is reused with its folder.
    [[nodiscard]] Task<Result<QString>> launch(QString prompt, std::shared_ptr<AgentInterface> agent,
                                               std::vector<AttachmentRef> attachments = {},
                                               std::optional<QString> sessionId = std::nullopt);

    // How a prompt appears in the log: its first 80 characters, then "…" when longer.
    [[nodiscard]] static QString promptForLog(const QString& prompt);

    // What the unit's coroutines share with the object (they may outlive it).
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
