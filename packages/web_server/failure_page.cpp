/*
 * Builds the whole failure page as one string, with its style inline, so showing it needs no
 * second request. The language code picks the texts, and the title, message and error pass through
 * escaped before they are joined with the fixed markup.
 */
#include "web_server/failure_page.h"

namespace quorl {

namespace {

QString escaped(QString text)
{
    // The ampersand goes first: replaced later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    text.replace(u'&', QLatin1String("&amp;"));
    text.replace(u'<', QLatin1String("&lt;"));
    text.replace(u'>', QLatin1String("&gt;"));
    text.replace(u'"', QLatin1String("&quot;"));
    return text;
}

// Inserted unescaped, since a style element's content is raw text and entities would break the
// quoted font name.
const QLatin1String kStyle(
    ":root { color-scheme: light dark; }"
    "body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: "
    "center; font: 15px/1.5 system-ui, -apple-system, \"Segoe UI\", Roboto, sans-serif; "
    "background: #f6f6f8; color: #1f2430; padding: 24px; }"
    "@media (prefers-color-scheme: dark) { body { background: #16181d; color: #e6e8ee; } }"
    "main { max-width: 520px; text-align: center; }"
    "h1 { margin: 0 0 8px; font-size: 19px; font-weight: 600; }"
    "p { margin: 0; opacity: .72; }"
    "pre { margin: 20px 0 0; padding: 12px; text-align: left; overflow: auto; border-radius: "
    "10px; background: rgba(127,127,127,.14); font-size: 12px; }");

} // namespace

QString renderFailurePage(const QString& error, const QString& languageCode)
{
    // Lower-casing and the prefix test accept "RU" and "ru-RU" alike; an empty code gives English.
    const bool russian = languageCode.toLower().startsWith(QLatin1String("ru"));
    const QString title = escaped(russian ? QStringLiteral("Страница недоступна")
                                          : QStringLiteral("This page is unavailable"));
    const QString message = escaped(
        russian ? QStringLiteral("Мы не смогли собрать эту страницу. Попробуйте обновить её чуть "
                                 "позже.")
                : QStringLiteral("We could not build this page. Please try again in a little "
                                 "while."));
    // The error is escaped here, at its only use, inside a pre element that keeps its line breaks.
    // The noindex tag asks search engines not to list the notice in place of the real page.
    return QStringLiteral("<!doctype html>\n<html lang=\"") +
           (russian ? QLatin1String("ru") : QLatin1String("en")) +
           QStringLiteral("\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                          "content=\"width=device-width, initial-scale=1\"><meta name=\"robots\" "
                          "content=\"noindex\"><title>") +
           title + QStringLiteral("</title><style>") + kStyle +
           QStringLiteral("</style></head><body><main><h1>") + title + QStringLiteral("</h1><p>") +
           message + QStringLiteral("</p><pre>") + escaped(error) +
           QStringLiteral("</pre></main></body></html>\n");
}

} // namespace quorl
