/*
 * Tests the font cutting against real fonts installed on the machine, so the packages holding them
 * must be present. Each test reads a whole font with fontFile and cuts it with cutFontToRanges or
 * cutIconFont. Where a cut should succeed, the result is loaded into a ShapedFont, so that
 * HarfBuzz and not the cutter says which characters and ligatures are left.
 */
#include "web_server/font_subset.h"

#include "fs/files.h"

#include <hb.h>

#include <gtest/gtest.h>

#include <memory>

namespace quorl {
namespace {

const QString kInter = QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Regular.otf");
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kMaterialIcons = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// A missing font is recorded as a failure but does not stop the test, which goes on with empty
// bytes.
QByteArray fontFile(const QString& path)
{
    Result<QByteArray> bytes = readFileBytes(path);
    EXPECT_TRUE(bytes.has_value()) << path.toStdString() << " (scripts/install-deps.sh)";
    return bytes ? *bytes : QByteArray();
}

// A font read back with HarfBuzz, to ask what a cut file maps and shapes.
class ShapedFont {
public:
    explicit ShapedFont(const QByteArray& bytes)
        : m_bytes(bytes)
    {
        // In this mode the blob points into m_bytes without copying, so the member must live as
        // long as the face. Destroying the blob below only drops this reference; the face holds
        // its own.
        hb_blob_t* blob = hb_blob_create(m_bytes.constData(), unsigned(m_bytes.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        m_face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        m_font = hb_font_create(m_face);
    }
    ~ShapedFont()
    {
        hb_font_destroy(m_font);
        hb_face_destroy(m_face);
    }
    // A copy would destroy the same HarfBuzz handles a second time.
    ShapedFont(const ShapedFont&) = delete;
    ShapedFont& operator=(const ShapedFont&) = delete;

    [[nodiscard]] bool maps(char32_t codePoint) const
    {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(m_font, codePoint, &glyph);
    }
    [[nodiscard]] unsigned glyphCount() const { return hb_face_get_glyph_count(m_face); }
    // The glyphs the text shapes to, with ligatures on.
    [[nodiscard]] std::vector<hb_codepoint_t> shape(const QString& text) const
    {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                            int(text.size()), 0, int(text.size()));
        // Sets direction, script and language from the text; hb_shape needs the direction to be
        // set.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(m_font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        std::vector<hb_codepoint_t> glyphs;
        // After shaping, "codepoint" holds a glyph index, no longer a character. The array belongs
        // to the buffer, so the indices are copied out before it is destroyed.
        for (unsigned i = 0; i < count; ++i)
            glyphs.push_back(infos[i].codepoint);
        hb_buffer_destroy(buffer);
        return glyphs;
    }

private:
    QByteArray m_bytes;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
};

TEST(FontSubsetTest, ATextFontIsCutToTheCodePointsOfAChunkItMaps)
{
    struct Case {
        const char* name;
        QString path;
    };
    // CFF outlines (Inter) and TrueType outlines (DejaVu).
    for (const Case& font : {Case{"cff", kInter}, Case{"truetype", kDejaVu}}) {
        SCOPED_TRACE(font.name);
        const QByteArray whole = fontFile(font.path);
        // Basic Latin and a range the fonts map nothing of (Hiragana).
        Result<std::optional<FontChunkCut>> cut =
            cutFontToRanges(whole, {{0x0020, 0x007E}, {0x3040, 0x309F}});
        // Two levels: the outer result fails when the font cannot be cut, the inner optional is
        // empty when the font maps nothing of the ranges.
        ASSERT_TRUE(cut.has_value()) << cut.error().message.toStdString();
        ASSERT_TRUE(cut->has_value());
        const ShapedFont shaped((*cut)->bytes);
        EXPECT_TRUE(shaped.maps(U'A'));
        EXPECT_TRUE(shaped.maps(U'~'));
        // Both characters lie outside the ranges asked for, so they must be gone from the cut
        // file.
        EXPECT_FALSE(shaped.maps(U'é'));
        EXPECT_FALSE(shaped.maps(U'Ж'));
        EXPECT_LT((*cut)->bytes.size(), whole.size() / 3);
        // Only what the font maps is covered.
        EXPECT_EQ((*cut)->covered, (CodePointRanges{{0x0020, 0x007E}}));
    }
}

TEST(FontSubsetTest, AChunkTheFontMapsNothingOfGivesNoFile)
{
    Result<std::optional<FontChunkCut>> cut =
        cutFontToRanges(fontFile(kMaterialIcons), {{0x0400, 0x045F}});
    // Mapping nothing is a successful answer without a file, not an error.
    ASSERT_TRUE(cut.has_value());
    EXPECT_FALSE(cut->has_value());
}

TEST(FontSubsetTest, BytesThatAreNoFontFailToCut)
{
    EXPECT_FALSE(cutFontToRanges(QByteArray("not a font at all"), {{0x20, 0x7E}}).has_value());
    EXPECT_FALSE(cutIconFont(QByteArray(), {QStringLiteral("home")}).has_value());
}

TEST(FontSubsetTest, AnIconFontKeepsOnlyTheLigaturesOfTheNamesGiven)
{
    const QByteArray whole = fontFile(kMaterialIcons);
    const ShapedFont original(whole);
    // "home_work" starts with another kept name: the longer ligature must still win.
    const QStringList names = {QStringLiteral("home"), QStringLiteral("home_work"),
                               QStringLiteral("search"), QStringLiteral("no_such_icon_here")};
    // The unknown name in the list must not fail the cut, since the others are found.
    Result<QByteArray> cut = cutIconFont(whole, names);
    ASSERT_TRUE(cut.has_value()) << cut.error().message.toStdString();
    const ShapedFont shaped(*cut);
    for (const QString& name : {names[0], names[1], names[2]}) {
        SCOPED_TRACE(name.toStdString());
        // Checks the premise first: in the whole font the name is one ligature glyph.
        ASSERT_EQ(original.shape(name).size(), 1u);
        const std::vector<hb_codepoint_t> glyphs = shaped.shape(name);
        ASSERT_EQ(glyphs.size(), 1u);
        // Glyph 0 is the "missing character" glyph, which would also count as a single glyph.
        EXPECT_NE(glyphs.front(), 0u);
    }
    EXPECT_NE(shaped.shape(u"home"_qs), shaped.shape(u"home_work"_qs));
    // An icon the page does not use stays spelt out, though its letters are kept.
    EXPECT_EQ(original.shape(u"settings"_qs).size(), 1u);
    // One glyph for each of the eight letters, so the ligature is gone.
    EXPECT_EQ(shaped.shape(u"settings"_qs).size(), 8u);
    EXPECT_LT(cut->size(), whole.size() / 20);
    EXPECT_LT(shaped.glyphCount(), 40u);
}

TEST(FontSubsetTest, AnIconFontWithNoneOfTheNamesFailsToCut)
{
    const QByteArray whole = fontFile(kMaterialIcons);
    // Unlike a list with some unknown names, a list with no known name at all is an error, and so
    // is an empty one.
    EXPECT_FALSE(cutIconFont(whole, {QStringLiteral("zzzz_not_an_icon")}).has_value());
    EXPECT_FALSE(cutIconFont(whole, {}).has_value());
    QStringList tooMany;
    // The loop runs to the limit inclusive, giving one name too many. The name itself is a valid
    // icon, so only the count can cause the failure, and repeats are counted too.
    for (int i = 0; i <= kMaxCutIconNames; ++i)
        tooMany.append(QStringLiteral("home"));
    EXPECT_FALSE(cutIconFont(whole, tooMany).has_value());
}

} // namespace
} // namespace quorl
