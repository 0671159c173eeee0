/*
 * Accepts ids of 1 to 128 ASCII letters, digits, ".", "_" or "-", except "." and "..", which a
 * path would resolve as folder steps.
 */
#include "platform_client/platform_apis.h"

namespace quorl {

bool isSafePlatformId(const QString& id)
{
    if (id.isEmpty() || id.size() > 128 || id == u"." || id == u"..")
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace quorl
