#include "web_server/css_file_name.h"

#include <cstdint>

namespace quorl {

QString cssFileName(QStringView css)
{
    std::uint32_t hash = 0x811C9DC5u;
    for (const QChar unit : css) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    return QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

} // namespace quorl
