/*
 * Hashes a key text to a repeatable number and uses its remainder as an index into a fixed table
 * of colour pairs; also formats a local-time date label.
 */
#include "ai_ui/projects/cover_palette.h"

#include <array>

namespace quorl {

namespace {

// Picked by position: reordering rows changes the colours that existing keys get. Rows 0 to 5
// serve both pickers.
constexpr std::array<std::array<std::uint32_t, 2>, 12> kCovers = {{
    {0xFF6938EF, 0xFF9B8AFB},
    {0xFF29C467, 0xFF9B8AFB},
    {0xFFF5A524, 0xFFE35B5B},
    {0xFF2563EB, 0xFF14B8A6},
    {0xFF9B8AFB, 0xFF29C467},
    {0xFFE35B5B, 0xFFF5A524},
    {0xFF6938EF, 0xFF29C467},
    {0xFF14B8A6, 0xFF2563EB},
    {0xFF9B8AFB, 0xFFF5A524},
    {0xFF29C467, 0xFF2563EB},
    {0xFF6938EF, 0xFFE35B5B},
    {0xFFF5A524, 0xFF9B8AFB},
}};

CoverGradient coverAt(std::size_t index)
{
    return {tk::Color(kCovers[index][0]), tk::Color(kCovers[index][1])};
}

} // namespace

std::uint32_t coverStringHash(const QString& key)
{
    std::uint32_t h = 0;
    for (const QChar c : key) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    // An empty key skips the loop and leaves 0, which becomes 1 and so picks the second row.
    return h == 0 ? 1 : h;
}

CoverGradient coverPalette(const QString& key)
{
    return coverAt(coverStringHash(key) % 6);
}

CoverGradient templateCoverPalette(const QString& templateId)
{
    return coverAt(coverStringHash(templateId) % 12);
}

QString catalogDateLabel(const QDateTime& time)
{
    const QDate date = time.toLocalTime().date();
    return QString::number(date.day()) + u'.' + QString::number(date.month()) + u'.' +
           QString::number(date.year());
}

} // namespace quorl
