#include "web_render/asset_url.h"

#include "assets/asset_ref.h"
#include "web_render/element_read.h"
#include "web_render/web_asset_hooks.h"

#include <QHash>

namespace quorl {

namespace {

bool isLowerHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// The characters after the host that no form of URL escaping touches.
bool isPlainPathCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'.' || c == u'_' || c == u'~' || c == u'/' || c == u'=' || c == u'&';
}

// Whether a network address is already written the way QUrl would print it fully encoded, so it
// need not be parsed and printed again: "http" or "https" in lower case, a host of lower-case
// DNS labels whose last label starts with a letter (no IP address, port, user or encoded
// international name), then only characters that are never escaped or normalised, with at most
// one "?" and one "#" in that order. Anything else takes the full parse.
bool isPlainNetworkAddress(const QString& text)
{
    qsizetype at = 0;
    if (text.startsWith(QLatin1String("https://")))
        at = 8;
    else if (text.startsWith(QLatin1String("http://")))
        at = 7;
    else
        return false;
    const qsizetype hostStart = at;
    qsizetype labelStart = at;
    while (at < text.size() && text[at] != u'/' && text[at] != u'?' && text[at] != u'#') {
        const QChar c = text[at];
        if (!isLowerHostCharacter(c))
            return false;
        if (c == u'.') {
            if (at == labelStart || at - labelStart > 63 || text[labelStart] == u'-' ||
                text[at - 1] == u'-')
                return false;
            labelStart = at + 1;
        }
        ++at;
    }
    if (at == hostStart || at == labelStart || at - labelStart > 63 || text[at - 1] == u'-' ||
        !(text[labelStart] >= u'a' && text[labelStart] <= u'z') ||
        QStringView(text).sliced(hostStart, at - hostStart).contains(QLatin1String("xn--")))
        return false;
    bool query = false;
    bool fragment = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == u'?' && !query && !fragment)
            query = true;
        else if (c == u'#' && !fragment)
            fragment = true;
        else if (!isPlainPathCharacter(c))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> quorlAssetUrl(const std::optional<QString>& reference)
{
    if (reference && isPlainNetworkAddress(*reference))
        return *reference;
    const QuorlAssetRef parsed = QuorlAssetRef::parse(reference);
    if (const auto* project = parsed.as<QuorlProjectAsset>()) {
        if (const WebAssetHooks::AssetNotice& notice = WebAssetHooks::current().onAssetUrl)
            notice(project->path);
        return project->url();
    }
    if (const auto* network = parsed.as<QuorlNetworkAsset>())
        return network->uri.toString(QUrl::FullyEncoded);
    if (const auto* inlineData = parsed.as<QuorlInlineAsset>())
        return inlineData->uri.toString(QUrl::FullyEncoded);
    return std::nullopt;
}

std::optional<QString> quorlAlignmentToCss(const std::optional<QString>& name)
{
    static const QHash<QString, QString> positions = {
        {QStringLiteral("topLeft"), QStringLiteral("left top")},
        {QStringLiteral("topStart"), QStringLiteral("left top")},
        {QStringLiteral("topCenter"), QStringLiteral("center top")},
        {QStringLiteral("topRight"), QStringLiteral("right top")},
        {QStringLiteral("topEnd"), QStringLiteral("right top")},
        {QStringLiteral("centerLeft"), QStringLiteral("left center")},
        {QStringLiteral("centerStart"), QStringLiteral("left center")},
        {QStringLiteral("center"), QStringLiteral("center")},
        {QStringLiteral("centerRight"), QStringLiteral("right center")},
        {QStringLiteral("centerEnd"), QStringLiteral("right center")},
        {QStringLiteral("bottomLeft"), QStringLiteral("left bottom")},
        {QStringLiteral("bottomStart"), QStringLiteral("left bottom")},
        {QStringLiteral("bottomCenter"), QStringLiteral("center bottom")},
        {QStringLiteral("bottomRight"), QStringLiteral("right bottom")},
        {QStringLiteral("bottomEnd"), QStringLiteral("right bottom")},
    };
    if (!name)
        return std::nullopt;
    const auto found = positions.find(*name);
    if (found == positions.end())
        return std::nullopt;
    return *found;
}

std::optional<QString> quorlImageSource(const QuorlElement& element)
{
    if (std::optional<QString> source = ElementRead::strAt(element, QStringLiteral("src")))
        return source;
    if (std::optional<QString> source = ElementRead::strAt(element, QStringLiteral("url")))
        return source;
    return ElementRead::strAt(element, 0);
}

} // namespace quorl
