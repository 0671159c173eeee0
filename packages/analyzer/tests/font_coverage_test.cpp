/*
 * Checks which scripts a font is said to cover, first on font files assembled in memory and then
 * against FreeType on the fonts installed on the machine. The helpers at the top stack up: the
 * byte writers fill a character map subtable, and fontWith() wraps subtables into a file with a
 * single table. The tests then feed these files, whole, cut short or with bytes overwritten, to
 * FontCoverage. An absent result means that no usable map was found, while an empty list means
 * that a map was read and covers none of the known scripts.
 */
#include "analyzer/font_coverage.h"

#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// ---- Building font files byte by byte

void put16(QByteArray& bytes, quint32 value)
{
    // Font files are big-endian, so the high byte goes first: 0x4E10 becomes 4E 10. Bits above the
    // lower 16 are dropped, which put32 relies on.
    bytes.append(char(value >> 8 & 0xFF));
    bytes.append(char(value & 0xFF));
}

void put32(QByteArray& bytes, quint32 value)
{
    put16(bytes, value >> 16);
    put16(bytes, value & 0xFFFF);
}

// Both ends belong to the range, so {0x41, 0x41} is the single letter A.
struct Segment {
    quint32 start;
    quint32 end;
};

// Ends are written as one array and starts as another, with a padding word between them. Segments
// must be given in ascending order, with the closing 0xFFFF segment last.
QByteArray format4(const std::vector<Segment>& segments)
{
    QByteArray sub;
    // The format stores twice the number of segments, which is also the size in bytes of each
    // array below: two segments give 4.
    const quint32 segCountX2 = quint32(segments.size() * 2);
    put16(sub, 4);
    put16(sub, 0); // length, unused by the reader
    put16(sub, 0);
    put16(sub, segCountX2);
    put16(sub, 0);
    put16(sub, 0);
    put16(sub, 0);
    for (const Segment& segment : segments)
        put16(sub, segment.end);
    put16(sub, 0);
    for (const Segment& segment : segments)
        put16(sub, segment.start);
    // Two zero words per segment, for the delta and the range offset arrays. With both at zero a
    // character maps to the glyph of its own number, so A becomes glyph 65 and counts as present.
    for (std::size_t i = 0; i < segments.size() * 2; ++i)
        put16(sub, 0);
    return sub;
}

// `declaredGroups` may exceed the groups written.
QByteArray format12(const std::vector<Segment>& groups, quint32 declaredGroups)
{
    QByteArray sub;
    put16(sub, 12);
    put16(sub, 0);
    put32(sub, 0);
    put32(sub, 0);
    put32(sub, declaredGroups);
    for (const Segment& group : groups) {
        put32(sub, group.start);
        put32(sub, group.end);
        // The first glyph of the group. It must not be 0, which stands for the missing glyph.
        put32(sub, 1);
    }
    return sub;
}

// A font file with one table, "cmap", holding the subtables in order.
QByteArray fontWith(const std::vector<QByteArray>& subtables, QByteArray magic = {})
{
    QByteArray cmap;
    put16(cmap, 0);
    put16(cmap, quint32(subtables.size()));
    // Offsets count from the start of the cmap table: a 4-byte header and 8 bytes per record come
    // first, so with one subtable it begins at 12.
    quint32 offset = 4 + 8 * quint32(subtables.size());
    for (const QByteArray& subtable : subtables) {
        // Each record gets the same platform and encoding, whatever the format of its subtable. A
        // preference for format 12 therefore cannot come from these two fields.
        put16(cmap, 3);
        put16(cmap, 1);
        put32(cmap, offset);
        offset += quint32(subtable.size());
    }
    for (const QByteArray& subtable : subtables)
        cmap += subtable;
    QByteArray font;
    if (magic.isEmpty())
        put32(font, 0x00010000);
    else
        font += magic;
    put16(font, 1);
    put16(font, 0);
    put16(font, 0);
    put16(font, 0);
    font += "cmap";
    put32(font, 0);
    // The table follows the 12-byte file header and its single 16-byte record, hence 28.
    put32(font, 28);
    put32(font, quint32(cmap.size()));
    return font + cmap;
}

TEST(FontCoverageTest, ReadsScriptsFromTheCharacterMap)
{
    const QStringList latin{u"latin"_s};
    // The two kinds of failure are kept apart. A group count of 0x7FFFFFFF with one group written
    // gives an empty list, because the subtable was recognised but its groups do not fit. An
    // unknown format or a compressed file gives no value. Byte strings that contain zeros carry an
    // explicit length, as they would otherwise end at the first zero.
    const struct {
        const char* name;
        QByteArray font;
        std::optional<QStringList> scripts;
    } cases[] = {
        {"format 4, A to z", fontWith({format4({{0x41, 0x7A}, {0xFFFF, 0xFFFF}})}), latin},
        {"format 4 segment starting at 0xFFFF covers nothing",
         fontWith({format4({{0xFFFF, 0xFFFF}})}), QStringList()},
        {"format 4 with Cyrillic and CJK",
         fontWith({format4({{0x400, 0x4FF}, {0x4E00, 0x4E10}, {0xFFFF, 0xFFFF}})}),
         QStringList{u"cyrillic"_s, u"cjk"_s}},
        {"format 12 is preferred",
         fontWith({format4({{0x41, 0x7A}, {0xFFFF, 0xFFFF}}),
                   format12({{0x391, 0x3A9}, {0x5D0, 0x5EA}}, 2)}),
         QStringList{u"greek"_s, u"hebrew"_s}},
        {"OpenType magic", fontWith({format12({{0x627, 0x627}}, 1)}, "OTTO"),
         QStringList{u"arabic"_s}},
        {"true magic", fontWith({format4({{0x41, 0x41}, {0xFFFF, 0xFFFF}})}, "true"), latin},
        {"compressed web font", fontWith({format4({{0x41, 0x7A}})}, "wOFF"), std::nullopt},
        {"format 12 groups past the end", fontWith({format12({{0x41, 0x7A}}, 0x7FFFFFFF)}),
         QStringList()},
        {"no subtable of a known format", fontWith({QByteArray("\x00\x06\x00\x00", 4)}),
         std::nullopt},
        {"shorter than a header", QByteArray("\x00\x01\x00\x00\x00", 5), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontCoverage::scriptsOf(c.font), c.scripts) << c.name;
}

TEST(FontCoverageTest, DamagedTablesGiveNoMapRatherThanAFault)
{
    // 72 bytes: 12 of header, 16 of table record, 12 of cmap header and record, and 32 of
    // subtable. The byte positions overwritten below depend on this layout.
    const QByteArray whole = fontWith({format4({{0x41, 0x7A}, {0xFFFF, 0xFFFF}})});
    // Every truncation of a valid file answers without reading past the end.
    for (qsizetype length = 0; length < whole.size(); ++length)
        (void)FontCoverage::scriptsOf(QByteArrayView(whole.constData(), length));

    QByteArray manyTables = whole;
    manyTables[4] = char(0xFF); // 65535 table records that do not fit, and no "cmap" among
    manyTables[5] = char(0xFF); // those that do
    manyTables.replace(12, 4, "head");
    QByteArray farTable = whole;
    // The record starts at 12 and its offset field at 20, so setting the top byte turns 28 into
    // 0xFF00001C.
    farTable[20] = char(0xFF); // the cmap offset points past the end
    QByteArray farSubtable = whole;
    farSubtable[28 + 8] = char(0xFF); // the subtable offset points past the end: skipped
    for (const QByteArray& damaged : {manyTables, farTable, farSubtable})
        EXPECT_EQ(FontCoverage::scriptsOf(damaged), std::nullopt);
}

// ---- Cross-check with FreeType on the fonts of this machine

class FreeTypeLibrary {
public:
    // A failed start is remembered rather than reported. covers() then answers none, and the
    // destructor does not release a library that was never set up.
    FreeTypeLibrary() { m_ok = FT_Init_FreeType(&m_library) == 0; }
    ~FreeTypeLibrary()
    {
        if (m_ok)
            FT_Done_FreeType(m_library);
    }
    // A copy would hold the same handle and release it a second time.
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // Whether FreeType maps each code point through the font's Unicode character map; none when
    // it cannot open the font or finds no Unicode map.
    std::optional<std::vector<bool>> covers(const QByteArray& bytes,
                                            const std::vector<char32_t>& codePoints) const
    {
        FT_Face face = nullptr;
        // FreeType reads from the caller's buffer without copying it, so `bytes` has to outlive
        // the face. The face is closed before this function returns.
        if (!m_ok || FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                        FT_Long(bytes.size()), 0, &face) != 0)
            return std::nullopt;
        std::optional<std::vector<bool>> result;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            result.emplace();
            // Index 0 is the missing glyph, so any other index means the font maps the character.
            for (char32_t codePoint : codePoints)
                result->push_back(FT_Get_Char_Index(face, codePoint) != 0);
        }
        FT_Done_Face(face);
        return result;
    }

private:
    FT_Library m_library = nullptr;
    bool m_ok = false;
};

TEST(FontCoverageTest, AgreesWithFreeTypeOnInstalledFonts)
{
    // One character for each script: A, Cyrillic Zhe, Greek Alpha, Arabic Alef, Hebrew Alef and
    // the first CJK ideograph, U+4E00.
    const std::vector<char32_t> samples{65, 1046, 913, 1575, 1488, 19968};
    const FreeTypeLibrary freeType;
    int compared = 0;
    QDirIterator fonts(u"/usr/share/fonts"_s, {u"*.ttf"_s, u"*.otf"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    // The limit counts fonts really compared, so files that cannot be opened or have no Unicode
    // map do not use it up.
    while (fonts.hasNext() && compared < 200) {
        const QString path = fonts.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const std::optional<std::vector<bool>> expected = freeType.covers(bytes, samples);
        if (!expected)
            continue;
        std::vector<bool> ours;
        // Having no map counts as not covering the character. This agrees with FreeType only if
        // FreeType finds no glyph for it either.
        for (char32_t codePoint : samples)
            ours.push_back(FontCoverage::covers(bytes, codePoint).value_or(false));
        EXPECT_EQ(ours, *expected) << path.toStdString();
        ++compared;
    }
    // Without a comparison the test would pass while proving nothing, so it is marked as skipped.
    if (compared == 0)
        GTEST_SKIP() << "no TrueType or OpenType fonts under /usr/share/fonts";
}

} // namespace
} // namespace quorl
