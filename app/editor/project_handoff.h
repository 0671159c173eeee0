#pragma once

// Carrying a home conversation into the project it produced: the hand-off armed before the
// project opens and finished once it is open (a service turn telling the agent how to go on), and
// the home session's files copied into the project.
//
// Engine thread; the copies run on a worker.

#include "async/task.h"

#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

namespace quorl {

class AgentInterface;
class ServiceTurns;

// Who asked for the project to open.
enum class ProjectOpenOrigin { person, agent };
enum class ProjectHandoffKind { created, opened };

// Whether the agent will carry its conversation into `root`; false at once for the person's own
// opening or without an agent.
[[nodiscard]] Task<bool> armProjectHandoff(std::shared_ptr<AgentInterface> agent, QString root,
                                           ProjectOpenOrigin origin);

// After the project opened: queues the turn that tells the agent where it is now. True when the
// conversation was carried. `russian` picks the language of the note the person sees.
[[nodiscard]] Task<bool> finishProjectHandoff(std::shared_ptr<AgentInterface> agent,
                                              Task<bool> armed, ProjectHandoffKind kind,
                                              std::optional<QString> name, ProjectOpenOrigin origin,
                                              QString root, std::shared_ptr<ServiceTurns> turns,
                                              bool russian);

// The service turns' texts: the prompts are the agent's, the note is the person's, shown in the
// transcript.
[[nodiscard]] QString handoffContinueText(const QString& root);
[[nodiscard]] QString handoffNote(ProjectHandoffKind kind, const std::optional<QString>& name,
                                  bool russian);
[[nodiscard]] QString openedFreshText(const QString& root);
[[nodiscard]] QString implementNudgeText();

// Copies ".quorl/attachments", ".quorl/generations" and "data/images" of the home session's
// folder into the project: files already there stay, links and files that lead outside either
// folder are left behind. Never fails; a file that does not travel is logged.
void carryHomeArtifactsNow(const QString& from, const QString& to);
// Copies the session's agent log to ".quorl/agent.home-<session>.log" of the project, once.
void carryHomeLogNow(const QString& from, const QString& to);
[[nodiscard]] Task<> carryHomeArtifacts(QThreadPool& workers, QString from, QString to);
[[nodiscard]] Task<> carryHomeLog(QThreadPool& workers, QString from, QString to);

} // namespace quorl
