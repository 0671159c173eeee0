/*
 * Binds the builds session to the generic session element. The policy supplies the keys, the
 * output values and the lifecycle slot, the last two read from one session; the factory pairs that
 * policy with the getter that finds the session.
 */
#include "editor_builders/project_builds_data.h"

#include "editor_builders/project_builds_outputs.h"
#include "editor_builders/session_data_element.h"

#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_session.h"

namespace quorl {

namespace {

struct ProjectBuildsDataPolicy {
    using Service = ProjectBuildsSession;
    static constexpr char kViewName[] = "ProjectBuildsDataView";
    static const QStringList& keys() { return projectBuildsDataKeys(); }
    static DataOutputs outputs(const ProjectBuildsSession& session)
    {
        // Durations of unfinished builds end now; they do not advance between notifications.
        return projectBuildsOutputs(session, QDateTime::currentDateTimeUtc());
    }
    static QuorlAsyncState slot(const ProjectBuildsSession& session)
    {
        // A session may have no controller, so that is tested before `loading`; such a session
        // counts as ready, and the listState output then tells the screen what to show, for
        // example "needsLink" or "empty".
        return session.controller() && session.controller()->loading ? QuorlAsyncState::loading
                                                                      : QuorlAsyncState::ready;
    }
    static constexpr bool kKeepsEqualCollections = false;
};

} // namespace

QuorlElementBuilderRef makeProjectBuildsDataBuilder(ProjectBuildsSessionGetter session)
{
    return std::make_shared<SessionDataBuilder<ProjectBuildsDataPolicy>>(u"ProjectBuildsData"_qs,
                                                                         std::move(session));
}

} // namespace quorl
