// The ligature names of the icon fonts Quorl ships, checked against fontTools, and fonts damaged
// in the ways a project's own file can be.

#include "icon_font/icon_font_glyphs.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

// A font that cannot be opened records a test failure with its path but does not stop the test;
// the caller then works on an empty array.
QByteArray readAll(const char* path)
{
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

// The script prints one name a line, and the split keeps their order, so a comparison with this
// list checks order as well as spelling.
QStringList fontToolsNames(const char* font)
{
    QProcess python;
    python.start(QStringLiteral(PYTHON_PROGRAM),
                 {QStringLiteral(LIGATURE_NAMES_SCRIPT), QString::fromUtf8(font)});
    // -1 waits without a time limit, so a slow interpreter start cannot fail the test.
    EXPECT_TRUE(python.waitForFinished(-1));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Offsets into a font's table directory, for damaging it on purpose.
std::uint32_t tableOffset(const QByteArray& font, const char* tag)
{
    // Each byte goes through uint8_t before it is widened: where char is signed, 0x80 would
    // otherwise extend its sign into the upper bits.
    const auto u16 = [&](int at) { return std::uint32_t(std::uint8_t(font[at])) << 8 | std::uint8_t(font[at + 1]); };
    const auto u32 = [&](int at) { return u16(at) << 16 | u16(at + 2); };
    for (std::uint32_t i = 0; i < u16(4); ++i) {
        // The directory starts after a 12-byte header, with 16 bytes a record: the tag first, the
        // table's offset 8 bytes in. The third record (i = 2) starts at byte 44.
        const int record = 12 + 16 * int(i);
        if (font.mid(record, 4) == tag)
            return u32(record + 8);
    }
    // No table can start at 0, where the font's own header lies, so 0 stands for a missing tag.
    return 0;
}

void putU16(QByteArray& font, std::uint32_t at, std::uint32_t value)
{
    font[at] = char(value >> 8);
    font[at + 1] = char(value & 0xFF);
}

TEST(IconFontGlyphsTest, TheShippedFontsSpellWhatFontToolsReads)
{
    for (const char* font : {MATERIAL_ICONS_FONT, CUPERTINO_ICONS_FONT}) {
        const QStringList names = IconFontGlyphs::ligatureNames(readAll(font));
        EXPECT_GT(names.size(), 1000) << font;
        EXPECT_EQ(names, fontToolsNames(font)) << font;
    }
    const QStringList material = IconFontGlyphs::ligatureNames(readAll(MATERIAL_ICONS_FONT));
    EXPECT_TRUE(material.contains(u"arrow_back"_qs));
    EXPECT_TRUE(material.contains(u"home"_qs));
}

TEST(IconFontGlyphsTest, DamagedFontsGiveFewerNamesOrNoneAndNeverReadPastTheEnd)
{
    const QByteArray font = readAll(MATERIAL_ICONS_FONT);
    const std::uint32_t gsub = tableOffset(font, "GSUB");
    ASSERT_GT(gsub, 0u);
    // Bytes 8 and 9 of the GSUB header hold the lookup list's offset, counted from the start of
    // GSUB and not of the file.
    const std::uint32_t lookupList = gsub + (std::uint32_t(std::uint8_t(font[gsub + 8])) << 8 |
                                             std::uint8_t(font[gsub + 9]));

    QByteArray pastEnd = font;
    putU16(pastEnd, gsub + 8, 0xFFFF); // the lookup list lies past the end
    QByteArray lookupPastEnd = font;
    // The list opens with its 16-bit lookup count, so the first lookup's offset is 2 bytes in.
    putU16(lookupPastEnd, lookupList + 2, 0xFFFF);
    QByteArray manyLookups = font;
    putU16(manyLookups, lookupList, 0xFFFF); // counts far more lookups than the table holds

    struct Case {
        const char* name;
        QByteArray bytes;
        // Whether names are left; none: whatever is left, read without a fault.
        std::optional<bool> someNames;
    };
    // The cut at 40 bytes leaves the header, one whole record (12 + 16 = 28) and 12 bytes of the
    // second.
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"not a font", QByteArrayLiteral("\x89PNG\r\n\x1a\n this is a picture"), false},
        {"cut in the table directory", font.left(40), false},
        {"cut in half", font.left(font.size() / 2), std::nullopt},
        {"lookup list offset past the end", pastEnd, false},
        {"first lookup offset past the end", lookupPastEnd, std::nullopt},
        {"lookup count past the table", manyLookups, true},
    };
    for (const Case& c : cases) {
        const QStringList names = IconFontGlyphs::ligatureNames(c.bytes);
        // This asks whether an expectation is set, not whether it is true: a case holding false is
        // still compared.
        if (c.someNames) {
            EXPECT_EQ(!names.isEmpty(), *c.someNames) << c.name << ": " << names.size();
        }
        EXPECT_LE(names.size(), 2193) << c.name;
    }
}

} // namespace
} // namespace quorl
