/*
 * Copies text while swapping a few characters for escaped forms; each escape is a small table
 * handed to a shared scan. The scan goes over the UTF-16 units once and copies the stretches
 * between hits whole, either into a new string or onto a caller's buffer. The address check stands
 * apart: it finds the scheme and either returns the address as given or replaces it whole.
 */
#include "web_render/html_text.h"

#include <algorithm>

namespace quorl {

namespace {

// The highest character the table replaces: the letters of most text lie above it.
char16_t highestOf(std::initializer_list<std::pair<QChar, QStringView>> table)
{
    char16_t highest = 0;
    for (const auto& entry : table)
        highest = std::max(highest, entry.first.unicode());
    return highest;
}

// The result points into the caller's table, so it holds only as long as that table does; null
// means the character stays.
const QStringView* replacementOf(QChar c, char16_t highest,
                                 std::initializer_list<std::pair<QChar, QStringView>> table)
{
    // With "&", "<" and ">" the highest is U+003E, so letters are done after one comparison.
    if (c.unicode() > highest)
        return nullptr;
    for (const auto& entry : table) {
        if (c == entry.first)
            return &entry.second;
    }
    return nullptr;
}

// Appends `text` with its replaced characters, copying the stretches between them whole.
void appendReplaced(QString& out, QStringView text,
                    std::initializer_list<std::pair<QChar, QStringView>> table)
{
    const char16_t highest = highestOf(table);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView* replacement = replacementOf(text[i], highest, table);
        if (!replacement)
            continue;
        // For "a&b" the hit at 1 copies "a", adds "&amp;" and sets `copied` to 2; the copy after
        // the loop adds "b".
        out += text.sliced(copied, i - copied);
        out += *replacement;
        copied = i + 1;
    }
    out += text.sliced(copied);
}

// Copies the stretches between replaced characters whole: most text has none at all.
QString replaced(QStringView text, std::initializer_list<std::pair<QChar, QStringView>> table)
{
    QString out;
    const char16_t highest = highestOf(table);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView* replacement = replacementOf(text[i], highest, table);
        if (!replacement)
            continue;
        // The buffer is still null at the first hit only, so it is reserved once, with an eighth
        // to spare: 80 characters reserve 90.
        if (out.isNull())
            out.reserve(text.size() + text.size() / 8);
        out += text.sliced(copied, i - copied);
        out += *replacement;
        copied = i + 1;
    }
    // Each hit sets `copied` to at least 1, so 0 means that nothing was replaced.
    if (copied == 0)
        return text.toString();
    out += text.sliced(copied);
    return out;
}

} // namespace

QString escapeHtmlText(QStringView text)
{
    // Replacements are not scanned again, so "<" gives "&lt;"; text that already reads "&lt;"
    // becomes "&amp;lt;".
    return replaced(text, {{u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}});
}

QString escapeHtmlAttribute(QStringView text)
{
    return replaced(text, {{u'&', u"&amp;"}, {u'"', u"&quot;"}});
}

void appendEscapedHtmlAttribute(QString& out, QStringView text)
{
    appendReplaced(out, text, {{u'&', u"&amp;"}, {u'"', u"&quot;"}});
}

QString escapeHeadText(QStringView text)
{
    return replaced(text, {{u'&', u"&amp;"}, {u'"', u"&quot;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}});
}

QString scriptSafeJson(QStringView json)
{
    return replaced(json,
                    {{u'<', u"\\u003c"}, {QChar(0x2028), u"\\u2028"}, {QChar(0x2029), u"\\u2029"}});
}

QString safeUrl(const QString& url)
{
    // Browsers ignore control characters and blanks inside a scheme ("java\tscript:").
    QString compact;
    compact.reserve(url.size());
    for (const QChar c : url) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7f)
            compact += c;
    }
    const qsizetype colon = compact.indexOf(u':');
    // No colon, or one at the very start, means there is no scheme to judge.
    if (colon <= 0)
        return url;
    const QStringView scheme = QStringView(compact).left(colon);
    // A colon behind one of these belongs to a path, query or fragment, as in "a/b:c", which is a
    // relative address.
    if (scheme.contains(u'/') || scheme.contains(u'?') || scheme.contains(u'#'))
        return url;
    if (scheme.compare(u"data", Qt::CaseInsensitive) == 0) {
        // The test reads the compacted copy, but an accepted address is returned as it came.
        return compact.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)
                   ? url
                   : QStringLiteral("about:blank");
    }
    if (scheme.compare(u"javascript", Qt::CaseInsensitive) == 0 ||
        scheme.compare(u"vbscript", Qt::CaseInsensitive) == 0)
        return QStringLiteral("about:blank");
    return url;
}

} // namespace quorl
