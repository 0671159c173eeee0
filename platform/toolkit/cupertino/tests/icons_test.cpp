// The "Cupertino Icons" font that install-deps.sh installs: its family name, and a single glyph
// for every icon name the components draw and the documents' examples use.

#include "toolkit/cupertino/cupertino_icons.h"
#include "toolkit/text/font_registry.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tk {
namespace cupertino_icons_test {

// The glyphs the name shapes into in the icon font (one when its ligature exists).
QList<quint32> glyphsOfName(const QString& name)
{
    QFont font(kCupertinoIconsFamily);
    font.setPixelSize(24);
    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (run.rawFont().familyName() != kCupertinoIconsFamily)
            return {};
        glyphs += run.glyphIndexes();
    }
    return glyphs;
}

TEST(CupertinoIconsTest, FontIsInstalledUnderItsFamilyName)
{
    EXPECT_TRUE(FontRegistry::instance().ensureBundledFonts().isEmpty());
    EXPECT_TRUE(QFontDatabase::families().contains(kCupertinoIconsFamily));
}

TEST(CupertinoIconsTest, EveryNameInUseShapesIntoOneGlyph)
{
    FontRegistry::instance().ensureBundledFonts();
    QStringList names = CupertinoIcons::componentNames();
    // Names the documents' examples write (heartFill is written heart_fill by the registry).
    names << u"heart_fill"_qs << u"heart"_qs << u"house_fill"_qs << u"search"_qs << u"gear"_qs
          << u"person"_qs << u"star_fill"_qs << u"xmark"_qs << u"plus"_qs;
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        const QList<quint32> glyphs = glyphsOfName(name);
        ASSERT_EQ(glyphs.size(), 1);
        EXPECT_NE(glyphs.front(), 0u);
    }
}

TEST(CupertinoIconsTest, UnknownNameDoesNotShapeIntoOneGlyph)
{
    FontRegistry::instance().ensureBundledFonts();
    EXPECT_NE(glyphsOfName(u"no_such_icon_name"_qs).size(), 1);
    EXPECT_EQ(CupertinoIcons::named(u"heart_fill"_qs).fontFamily, kCupertinoIconsFamily);
}

} // namespace cupertino_icons_test
} // namespace tk
