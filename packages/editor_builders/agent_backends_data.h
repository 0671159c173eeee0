#pragma once

// "AgentBackendsData": the chat back-ends the agent can be switched between, for a screen that
// shows them as a picker:
//   "backends"  one row per back-end id in the router's order: {id, active, action
//               "agent-backend:" + id};
//   "active"    the active id (empty without an agent);
//   "count"     the number of ids;
//   "visible"   two or more ids, so there is something to choose.
// The screen's action handler takes "agent-backend:" + id. The element republishes, with
// notification, whenever the revision notifier it was given fires (each switch of the back-end).
//
// Engine thread only.

#include "editor_builders/data_element.h"

#include "async/notifier.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

struct AgentBackendsSource {
    // The back-end ids in the router's order: the router's ids, a plain agent's own id, or none.
    std::function<QStringList()> backendIds;
    // The active id, or empty text without an agent.
    std::function<QString()> activeId;
    // Fires on every switch of the active back-end.
    std::shared_ptr<ChangeNotifier> revision;
};

class AgentBackendsDataBuilder final : public EditorDataBuilder {
public:
    explicit AgentBackendsDataBuilder(AgentBackendsSource source);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    AgentBackendsSource m_source;
};

} // namespace quorl
