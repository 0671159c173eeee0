#include "render/values/data_uri.h"

#include <QStringList>

namespace quorl {

namespace {

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '-' || c == '_';
}

// Strict base64 (standard or URL-safe alphabet, optional padding, blanks ignored); Qt's own
// decoder skips characters it does not know, which would hide a malformed text.
std::optional<QByteArray> decodeBase64(const QByteArray& encoded, qint64 maxBytes)
{
    QByteArray text;
    text.reserve(encoded.size());
    for (char c : encoded) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        text.append(c);
    }
    qsizetype padding = 0;
    while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == '=')
        ++padding;
    const qsizetype significant = text.size() - padding;
    if (padding > 0 && text.size() % 4 != 0)
        return std::nullopt;
    if (significant % 4 == 1)
        return std::nullopt;
    for (qsizetype i = 0; i < significant; ++i) {
        if (!isBase64Character(text[i]))
            return std::nullopt;
    }
    if (significant / 4 * 3 + (significant % 4) > maxBytes)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding |
                                                           QByteArray::AbortOnBase64DecodingErrors);
    }
    if (!decoded || decoded.decoded.size() > maxBytes)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace

std::optional<DataUriParts> splitDataUri(const QString& uri)
{
    if (!uri.startsWith(u"data:", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QString header = uri.sliced(5, comma - 5);
    DataUriParts parts;
    const QStringList fields = header.split(u';');
    parts.mediaType = fields.first().trimmed();
    parts.base64 = fields.size() > 1 && fields.last().trimmed() == u"base64";
    parts.data = uri.sliced(comma + 1);
    return parts;
}

std::optional<QByteArray> decodeDataUri(const DataUriParts& parts, qint64 maxBytes)
{
    // Percent-encoding at most triples a character and base64 adds a third, so a text longer
    // than this cannot decode within the budget and is refused before any copy is made.
    if (parts.data.size() > maxBytes * 4 + 16)
        return std::nullopt;
    if (parts.base64)
        return decodeBase64(QByteArray::fromPercentEncoding(parts.data.toLatin1()), maxBytes);
    QByteArray decoded = QByteArray::fromPercentEncoding(parts.data.toUtf8());
    if (decoded.size() > maxBytes)
        return std::nullopt;
    return decoded;
}

} // namespace quorl
