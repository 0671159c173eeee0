/*
 * Fetches a drawing's markup, running the cheap checks on reference and text before the sanitiser,
 * and as a separate step edits the size in markup by plain text replacement.
 */
#include "web_render/svg_markup.h"

#include "assets/asset_ref.h"
#include "web_render/svg_sanitizer.h"
#include "web_render/web_asset_hooks.h"

#include <QRegularExpression>

namespace quorl {

std::optional<QString> svgMarkup(const std::optional<QString>& source)
{
    const WebAssetHooks::TextReader& reader = WebAssetHooks::current().readAssetText;
    if (!reader || !source)
        return std::nullopt;
    const QuorlAssetRef reference = QuorlAssetRef::parse(source);
    const QuorlProjectAsset* asset = reference.as<QuorlProjectAsset>();
    if (!asset || !asset->path.toLower().endsWith(QLatin1String(".svg")))
        return std::nullopt;
    const std::optional<QString> text = reader(asset->path);
    if (!text)
        return std::nullopt;
    qsizetype start = 0;
    while (start < text->size() && text->at(start).isSpace())
        ++start;
    const QStringView body = QStringView(*text).sliced(start);
    if (!body.startsWith(u"<svg") && !body.startsWith(u"<?xml"))
        return std::nullopt;
    // Project files are outside input: only the drawing itself reaches the page.
    return sanitizeSvg(*text);
}

QString sizedSvg(const QString& markup)
{
    static const QRegularExpression svgTag(QStringLiteral("<svg\\b[^>]*>"));
    static const QRegularExpression sizes(QStringLiteral("\\s(width|height)=\"[^\"]*\""));
    const QRegularExpressionMatch match = svgTag.match(markup);
    // Without a viewBox the drawing has no coordinate box to scale, so its own size is kept.
    if (!match.hasMatch() || !match.captured().contains(QLatin1String("viewBox")))
        return markup;
    QString tag = match.captured();
    // The pattern needs white space before the name, so an attribute such as stroke-width stays.
    tag.remove(sizes);
    // Position 4 is just behind the tag's opening "<svg", so width="24" viewBox="0 0 24 24"
    // becomes width="100%" height="100%" viewBox="0 0 24 24".
    tag.insert(4, QStringLiteral(" width=\"100%\" height=\"100%\""));
    QString out = markup;
    out.replace(match.capturedStart(), match.capturedLength(), tag);
    return out;
}

} // namespace quorl
