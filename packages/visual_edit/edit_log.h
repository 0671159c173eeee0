#pragma once

// The debug lines of visual editing: "[edit] " and the message.

#include <QString>

namespace quorl {

void logEditLine(const QString& message);

} // namespace quorl
