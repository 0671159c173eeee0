#include "visual_edit/edit_log.h"

#include "base/log_sink.h"

namespace quorl {

void logEditLine(const QString& message)
{
    // The sink writes the tag in brackets before the message.
    logEvent(LogLevel::Warning, u"edit", message);
}

} // namespace quorl
