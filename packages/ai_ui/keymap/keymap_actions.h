#pragma once

// The key map's action strings, as the settings document and the studio shell send them:
// "keymap:capture:" + id, "keymap:cancel", "keymap:reset:" + id and "keymap:clear-error".
//
// Engine thread only.

#include <QString>

namespace quorl {

class KeymapController;

// Runs a key map action on the controller; false for a string without the "keymap:" prefix or
// with another sub-action.
[[nodiscard]] bool handleKeymapAction(const QString& action, KeymapController& keymap);

} // namespace quorl
