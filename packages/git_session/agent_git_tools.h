#pragma once

// The agents' git tool: one call carries out one of eight operations ("status", "log", "commit",
// "branch", "remote", "push", "pull", "clone") on the repository in the agent's working folder and
// answers with a map; every failure is the map {"error": text}. The three operations that touch
// the network never run at once: they are handed to the consent deferral, which puts a card in
// front of the person and runs them only when the person agrees; the agent is answered with the
// deferral's immediate answer.
//
// Agents' input is checked before it reaches the engine: a clone takes only an https or SSH
// address and clones into a plainly named folder of the projects folder; a remote must be a
// network address without a password; commit paths are texts. An agent's push or pull uses no
// stored token.
//
// Made by the editor plug-in over functions it supplies; called on the window's engine thread.

#include "git/sidecar_git_engine.h"

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

enum class GitNetworkAct { push, pull, clone };

class AgentGitTools {
public:
    // The act run after consent; its failure's message is told to the agent.
    using NetworkRun = std::function<Task<Result<void>>()>;
    struct Options {
        std::function<std::shared_ptr<SidecarGitEngine>()> engineOf;
        // The agent's working folder, or none.
        std::function<std::optional<QString>()> workingRoot;
        // Asks consent for the act on `folder` (for push and pull with where origin points) and
        // keeps `run` for the person's answer; gives the immediate answer map.
        std::function<Value(GitNetworkAct act, QString folder, std::optional<QString> destination,
                            NetworkRun run)>
            deferNetwork;
        // The projects folder, made when missing; none when it cannot be made.
        std::function<std::optional<QString>()> projectsFolder;
    };

    explicit AgentGitTools(Options options);

    // Never throws: every failure is {"error": text}.
    [[nodiscard]] Task<Value> call(QString op, Value arguments);

    // The folder a clone of `url` goes into, inside the projects folder.
    [[nodiscard]] static QString folderFor(const QString& url);

private:
    Task<Value> clone(Value arguments);
    Task<Value> run(QString op, ValueMap arguments);
    Task<Value> status(SidecarGitRepo repo);
    Task<Value> log(SidecarGitRepo repo, ValueMap arguments);
    Task<Value> commit(SidecarGitRepo repo, ValueMap arguments);
    Task<Value> branch(SidecarGitRepo repo, ValueMap arguments);
    Task<Value> remote(SidecarGitRepo repo, ValueMap arguments);
    Task<Value> network(SidecarGitRepo repo, GitNetworkAct act);

    Options m_options;
};

} // namespace quorl
