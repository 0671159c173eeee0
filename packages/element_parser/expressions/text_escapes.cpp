/*
 * Replaces the escapes of quoted text in one pass from left to right, so a character that an
 * escape produced is not read again as the start of another.
 */
#include "element_parser/expressions/text_escapes.h"

namespace quorl {

QString quorlUnescapeValue(const QString& text)
{
    if (!text.contains(u'\\'))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // A backslash at the very end has no partner; the length check keeps text[i + 1] in range
        // and lets it be copied.
        if (c == u'\\' && i + 1 < text.size()) {
            QChar next = text[i + 1];
            if (next == u'"' || next == u'\'' || next == u'\\') {
                result.append(next);
                ++i;
                continue;
            }
            if (next == u'n') {
                result.append(u'\n');
                ++i;
                continue;
            }
        }
        // Any other backslash stays, and the character after it is read normally.
        result.append(c);
    }
    return result;
}

} // namespace quorl
