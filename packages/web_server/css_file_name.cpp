/*
 * Derives short text identifiers from content alone, so equal input gives equal output.
 */
#include "web_server/css_file_name.h"

#include <QCryptographicHash>

#include <cstdint>

namespace quorl {

QString cssFileName(QStringView css)
{
    std::uint32_t hash = 0x811C9DC5u;
    for (const QChar unit : css) {
        // The XOR comes before the multiplication, which wraps at 32 bits; changing either renames
        // every stylesheet.
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    return QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

QString subresourceIntegrity(QByteArrayView bytes)
{
    return QStringLiteral("sha384-") +
           QString::fromLatin1(
               QCryptographicHash::hash(bytes, QCryptographicHash::Sha384).toBase64());
}

} // namespace quorl
