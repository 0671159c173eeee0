// Icon font names and ligatures, and the joining of media sources onto the project root.

#include "render/components/icon_font_registry.h"
#include "render/components/project_src.h"

#include "element_test_support.h"

#include "engine/engine_context.h"

#include "toolkit/widgets/icon.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The name is put into snake case and, for a styled font, gets an underscore and the style. A
// style at the end of the name wins over the one asked for: homeOutlined with sharp stays
// home_outlined. An empty style counts as none and gives baseline. The Cupertino font has no
// styles, so a requested one is ignored.
TEST(IconFontRegistryTest, LigaturesCarryTheStyleOfStyledFontsOnly)
{
    IconFontRegistry registry;
    const struct {
        const char* name;
        std::optional<QString> family;
        std::optional<QString> style;
        const char* expected;
    } cases[] = {
        {"home", std::nullopt, std::nullopt, "home_baseline"},
        {"home", std::nullopt, u"rounded"_qs, "home_rounded"},
        {"home", std::nullopt, u""_qs, "home_baseline"},
        {"homeOutlined", std::nullopt, u"sharp"_qs, "home_outlined"},
        {"home_sharp", u"material"_qs, std::nullopt, "home_sharp"},
        {"arrowBack", std::nullopt, std::nullopt, "arrow_back_baseline"},
        // A leading capital gives a leading underscore, which is no style separator.
        {"Sharp", std::nullopt, std::nullopt, "_sharp_baseline"},
        {"heartFill", u"cupertino"_qs, std::nullopt, "heart_fill"},
        {"heartFill", u"cupertino"_qs, u"rounded"_qs, "heart_fill"},
        // An unknown family falls back to the Material font.
        {"home", u"Nonexistent"_qs, std::nullopt, "home_baseline"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registry.ligature(QString::fromUtf8(c.name), c.family, c.style),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(IconFontRegistryTest, RegisteringReplacesInPlaceAndListsFamiliesOnce)
{
    IconFontRegistry registry;
    EXPECT_EQ(registry.families(), (QStringList{u"Material Icons"_qs, u"Cupertino Icons"_qs}));
    // No name at all means the default font, while a name that is not registered gives nothing.
    EXPECT_EQ(registry.specFor(std::nullopt), registry.defaultSpec());
    EXPECT_FALSE(registry.specFor(u"brand"_qs));

    registry.registerFont(
        u"brand"_qs, {.family = u"Brand Icons"_qs, .styled = true, .defaultStyle = u"outlined"_qs});
    // This name points to a family that is already listed, so the list must not grow.
    registry.registerFont(u"brand2"_qs, {.family = u"Material Icons"_qs});
    // Registering a known name again changes its entry where it stands: the new family keeps
    // second place and does not move behind Brand Icons.
    registry.registerFont(u"cupertino"_qs, {.family = u"Cupertino Icons 2"_qs});
    EXPECT_EQ(registry.families(),
              (QStringList{u"Material Icons"_qs, u"Cupertino Icons 2"_qs, u"Brand Icons"_qs}));
    // With no style asked for, the font's own default style is used, not baseline.
    EXPECT_EQ(registry.ligature(u"star"_qs, u"brand"_qs), u"star_outlined"_qs);
}

TEST(IconFontRegistryTest, EachEngineHasItsOwnRegistry)
{
    EngineContext first;
    EngineContext second;
    {
        // The scope makes this engine the current one, and instance() gives the registry of
        // whichever engine is current. The block ends the first scope before the second engine
        // takes over.
        EngineContext::Scope scope(first);
        IconFontRegistry::instance().registerFont(u"brand"_qs, {.family = u"Brand"_qs});
        EXPECT_TRUE(IconFontRegistry::instance().specFor(u"brand"_qs));
    }
    EngineContext::Scope scope(second);
    EXPECT_FALSE(IconFontRegistry::instance().specFor(u"brand"_qs));
}

class IconStylesTest : public ElementsTest {
protected:
    // The picture of the icon keyed with the text.
    QImage iconImage(const QString& key) const
    {
        return tester.captureImage(tk::Finder::byKey(Value(key)), 1.0);
    }
};

TEST_F(IconStylesTest, StylesDrawTheirOwnGlyphsOfTheMaterialFont)
{
    show(u"Row\n"
         "  Icon 'home' size:48 key:'plain'\n"
         "  Icon 'home' style:baseline size:48 key:'baseline'\n"
         "  Icon 'home' style:outlined size:48 key:'outlined'\n"
         "  Icon 'homeOutlined' size:48 key:'named'\n"
         "  Icon 'home' style:rounded size:48 key:'rounded'\n"
         "  Icon 'home' style:sharp size:48 key:'sharp'"_qs);
    const auto icons = viewsOf<tk::Icon>();
    // The views come in the order of the page, so index 0 is the plain icon and index 2 the
    // outlined one.
    ASSERT_EQ(icons.size(), 6u);
    EXPECT_EQ(icons[0]->props().icon->glyph, u"home_baseline"_qs);
    EXPECT_EQ(icons[2]->props().icon->glyph, u"home_outlined"_qs);
    EXPECT_EQ(icons[0]->props().icon->fontFamily, u"Material Icons"_qs);

    const QImage plain = iconImage(u"plain"_qs);
    ASSERT_FALSE(plain.isNull());
    // A glyph is drawn (not the letters of its name, which would spill over the square).
    int inked = 0;
    // Counts the pixels that are not transparent and differ from the top left one, which stands
    // for the background. The glyph must therefore leave that corner free.
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x)
            inked += qAlpha(plain.pixel(x, y)) > 0 && plain.pixel(x, y) != plain.pixel(0, 0);
    }
    EXPECT_GT(inked, 200);
    // Compares pixels, because a right ligature name does not prove that the font draws it. Two
    // ways of asking for one style must give the same picture, and the different styles compared
    // here must not.
    EXPECT_EQ(iconImage(u"baseline"_qs), plain);
    EXPECT_EQ(iconImage(u"named"_qs), iconImage(u"outlined"_qs));
    EXPECT_NE(iconImage(u"outlined"_qs), plain);
    EXPECT_NE(iconImage(u"rounded"_qs), plain);
    EXPECT_NE(iconImage(u"rounded"_qs), iconImage(u"outlined"_qs));
    EXPECT_NE(iconImage(u"sharp"_qs), iconImage(u"rounded"_qs));
}

// A relative source is joined to the root with a slash, and an address passes unchanged. Absolute
// paths with a drive letter, a leading slash or leading backslashes give an empty text unless they
// are allowed, and then they stay as written. An empty source stays empty and does not become the
// root folder.
TEST(ProjectSrcTest, SourcesJoinTheRootUnlessAbsoluteOrAddresses)
{
    const struct {
        const char* src;
        AllowAbsolute allowAbsolute;
        const char* root;
        const char* expected;
    } cases[] = {
        {"img/a.png", AllowAbsolute::No, "C:/p", "C:/p/img/a.png"},
        {"img/a.png", AllowAbsolute::No, "", "img/a.png"},
        {"", AllowAbsolute::No, "/p", ""},
        {"https://x.org/a.png", AllowAbsolute::No, "/p", "https://x.org/a.png"},
        {"C:\\x.png", AllowAbsolute::No, "/p", ""},
        {"C:\\x.png", AllowAbsolute::Yes, "/p", "C:\\x.png"},
        {"z:/x.png", AllowAbsolute::Yes, "/p", "z:/x.png"},
        {"/etc/a.png", AllowAbsolute::No, "/p", ""},
        {"/etc/a.png", AllowAbsolute::Yes, "/p", "/etc/a.png"},
        {"\\\\server\\a.png", AllowAbsolute::No, "/p", ""},
        // Two characters are never a drive path; a digit is no drive letter.
        {"c:", AllowAbsolute::No, "/p", "/p/c:"},
        {"1:/a.png", AllowAbsolute::No, "/p", "/p/1:/a.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            resolveProjectSrc(QString::fromUtf8(c.src), c.allowAbsolute, QString::fromUtf8(c.root)),
            QString::fromUtf8(c.expected))
            << c.src;
    }
}

} // namespace
} // namespace quorl::testing
