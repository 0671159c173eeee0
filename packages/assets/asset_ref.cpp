/*
 * Sorts the text of a media reference into one of four kinds and turns a project path back into a
 * request address. QuorlAssetRef::parse hands the text to classify, which looks for a leading
 * "//", then for a scheme, and reads what has neither as a project path. Refusals go through
 * invalid, which pairs the untrimmed text with a Russian reason built by the small helpers at the
 * top. The outcome is one variant value, which toDebugString takes apart again.
 */
#include "assets/asset_ref.h"

#include "assets/asset_mime.h"

#include <QStringList>

namespace quorl {

namespace {

QString emptyReferenceReason()
{
    return QStringLiteral("ссылка пустая — на этом месте ничего не отрисуется");
}

QString backslashReason()
{
    return QStringLiteral("разделитель пути — \"/\", а не \"\\\"");
}

QString emptySegmentReason()
{
    return QStringLiteral("в пути пустой сегмент — такого файла в проекте нет");
}

QString outsideRootReason()
{
    return QStringLiteral("путь выходит за корень проекта: в редакторе он открывается с диска, а в "
                          "опубликованном проекте такого файла нет вовсе — снимок его не берёт");
}

QString hiddenSegmentReason(const QString& segment)
{
    return QStringLiteral("сегмент \"") + segment +
           QStringLiteral("\" начинается с точки — такие файлы в снимок проекта не попадают");
}

QString inlineDataReason()
{
    return QStringLiteral("встроенные данные не разбираются");
}

QString foreignSchemeReason(const QString& scheme)
{
    return QStringLiteral("схема \"") + scheme +
           QStringLiteral(":\" никуда не ведёт за пределами машины автора");
}

QString badAddressReason()
{
    return QStringLiteral("адрес не разбирается как ссылка");
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isSchemeCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}

// The lower-case scheme of a reference: the text before its first ":", when that is an ASCII
// letter followed by letters, digits, "+", "-" or ".".
std::optional<QString> schemeOf(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    // A text with no colon, or with one at the very start, has no scheme and goes on to the
    // project path rules. "C:/a.png" does have one, "c", so classify refuses it as a foreign
    // scheme.
    if (colon <= 0 || !isAsciiLetter(text[0]))
        return std::nullopt;
    // In "img/a:b.png" the "/" stands before the colon and is no scheme character, so the text is
    // still read as a project path.
    for (qsizetype i = 1; i < colon; ++i) {
        if (!isSchemeCharacter(text[i]))
            return std::nullopt;
    }
    return text.first(colon).toLower();
}

// Generic URI syntax, tolerant of characters that a browser would escape (inline SVG data holds
// blanks and angle brackets); hosts and ports must still be well formed.
std::optional<QUrl> parseUri(const QString& text)
{
    QUrl uri(text, QUrl::TolerantMode);
    if (!uri.isValid())
        return std::nullopt;
    return uri;
}

QuorlInvalidAsset invalid(const QString& raw, QString reason)
{
    return QuorlInvalidAsset{raw, std::move(reason)};
}

QuorlAssetRef::Kind parseNetworkAddress(const QString& raw, const QString& address)
{
    // The address may differ from the raw text by an added "https:"; a refusal quotes the raw
    // text, so the user sees what was written.
    if (std::optional<QUrl> uri = parseUri(address))
        return QuorlNetworkAsset{std::move(*uri)};
    return invalid(raw, badAddressReason());
}

QuorlAssetRef::Kind parseProjectPath(const QString& raw, const QString& text)
{
    if (text.contains(u'\\'))
        return invalid(raw, backslashReason());
    // Only one leading "/" is dropped, so "/a.png" and "a.png" give the same path, while a lone
    // "/" becomes empty and is reported as an empty reference.
    const QString path = text.startsWith(u'/') ? text.sliced(1) : text;
    if (path.isEmpty())
        return invalid(raw, emptyReferenceReason());
    // The split keeps empty parts, so "a//b.png" and "a/" are both refused here.
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty())
            return invalid(raw, emptySegmentReason());
        // This test must come before the one for a leading dot, which "." and ".." would also
        // meet, giving the wrong reason. Nothing is resolved first: "a/../b.png" is refused
        // although it would stay inside the project.
        if (segment == u"." || segment == u"..")
            return invalid(raw, outsideRootReason());
        if (segment.startsWith(u'.'))
            return invalid(raw, hiddenSegmentReason(segment));
    }
    // The path is kept without percent-decoding, so "a%20b.png" means a file with that literal
    // name.
    return QuorlProjectAsset{path};
}

QuorlAssetRef::Kind classify(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return invalid(raw, emptyReferenceReason());
    // This has to be tested before the project path rules, which drop a single "/" and would then
    // report an empty segment.
    if (text.startsWith(u"//"))
        return parseNetworkAddress(raw, QStringLiteral("https:") + text);
    const std::optional<QString> scheme = schemeOf(text);
    if (!scheme)
        return parseProjectPath(raw, text);
    if (*scheme == u"http" || *scheme == u"https")
        return parseNetworkAddress(raw, text);
    if (*scheme == u"data") {
        if (std::optional<QUrl> uri = parseUri(text))
            return QuorlInlineAsset{std::move(*uri)};
        return invalid(raw, inlineDataReason());
    }
    return invalid(raw, foreignSchemeReason(*scheme));
}

} // namespace

QString QuorlProjectAsset::url() const
{
    // Characters a path segment may hold as they are; "+" is encoded too, since form decoders
    // read it as a blank.
    static const QByteArray kKeptInSegments = QByteArrayLiteral("!$&'()*,;=:@");
    QString url;
    // Encoding each segment on its own keeps the separators as they are: "a b/c+d.png" becomes
    // "/a%20b/c%2Bd.png".
    for (const QString& segment : path.split(u'/')) {
        url += u'/';
        url += QString::fromLatin1(QUrl::toPercentEncoding(segment, kKeptInSegments));
    }
    return url;
}

QString QuorlProjectAsset::extension() const
{
    return quorlAssetExtension(path);
}

QuorlAssetRef QuorlAssetRef::parse(const std::optional<QString>& text)
{
    return QuorlAssetRef(classify(text.value_or(QString())));
}

QString QuorlAssetRef::toDebugString() const
{
    if (const auto* project = as<QuorlProjectAsset>())
        return QStringLiteral("QuorlProjectAsset(") + project->path + u')';
    if (const auto* network = as<QuorlNetworkAsset>())
        return QStringLiteral("QuorlNetworkAsset(") + network->uri.toString() + u')';
    // Only the scheme is printed, which keeps the data itself out of the text.
    if (const auto* inlineData = as<QuorlInlineAsset>())
        return QStringLiteral("QuorlInlineAsset(") + inlineData->uri.scheme() + u')';
    // std::get throws on another kind; the three branches above have ruled the others out, so a
    // new kind in the variant needs its own branch before this line.
    const auto& broken = std::get<QuorlInvalidAsset>(m_kind);
    return QStringLiteral("QuorlInvalidAsset(\"") + broken.raw + QStringLiteral("\": ") +
           broken.reason + u')';
}

} // namespace quorl
