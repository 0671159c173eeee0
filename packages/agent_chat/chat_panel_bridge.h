#pragma once

// What a chat panel hands the home chat that hosts it: the panel's send path and its composer's
// action entry. While the home chat holds one, its sends and composer actions go through the
// panel; the panel takes it back (binds none) when it leaves the screen.
//
// Engine thread only; the callbacks stop doing anything once the panel is gone.

#include "async/task.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

struct ChatPanelBridge {
    // Takes a text to send; answers whether it was taken (false: the draft comes back).
    std::function<Task<bool>(QString text)> send;
    // A composer action ("chat:attach", "agent-backend:" + id, ...); whether it was handled.
    std::function<bool(const QString& action)> handleAction;
};

// Binds a bridge, or unbinds with none.
using ChatPanelBinder = std::function<void(std::optional<ChatPanelBridge> bridge)>;

} // namespace quorl
