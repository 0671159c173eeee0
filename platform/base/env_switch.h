#pragma once

#include <QString>

#include <optional>

namespace quorl {

// A boolean environment switch such as QUORL_DEBUG_CONTROL: set when present and not one of
// "0", "false", "no", "off" (compared without case) and not empty.
[[nodiscard]] bool envSwitch(const char* name);

// The variable's text, or nothing when it is unset.
[[nodiscard]] std::optional<QString> envText(const char* name);

} // namespace quorl
