#pragma once

// The scroll engine's "[SCROLL]" lines: one line per decision of a view or its coordinator.

#include "base/log_sink.h"

#include <QString>

namespace quorl {

inline void logScroll(const QString& line)
{
    logEvent(LogLevel::Debug, u"SCROLL", line);
}

inline QString scrollBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace quorl
