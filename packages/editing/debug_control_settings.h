#pragma once

// The settings of the debug control server, read from the environment each time they are used.

#include <QProcessEnvironment>

namespace quorl {

inline constexpr quint16 kDefaultDebugControlPort = 53999;

// QUORL_DEBUG_CONTROL turns the server on when it holds a true value: "1", "true", "yes" or
// "on", compared without case after trimming. Anything else (unset, empty, "0", "off", an unknown
// word) keeps it off, so a mistyped value never opens the port.
[[nodiscard]] bool debugControlEnabledIn(const QProcessEnvironment& environment);

// QUORL_DEBUG_CONTROL_PORT, trimmed, as a decimal port from 1 to 65535; 53999 otherwise.
[[nodiscard]] quint16 debugControlPortFrom(const QProcessEnvironment& environment);

} // namespace quorl
