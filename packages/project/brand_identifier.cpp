/*
 * Filters a name down to ASCII letters, digits and underscores, keeping case and order: "Body
 * Large" becomes "BodyLarge".
 */
#include "project/brand_identifier.h"

namespace quorl {

QString brandIdentifier(QStringView name)
{
    QString identifier;
    for (const QChar c : name.trimmed()) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'_')
            identifier += c;
    }
    return identifier;
}

} // namespace quorl
