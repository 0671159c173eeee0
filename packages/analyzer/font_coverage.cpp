#include "analyzer/font_coverage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quorl {

namespace {

// Big-endian reads that answer none past the end. Offsets are 64-bit, so that no sum of a
// 32-bit offset and a length from the file can wrap.
class FontBytes {
public:
    explicit FontBytes(QByteArrayView bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.data()))
        , m_length(std::uint64_t(bytes.size()))
    {}

    [[nodiscard]] std::uint64_t length() const { return m_length; }
    [[nodiscard]] bool fits(std::uint64_t at, std::uint64_t size) const
    {
        return at <= m_length && size <= m_length - at;
    }
    [[nodiscard]] std::optional<std::uint32_t> u16(std::uint64_t at) const
    {
        if (!fits(at, 2))
            return std::nullopt;
        return std::uint32_t(m_data[at]) << 8 | m_data[at + 1];
    }
    [[nodiscard]] std::optional<std::uint32_t> u32(std::uint64_t at) const
    {
        if (!fits(at, 4))
            return std::nullopt;
        return std::uint32_t(m_data[at]) << 24 | std::uint32_t(m_data[at + 1]) << 16 |
               std::uint32_t(m_data[at + 2]) << 8 | m_data[at + 3];
    }
    [[nodiscard]] bool tagIs(std::uint64_t at, const char (&tag)[5]) const
    {
        return fits(at, 4) && std::memcmp(m_data + at, tag, 4) == 0;
    }

private:
    const unsigned char* m_data;
    std::uint64_t m_length;
};

enum class MapFormat { segments4, groups12 };

// The chosen subtable of the character map. `usable` is false when its records do not fit the
// file: the map exists but covers nothing.
struct CharacterMap {
    MapFormat format = MapFormat::groups12;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    bool usable = false;
};

std::optional<std::uint64_t> cmapTableOffset(const FontBytes& font)
{
    if (font.length() < 12)
        return std::nullopt;
    const std::optional<std::uint32_t> version = font.u32(0);
    if (!version || (*version != 0x00010000 && !font.tagIs(0, "OTTO") && !font.tagIs(0, "true")))
        return std::nullopt;
    const std::optional<std::uint32_t> tableCount = font.u16(4);
    if (!tableCount)
        return std::nullopt;
    for (std::uint64_t i = 0; i < *tableCount; ++i) {
        const std::uint64_t record = 12 + 16 * i;
        if (!font.fits(record, 16))
            return std::nullopt;
        if (font.tagIs(record, "cmap")) {
            const std::optional<std::uint32_t> offset = font.u32(record + 8);
            if (!offset)
                return std::nullopt;
            return *offset;
        }
    }
    return std::nullopt;
}

std::optional<CharacterMap> findCharacterMap(const FontBytes& font)
{
    const std::optional<std::uint64_t> table = cmapTableOffset(font);
    if (!table || !font.fits(*table, 4))
        return std::nullopt;
    const std::optional<std::uint32_t> subtableCount = font.u16(*table + 2);
    if (!subtableCount)
        return std::nullopt;
    std::optional<std::uint64_t> format12;
    std::optional<std::uint64_t> format4;
    for (std::uint64_t j = 0; j < *subtableCount; ++j) {
        const std::uint64_t record = *table + 4 + 8 * j;
        if (!font.fits(record, 8))
            return std::nullopt;
        const std::optional<std::uint32_t> relative = font.u32(record + 4);
        if (!relative)
            return std::nullopt;
        const std::uint64_t subtable = *table + *relative;
        if (!font.fits(subtable, 4))
            continue;
        const std::optional<std::uint32_t> format = font.u16(subtable);
        if (format == 12u && !format12)
            format12 = subtable;
        else if (format == 4u && !format4)
            format4 = subtable;
    }
    CharacterMap map;
    if (format12) {
        const std::optional<std::uint32_t> groups = font.u32(*format12 + 12);
        if (!groups)
            return std::nullopt;
        map.format = MapFormat::groups12;
        map.offset = *format12;
        map.count = *groups;
        map.usable = font.fits(*format12 + 16, 12 * map.count);
        return map;
    }
    if (format4) {
        const std::optional<std::uint32_t> segCountX2 = font.u16(*format4 + 6);
        if (!segCountX2)
            return std::nullopt;
        map.format = MapFormat::segments4;
        map.offset = *format4;
        map.count = *segCountX2;
        map.usable = font.fits(*format4 + 16, 2 * map.count);
        return map;
    }
    return std::nullopt;
}

// Whether the map covers the code point; none when a read fails.
std::optional<bool> mapCovers(const FontBytes& font, const CharacterMap& map, char32_t codePoint)
{
    if (!map.usable)
        return false;
    if (map.format == MapFormat::groups12) {
        for (std::uint64_t g = 0; g < map.count; ++g) {
            const std::uint64_t group = map.offset + 16 + 12 * g;
            const std::optional<std::uint32_t> start = font.u32(group);
            const std::optional<std::uint32_t> end = font.u32(group + 4);
            if (!start || !end)
                return std::nullopt;
            if (*start <= codePoint && codePoint <= *end)
                return true;
        }
        return false;
    }
    if (codePoint > 0xFFFF)
        return false;
    const std::uint64_t segCountX2 = map.count;
    const std::uint64_t segments = segCountX2 / 2;
    for (std::uint64_t s = 0; s < segments; ++s) {
        const std::optional<std::uint32_t> end = font.u16(map.offset + 14 + 2 * s);
        if (!end)
            return std::nullopt;
        if (*end < codePoint)
            continue;
        const std::optional<std::uint32_t> start = font.u16(map.offset + 16 + segCountX2 + 2 * s);
        if (!start)
            return std::nullopt;
        return codePoint >= *start && *start != 0xFFFF;
    }
    return false;
}

struct ScriptSample {
    const char* script;
    char32_t codePoint;
};

constexpr std::array<ScriptSample, 6> kSamples{{{"latin", 65},
                                                {"cyrillic", 1046},
                                                {"greek", 913},
                                                {"arabic", 1575},
                                                {"hebrew", 1488},
                                                {"cjk", 19968}}};

} // namespace

std::optional<QStringList> FontCoverage::scriptsOf(QByteArrayView bytes)
{
    const FontBytes font(bytes);
    const std::optional<CharacterMap> map = findCharacterMap(font);
    if (!map)
        return std::nullopt;
    QStringList scripts;
    for (const ScriptSample& sample : kSamples) {
        const std::optional<bool> covered = mapCovers(font, *map, sample.codePoint);
        if (!covered)
            return std::nullopt;
        if (*covered)
            scripts.append(QString::fromLatin1(sample.script));
    }
    return scripts;
}

std::optional<bool> FontCoverage::covers(QByteArrayView bytes, char32_t codePoint)
{
    const FontBytes font(bytes);
    const std::optional<CharacterMap> map = findCharacterMap(font);
    if (!map)
        return std::nullopt;
    return mapCovers(font, *map, codePoint);
}

} // namespace quorl
