#pragma once

// Whether other routes of the editor's navigators lie over the preview panel, or are about to
// leave it: a dialog or page pushed over the panel's route, a route above it still running its
// entrance or exit, a route of the panel's navigators being popped. While it says yes, the panel
// shows its still picture in place of the live view (preview_cover_snapshot.h).
//
// The panel calls syncTo() with its own context whenever its dependencies change; the cover then
// watches the modal routes enclosing the panel (innermost first), their animations and their
// navigators' stacks, and the engine's navigation tick. While covered it looks again after every
// frame that comes (it asks for none), so it turns no as soon as the last transition has ended.
// Engine thread only.

#include "async/notifier.h"
#include "async/lifetime.h"
#include "async/subscription.h"

#include <vector>

namespace tk {
class BuildContext;
class ModalRoute;
class NavigatorState;
} // namespace tk

namespace quorl {

// One watched route: how far the route above it is in (0 when none), whether it is the top of
// its navigator, and whether its own or the route above's animation is running.
struct RouteCoverRecord {
    double covering = 0;
    bool current = true;
    bool moving = false;
    friend bool operator==(const RouteCoverRecord&, const RouteCoverRecord&) = default;
};

// The modal route enclosing `context`, then the one enclosing that route's navigator, and so on
// outwards.
[[nodiscard]] std::vector<tk::ModalRoute*> enclosingModalRoutes(tk::BuildContext& context);

// Covered when a route of the watched navigators is leaving, or a record is not current, or is
// current and covered by the route above, or current, uncovered and moving.
[[nodiscard]] bool previewCoveredByRoutes(const std::vector<RouteCoverRecord>& records,
                                          bool leaving);

// The record of `route` in its navigator now.
[[nodiscard]] RouteCoverRecord routeCoverRecordOf(const tk::ModalRoute& route);

class PreviewRouteCover final : public ValueNotifier<bool> {
public:
    PreviewRouteCover();
    ~PreviewRouteCover() override;
    PreviewRouteCover(const PreviewRouteCover&) = delete;
    PreviewRouteCover& operator=(const PreviewRouteCover&) = delete;

    void syncTo(tk::BuildContext& context);
    // Stops all listening; the value stays as it was.
    void dispose();

private:
    void watch(const std::vector<tk::ModalRoute*>& routes);
    void unwatchAnimations();
    void recompute();
    void recheckNextFrame();

    std::vector<tk::ModalRoute*> m_routes;
    std::vector<Subscription> m_listening;
    Subscription m_tick;
    bool m_recheckScheduled = false;
    bool m_disposed = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
