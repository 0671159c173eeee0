/*
 * Lists the names that an icon font draws as single glyphs through its ligatures. The walk goes
 * from the GSUB table's lookup list through its lookups and subtables to each ligature, whose
 * component glyphs are turned back into characters with the inverted character map. A failed read
 * ends the table at hand but keeps the names already found. Counters shared by the whole walk
 * bound the work, since offsets in a font may point many times at the same data.
 */
#include "icon_font/icon_font_glyphs.h"

#include "analyzer/font_bytes.h"

#include <hb.h>

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

namespace quorl {

namespace {

// Lookup types of the OpenType GSUB table: 4 replaces several glyphs with one, and 7 wraps a
// lookup of another type.
constexpr std::uint32_t kLigatureLookup = 4;
constexpr std::uint32_t kExtensionLookup = 7;
// Bounds of the work one font may ask for.
constexpr std::uint64_t kMaxCoverageGlyphs = 65536;
// Counts ligature records visited, not different names, so records reached again through shared
// offsets count again.
constexpr std::uint64_t kMaxLigatures = 262144;
// Glyphs and ligatures visited over the whole font, across every lookup and subtable.
constexpr std::uint64_t kMaxSteps = std::uint64_t(4) << 20;

// Only decides which of several characters stands for a glyph. Names may still hold other
// characters.
bool isNameCharacter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_';
}

// Which character spells a glyph: the character map read through HarfBuzz, inverted.
QHash<std::uint32_t, char32_t> glyphLetters(QByteArrayView bytes)
{
    QHash<std::uint32_t, char32_t> letters;
    using Blob = std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)>;
    using Face = std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)>;
    using Font = std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)>;
    using Set = std::unique_ptr<hb_set_t, decltype(&hb_set_destroy)>;
    // HarfBuzz reads the bytes in place here, so they must stay valid until the handles below are
    // released at the end of the function.
    const Blob blob(hb_blob_create(bytes.data(), unsigned(bytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr),
                    hb_blob_destroy);
    const Face face(hb_face_create(blob.get(), 0), hb_face_destroy);
    const Font font(hb_font_create(face.get()), hb_font_destroy);
    const Set unicodes(hb_set_create(), hb_set_destroy);
    hb_face_collect_unicodes(face.get(), unicodes.get());
    // This start value makes hb_set_next begin with the smallest code point; each later call goes
    // on from the one in `unicode`.
    hb_codepoint_t unicode = HB_SET_VALUE_INVALID;
    while (hb_set_next(unicodes.get(), &unicode)) {
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(font.get(), unicode, &glyph))
            continue;
        // If 'A' (65) and 'a' (97) share a glyph, 'A' is stored first and 'a' then replaces it. A
        // third character for that glyph changes nothing.
        const auto known = letters.find(glyph);
        if (known == letters.end()) {
            letters.insert(glyph, char32_t(unicode));
            continue;
        }
        // Code points come in rising order: a later one wins only as the first name character.
        if (!isNameCharacter(*known) && isNameCharacter(char32_t(unicode)))
            *known = char32_t(unicode);
    }
    return letters;
}

// The glyphs of a coverage table in coverage-index order.
std::vector<std::uint32_t> coverageGlyphs(const FontBytes& font, std::uint64_t at,
                                          std::uint64_t& steps)
{
    std::vector<std::uint32_t> glyphs;
    const std::optional<std::uint32_t> format = font.u16(at);
    const std::optional<std::uint32_t> count = font.u16(at + 2);
    if (!format || !count)
        return glyphs;
    // Format 1 lists the glyphs one by one, so the position in the list is the coverage index.
    if (*format == 1) {
        for (std::uint64_t i = 0; i < *count && ++steps <= kMaxSteps; ++i) {
            const std::optional<std::uint32_t> glyph = font.u16(at + 4 + 2 * i);
            if (!glyph)
                return {};
            glyphs.push_back(*glyph);
        }
        return glyphs;
    }
    if (*format != 2)
        return glyphs;
    // Format 2 holds ranges of six bytes each. A range from glyph 10 to 12 with start index 3 puts
    // 10, 11 and 12 at the indexes 3, 4 and 5.
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t record = at + 4 + 6 * i;
        const std::optional<std::uint32_t> first = font.u16(record);
        const std::optional<std::uint32_t> last = font.u16(record + 2);
        const std::optional<std::uint32_t> startIndex = font.u16(record + 4);
        if (!first || !last || !startIndex)
            return {};
        // The counter is wider than the 16-bit fields, so a range ending at 65535 still ends the
        // loop. A range whose last glyph is below its first adds nothing.
        for (std::uint32_t glyph = *first; glyph <= *last; ++glyph) {
            if (++steps > kMaxSteps)
                return glyphs;
            const std::uint64_t index = *startIndex + (glyph - *first);
            if (index >= kMaxCoverageGlyphs)
                return glyphs;
            // Ranges may leave gaps or come out of order, so the list grows up to the index needed
            // and gaps hold glyph 0.
            if (glyphs.size() <= index)
                glyphs.resize(index + 1, 0);
            glyphs[index] = glyph;
        }
    }
    return glyphs;
}

// Collects names during one walk over a font. It keeps references to the font and the letters, so
// both must outlive it. The step counters are not reset between lookups.
class LigatureReader {
public:
    LigatureReader(const FontBytes& font, const QHash<std::uint32_t, char32_t>& letters)
        : m_font(font)
        , m_letters(letters)
    {}

    // Moves the list out, so it can be called only on a reader that is being given up.
    QStringList names() && { return std::move(m_names); }

    // Goes straight to the lookup list, whose offset is at byte 8, and skips scripts and features.
    // A ligature is therefore found whichever feature turns it on.
    void readGsub(std::uint64_t gsub)
    {
        const std::optional<std::uint32_t> lookupList = m_font.u16(gsub + 8);
        if (!lookupList)
            return;
        const std::uint64_t list = gsub + *lookupList;
        const std::optional<std::uint32_t> lookupCount = m_font.u16(list);
        if (!lookupCount)
            return;
        for (std::uint64_t i = 0; i < *lookupCount; ++i) {
            const std::optional<std::uint32_t> offset = m_font.u16(list + 2 + 2 * i);
            if (!offset)
                return;
            readLookup(list + *offset);
        }
    }

private:
    void readLookup(std::uint64_t lookup)
    {
        const std::optional<std::uint32_t> type = m_font.u16(lookup);
        const std::optional<std::uint32_t> subtables = m_font.u16(lookup + 4);
        if (!type || !subtables || (*type != kLigatureLookup && *type != kExtensionLookup))
            return;
        // Each subtable costs a step even if it turns out empty, so a long list of useless ones
        // also runs into the bound.
        for (std::uint64_t i = 0; i < *subtables && ++m_steps <= kMaxSteps; ++i) {
            const std::optional<std::uint32_t> offset = m_font.u16(lookup + 6 + 2 * i);
            if (!offset)
                return;
            const std::uint64_t subtable = lookup + *offset;
            if (*type == kLigatureLookup) {
                readLigatures(subtable);
                continue;
            }
            // An extension names its real type and holds a 32-bit offset to the subtable.
            const std::optional<std::uint32_t> realType = m_font.u16(subtable + 2);
            const std::optional<std::uint32_t> extension = m_font.u32(subtable + 4);
            // Only a wrapped ligature lookup is followed. An extension inside an extension is
            // skipped, so the walk cannot go round in circles.
            if (realType == kLigatureLookup && extension)
                readLigatures(subtable + *extension);
        }
    }

    void readLigatures(std::uint64_t subtable)
    {
        const std::optional<std::uint32_t> format = m_font.u16(subtable);
        const std::optional<std::uint32_t> coverage = m_font.u16(subtable + 2);
        const std::optional<std::uint32_t> setCount = m_font.u16(subtable + 4);
        // An empty optional also differs from 1, so a failed read of the format ends here too.
        if (format != 1u || !coverage || !setCount)
            return;
        const std::vector<std::uint32_t> firsts = coverageGlyphs(m_font, subtable + *coverage, m_steps);
        // Set number s belongs to the glyph with coverage index s, which is the first component of
        // its ligatures. The shorter of the two lists ends the loop.
        for (std::uint64_t s = 0; s < *setCount && s < firsts.size(); ++s) {
            const std::optional<std::uint32_t> setOffset = m_font.u16(subtable + 6 + 2 * s);
            if (!setOffset)
                return;
            readLigatureSet(firsts[s], subtable + *setOffset);
        }
    }

    void readLigatureSet(std::uint32_t first, std::uint64_t set)
    {
        const std::optional<std::uint32_t> count = m_font.u16(set);
        if (!count)
            return;
        for (std::uint64_t l = 0; l < *count; ++l) {
            // Once a bound is passed it stays passed, so each set visited later stops at its first
            // ligature.
            if (++m_ligaturesRead > kMaxLigatures || ++m_steps > kMaxSteps)
                return;
            const std::optional<std::uint32_t> offset = m_font.u16(set + 2 + 2 * l);
            if (!offset)
                return;
            readLigature(first, set + *offset);
        }
    }

    void readLigature(std::uint32_t first, std::uint64_t ligature)
    {
        const std::optional<std::uint32_t> components = m_font.u16(ligature + 2);
        if (!components || *components < 1)
            return;
        QString name;
        if (!appendLetter(name, first))
            return;
        // The count includes the first glyph, which comes from the coverage table. A count of 3
        // thus means two stored glyphs, at bytes 4 and 6. One glyph without a letter drops the
        // whole name.
        for (std::uint64_t c = 1; c < *components; ++c) {
            const std::optional<std::uint32_t> glyph = m_font.u16(ligature + 4 + 2 * (c - 1));
            if (!glyph || !appendLetter(name, *glyph))
                return;
        }
        // The set finds repeats quickly, while the list keeps the order in which names were first
        // met.
        if (!m_seen.contains(name)) {
            m_seen.insert(name);
            m_names.append(name);
        }
    }

    bool appendLetter(QString& name, std::uint32_t glyph) const
    {
        const auto letter = m_letters.constFind(glyph);
        if (letter == m_letters.constEnd())
            return false;
        // Converts from UCS-4 because a character above U+FFFF takes two units in a QString.
        name.append(QString::fromUcs4(&*letter, 1));
        return true;
    }

    const FontBytes& m_font;
    const QHash<std::uint32_t, char32_t>& m_letters;
    QStringList m_names;
    QSet<QString> m_seen;
    std::uint64_t m_ligaturesRead = 0;
    std::uint64_t m_steps = 0;
};

} // namespace

QStringList IconFontGlyphs::ligatureNames(QByteArrayView bytes)
{
    const FontBytes font(bytes);
    const std::optional<std::uint64_t> gsub = fontTableOffset(font, "GSUB");
    // The ten bytes reach just past the lookup list offset at byte 8. Without a character map no
    // glyph could be given a letter, so its absence ends the work early.
    if (!gsub || !fontTableOffset(font, "cmap") || !font.fits(*gsub, 10))
        return {};
    const QHash<std::uint32_t, char32_t> letters = glyphLetters(bytes);
    if (letters.isEmpty())
        return {};
    LigatureReader reader(font, letters);
    reader.readGsub(*gsub);
    return std::move(reader).names();
}

} // namespace quorl
