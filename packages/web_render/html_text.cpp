#include "web_render/html_text.h"

namespace quorl {

namespace {

QString replaced(QStringView text, std::initializer_list<std::pair<QChar, QStringView>> table)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        bool done = false;
        for (const auto& [from, to] : table) {
            if (c == from) {
                out += to;
                done = true;
                break;
            }
        }
        if (!done)
            out += c;
    }
    return out;
}

} // namespace

QString escapeHtmlText(QStringView text)
{
    return replaced(text, {{u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}});
}

QString escapeHtmlAttribute(QStringView text)
{
    return replaced(text, {{u'&', u"&amp;"}, {u'"', u"&quot;"}});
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
    if (colon <= 0)
        return url;
    const QStringView scheme = QStringView(compact).left(colon);
    if (scheme.contains(u'/') || scheme.contains(u'?') || scheme.contains(u'#'))
        return url;
    if (scheme.compare(u"data", Qt::CaseInsensitive) == 0) {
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
