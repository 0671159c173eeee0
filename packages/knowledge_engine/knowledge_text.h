#pragma once

// How the knowledge engine's messages name a path, a section or a quote: in double quotes.

#include <QString>

namespace quorl {

[[nodiscard]] inline QString inQuotes(const QString& text)
{
    return u'"' + text + u'"';
}

} // namespace quorl
