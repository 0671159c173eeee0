/*
 * Assembles a compiled page's pieces into one HTML string. The helpers for fonts, styles and data
 * each return a fragment that begins with its own newline, or an empty string when there is
 * nothing to write, so the assembling method appends their results without checks. That method
 * goes from doctype to closing tag in one pass, and the order matters: the theme script comes
 * before the styles, and the data island before the page script. Titles, addresses and the
 * language are escaped on the way in, while ready-made markup and scripts pass through as given.
 */
#include "web_render/compiled_page.h"

#include "assets/asset_mime.h"
#include "base/json.h"
#include "web_render/html_text.h"
#include "web_render/web_scripts.h"

#include <memory>

namespace quorl {

namespace {

// Browsers fetch fonts in CORS mode even from the page's own origin, so without crossorigin the
// preloaded copy would not be reused and the font would be fetched twice.
QString fontPreloads(const QStringList& urls)
{
    QString out;
    for (const QString& url : urls) {
        out += QStringLiteral("\n<link rel=\"preload\" as=\"font\" type=\"") +
               escapeHtmlAttribute(quorlAssetMime(url)) + QStringLiteral("\" href=\"") +
               escapeHtmlAttribute(url) + QStringLiteral("\" crossorigin>");
    }
    return out;
}

QString styles(const QString& css, const std::optional<QStringList>& cssLinks,
               const QHash<QString, QString>& integrity)
{
    if (!cssLinks) {
        if (css.isEmpty())
            return {};
        // A value in the rules that holds "</style" would end the element early; "\/" is the
        // same character to CSS.
        QString guarded = css;
        // The search ignores case because HTML end tags do. With a match at 10, the backslash goes
        // in at 11 and the search resumes at 12, past the "<" already handled, so the loop moves
        // forward and ends.
        for (qsizetype at = guarded.indexOf(QLatin1String("</style"), 0, Qt::CaseInsensitive);
             at >= 0; at = guarded.indexOf(QLatin1String("</style"), at + 2, Qt::CaseInsensitive))
            guarded.insert(at + 1, u'\\');
        return QStringLiteral("\n<style>\n") + guarded + u"\n</style>";
    }
    QString out;
    for (const QString& url : *cssLinks) {
        out +=
            QStringLiteral("\n<link rel=\"stylesheet\" href=\"") + escapeHtmlAttribute(url) + u'"';
        if (const auto hash = integrity.constFind(url); hash != integrity.constEnd())
            out += QStringLiteral(" integrity=\"") + escapeHtmlAttribute(*hash) + u'"';
        out += u'>';
    }
    return out;
}

QString dataIsland(const ValueMap& data)
{
    if (data.empty())
        return {};
    // Data that cannot be encoded leaves the island out; the rest of the document is still
    // written.
    const Result<QString> json = encodeJson(Value(std::make_shared<ValueMap>(data)));
    if (!json)
        return {};
    return QStringLiteral("\n<script type=\"application/json\" id=\"quorl-data\">") +
           scriptSafeJson(*json) + QStringLiteral("</script>");
}

} // namespace

QString jsonLdScript(const QString& text)
{
    return QStringLiteral("\n<script type=\"application/ld+json\">") + scriptSafeJson(text) +
           QStringLiteral("</script>");
}

namespace {

// A page without a heading of its own still names itself once, for the outline screen readers
// offer: its title, as a heading kept off screen, first in its main landmark.
QString withNamedMain(const QString& html, const QString& title)
{
    if (html.contains(QLatin1String("<h1")) || title.trimmed().isEmpty())
        return html;
    const QString heading =
        QStringLiteral("<h1 style=\"position:absolute;width:1px;height:1px;margin:-1px;padding:0;"
                       "overflow:hidden;clip:rect(0,0,0,0);white-space:nowrap;border:0\">") +
        escapeHtmlText(title.trimmed()) + QStringLiteral("</h1>");
    // For "<main id="m"><p>" the heading lands between the two tags, after the first ">" that
    // follows "<main". Without a main element it goes in front of the whole body.
    const qsizetype main = html.indexOf(QLatin1String("<main"));
    const qsizetype opened = main < 0 ? -1 : html.indexOf(u'>', main);
    if (opened < 0)
        return heading + html;
    return html.left(opened + 1) + heading + html.mid(opened + 1);
}

} // namespace

QString CompiledPage::toDocument(const DocumentOptions& options) const
{
    QString out;
    out.reserve(html.size() + css.size() + js.size() + 1024);
    out += QStringLiteral("<!doctype html>\n<html");
    if (!lang.isEmpty())
        out += QStringLiteral(" lang=\"") + escapeHtmlAttribute(lang) + u'"';
    out += QStringLiteral("><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                          "content=\"width=device-width, initial-scale=1\"><title>");
    // The fallback stands in for an absent title only; a title set to an empty string stays empty.
    out += escapeHeadText(title.value_or(options.fallbackTitle));
    out += QStringLiteral("</title>");
    if (description && !description->trimmed().isEmpty()) {
        out += QStringLiteral("<meta name=\"description\" content=\"") +
               escapeHeadText(description->trimmed()) + QStringLiteral("\">");
    }
    out += options.head;
    out += fontPreloads(options.preloadFonts.value_or(preloadFonts));
    // The script runs before the styles are parsed, so a stored theme applies from the first paint
    // instead of flashing the default one. Reading localStorage can throw when storage is blocked,
    // hence the catch. Pages whose CSS has no theme selector skip it.
    if (options.switchesTheme && css.contains(QLatin1String("[data-theme="))) {
        out += QStringLiteral(
            "\n<script>try{var _t=localStorage.getItem('quorl-theme');if(_t)document."
            "documentElement.dataset.theme=_t}catch(e){}</script>");
    }
    out += styles(css, options.cssLinks, options.linkIntegrity);
    if (!localeRuntime.isEmpty())
        out += QStringLiteral("\n<script>") + localeRuntime + QStringLiteral("</script>");
    for (const QString& text : jsonLd)
        out += jsonLdScript(text);
    out += QStringLiteral("</head>\n<body>\n");
    out += withNamedMain(html, title.value_or(options.fallbackTitle));
    if (options.scripts) {
        for (const AuthorScript& script : *options.scripts)
            out += u'\n' + authorScriptTag(script);
        if (html.contains(QLatin1String("data-quorl-html"))) {
            out += QStringLiteral("\n<script>") +
                   leanScript(webScript(QStringLiteral("embed_runtime.js"))) +
                   QStringLiteral("</script>");
        }
    }
    if (options.analytics) {
        out += QStringLiteral("\n<script>\n") + analyticsRuntimeJs(options.analytics->toJs()) +
               QStringLiteral("</script>");
    }
    // The data island and the page script close the body (not after it, where the parser would
    // move them anyway): they still follow every element, so the script finds them all.
    out += dataIsland(data);
    if (!js.isEmpty())
        out += QStringLiteral("\n<script>\n") + js + QStringLiteral("\n</script>");
    out += QStringLiteral("\n</body>\n</html>\n");
    return out;
}

} // namespace quorl
