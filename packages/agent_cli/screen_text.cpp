/*
 * Strips whitespace so that screen text wrapped or spaced differently can still be compared.
 */
#include "agent_cli/screen_text.h"

namespace quorl {

QString withoutWhitespace(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

} // namespace quorl
