/*
 * Reads a font's character map to tell which code points, and through sample characters which
 * scripts, it covers. Both public functions first locate a subtable with findCharacterMap and then
 * ask mapCovers about single code points. An empty optional means that the map could not be read,
 * while false or an empty list means that it was read and covers nothing asked for.
 */
#include "analyzer/font_coverage.h"

#include "analyzer/font_bytes.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quorl {

namespace {

enum class MapFormat { segments4, groups12 };

// The chosen subtable of the character map. `usable` is false when its records do not fit the
// file: the map exists but covers nothing.
struct CharacterMap {
    MapFormat format = MapFormat::groups12;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    bool usable = false;
};

// Keeps the first subtable of each format and prefers format 12 wherever it stands in the table,
// because its groups hold 32-bit code points and format 4 ends at 0xFFFF.
std::optional<CharacterMap> findCharacterMap(const FontBytes& font)
{
    const std::optional<std::uint64_t> table = fontTableOffset(font, "cmap");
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
        // Subtable offsets count from the start of the table, not of the file. A subtable beyond
        // the file is skipped, whereas a directory record beyond it makes the whole map
        // unreadable.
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
        // The groups follow a 16-byte header and take 12 bytes each; a 32-bit count times 12
        // cannot wrap in 64 bits.
        map.usable = font.fits(*format12 + 16, 12 * map.count);
        return map;
    }
    if (format4) {
        const std::optional<std::uint32_t> segCountX2 = font.u16(*format4 + 6);
        if (!segCountX2)
            return std::nullopt;
        map.format = MapFormat::segments4;
        map.offset = *format4;
        // For this format the count is the doubled number of segments, which is also the byte
        // length of each array.
        map.count = *segCountX2;
        // Covers the end and start codes, the only arrays read here. With a count of 4 the end
        // codes take bytes 14 to 17 and the start codes 20 to 23, so 16 + 8 = 24 bytes must fit.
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
        // Segments are ordered by end code, so the first one that ends at or after the code point
        // is the only candidate. With segments 32–126 and 1040–1103, both 1046 and 913 reach the
        // second: 1046 is covered, 913 is not.
        if (*end < codePoint)
            continue;
        const std::optional<std::uint32_t> start = font.u16(map.offset + 16 + segCountX2 + 2 * s);
        if (!start)
            return std::nullopt;
        // A segment that starts at 0xFFFF is the map's closing marker and does not count as
        // coverage.
        return codePoint >= *start && *start != 0xFFFF;
    }
    return false;
}

struct ScriptSample {
    const char* script;
    char32_t codePoint;
};

// One code point speaks for its whole script: a font with 1046 counts as cyrillic even if it lacks
// other letters. The order here is the order of the scripts in the result.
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
        // One failed read discards the scripts found so far, so that a partial list is not taken
        // for a full answer.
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
