#pragma once

// The design system screen's actions ("design:" and a verb): the token edits and group toggles
// the "DesignSystemData" rows carry, the saved data reload and collection clear of "SavedData",
// and the brand kit commands the screen sends itself.
//
//   design:toggle:<group>              collapses or opens a group
//   design:clear-error                 clears the last edit's error
//   design:set:<mode>:<path>:<value>   writes a token into the project's theme layer of the mode
//   design:unset:<mode>:<path>         removes it from that layer
//   design:kit:apply:<id> | design:kit:detach | design:kit:refresh
//   design:data:reload | design:data:clear:<collection>
//
// Every text with one of these verbs is taken (true); another prefix or verb is not (false), so
// it travels on to the next scope.
//
// Engine thread only.

#include <QString>

#include <functional>

namespace quorl {

class DesignSystemController;
class GuestInspectorBus;

struct DesignSystemActionTargets {
    DesignSystemController* controller = nullptr;
    GuestInspectorBus* inspectorBus = nullptr;
    std::function<void(const QString& kitId)> applyKit;
    std::function<void()> detachKit;
    std::function<void()> refreshKit;
};

[[nodiscard]] bool handleDesignSystemAction(const QString& action,
                                            const DesignSystemActionTargets& targets);

} // namespace quorl
