/*
 * Checks how themes are derived from colour schemes and how they reach the views below an app. The
 * first tests work on plain values: they build a scheme or theme and compare its fields with fixed
 * colours, sizes or other fields of the same theme. The MaterialApp tests pump an app whose home
 * is a probe view; each build of the probe copies the ambient theme, locale, strings and direction
 * into a Seen record owned by the test. A test that changes platform settings or the window size
 * after the first pump must pump again before it reads that record.
 */
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/material/theme.h"
#include "toolkit/rendering/paragraph_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <set>

namespace tk {
namespace {

TEST(ThemeData, SchemesCarryEveryMaterial3RoleByName)
{
    ColorScheme light = ColorScheme::light();
    EXPECT_EQ(ColorScheme::roles().size(), 46u);
    std::set<QString> names;
    // Each entry pairs a name with a pointer to member, so role() must return the address of that
    // very field inside `light`, not of a copy.
    for (const auto& [name, member] : ColorScheme::roles()) {
        names.insert(name);
        EXPECT_EQ(light.role(name), &(light.*member));
    }
    // The set drops repeats, so 46 here also proves that no two roles share a name.
    EXPECT_EQ(names.size(), 46u);
    EXPECT_EQ(light.role(u"nonsense"_qs), nullptr);
    EXPECT_EQ(light.primary, Color(0xFF6750A4));
    EXPECT_EQ(ColorScheme::dark().surface, Color(0xFF141218));
    EXPECT_EQ(ColorScheme::baseline2018Light().primary, Color(0xFF6200EE));
    EXPECT_EQ(ColorScheme::baseline2018Dark().primary, Color(0xFFBB86FC));
    EXPECT_EQ(ColorScheme::baseline2018Dark().surface, Color(0xFF121212));
}

TEST(ThemeData, DerivesTypeIconsAndNamedColoursFromTheScheme)
{
    const ThemeData dark = ThemeData::dark();
    EXPECT_EQ(dark.brightness, Brightness::dark);
    EXPECT_EQ(dark.textTheme.bodyMedium.color, dark.colorScheme.onSurface);
    EXPECT_EQ(dark.textTheme.bodyMedium.fontSize, 14);
    // The line height is stored as a factor of the font size, so 57 times it gives 64. The
    // quotient 64/57 has no exact binary form, hence the tolerance.
    EXPECT_NEAR(*dark.textTheme.displayLarge.height * 57, 64, 1e-9);
    EXPECT_EQ(dark.textTheme.labelSmall.fontWeight, 500);
    EXPECT_EQ(dark.iconTheme.color, dark.colorScheme.onSurface);
    EXPECT_EQ(dark.scaffoldBackgroundColor, dark.colorScheme.surface);
    EXPECT_EQ(dark.dividerColor, dark.colorScheme.outlineVariant);
    const TextTheme recoloured = dark.textTheme.apply(TextStyle{.color = Color(0xFF123456)});
    EXPECT_EQ(recoloured.titleLarge.color, Color(0xFF123456));
    EXPECT_EQ(recoloured.titleLarge.fontSize, 22) << "only set fields change";
}

TEST(CupertinoThemeData, ResolvesUnsetColoursByBrightness)
{
    const CupertinoThemeData light = CupertinoThemeData{}.resolve(Brightness::light);
    EXPECT_EQ(light.primaryColor, Color(0xFF007AFF));
    EXPECT_EQ(light.scaffoldBackgroundColor, Color(0xFFFFFFFF));
    // A colour set beforehand survives resolve(), while the unset text colour is filled in for
    // dark.
    const CupertinoThemeData dark =
        CupertinoThemeData{.primaryColor = Color(0xFF00FF00)}.resolve(Brightness::dark);
    EXPECT_EQ(dark.primaryColor, Color(0xFF00FF00));
    EXPECT_EQ(dark.textStyle->color, Color(0xFFFFFFFF));
}

// Records what it sees of the ambient theme each time it builds.
struct Seen {
    int builds = 0;
    ThemeData theme{};
    CupertinoThemeData cupertino{};
    Locale locale{};
    QString ok{};
    TextDirection direction = TextDirection::ltr;
};

class ThemeProbe final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        Seen* seen = nullptr;
    };
    TK_VIEW_CLASS(ThemeProbe)
    explicit ThemeProbe(Props props)
        : StatelessView(props.key)
        , m_seen(props.seen)
    {}
    ViewPtr build(BuildContext& context) const override
    {
        // Counting builds lets a test prove that a change did not reach this view.
        ++m_seen->builds;
        m_seen->theme = Theme::of(context);
        m_seen->cupertino = CupertinoTheme::of(context);
        m_seen->locale = Localizations::localeOf(context);
        m_seen->ok = Localizations::stringsOf(context).okButtonLabel;
        m_seen->direction = Directionality::of(context);
        return make<Text>({.data = u"themed"_qs});
    }

private:
    // Not owned: the record must outlive the last build. The const build() may still write to it,
    // since const covers the pointer and not what it points to.
    Seen* m_seen;
};

TEST(MaterialApp, FollowsTheDesktopBrightnessAndThemesTextAndCupertino)
{
    ViewTester t({.size = {300, 200}});
    Seen seen;
    t.pumpView(make<MaterialApp>({.home = make<ThemeProbe>({.seen = &seen})}));
    EXPECT_EQ(seen.theme.brightness, Brightness::light);
    // The pointer is read again after the brightness change below, so the test relies on the
    // rebuild updating this render object in place.
    RenderParagraph* text = dynamic_cast<RenderParagraph*>(t.renderBox(Finder::byType<RichText>()));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text().style->color, ColorScheme::light().onSurface);
    EXPECT_EQ(text->text().style->fontSize, 14);
    // The app hands its Material primary to the Cupertino theme, in place of the 0xFF007AFF that a
    // bare one resolves to.
    EXPECT_EQ(seen.cupertino.primaryColor, ColorScheme::light().primary);

    t.binding().setPlatformSettings({.platformBrightness = Brightness::dark});
    t.pump();
    EXPECT_EQ(seen.theme.brightness, Brightness::dark);
    EXPECT_EQ(text->text().style->color, ColorScheme::dark().onSurface);
    EXPECT_EQ(seen.cupertino.brightness, Brightness::dark);

    // The desktop is still set to dark here, so only the fixed mode can give a light theme.
    t.pumpView(make<MaterialApp>(
        {.themeMode = ThemeMode::light, .home = make<ThemeProbe>({.seen = &seen})}));
    EXPECT_EQ(seen.theme.brightness, Brightness::light) << "a fixed mode ignores the desktop";
}

TEST(MaterialApp, ResizingRebuildsNeitherTheThemeNorTheText)
{
    ViewTester t({.size = {300, 200}});
    Seen seen;
    t.pumpView(make<MaterialApp>({.home = make<ThemeProbe>({.seen = &seen})}));
    // The count after the first pump is the baseline; how many builds that pump took does not
    // matter.
    const int builds = seen.builds;
    t.binding().setViewConfiguration({{500, 400}, 1.0});
    t.pump();
    EXPECT_EQ(seen.builds, builds);
    // The probe was laid out at the new size although it was not built again.
    EXPECT_EQ(t.globalRect(Finder::byType<ThemeProbe>()).size(), (Size{500, 400}));
}

TEST(MaterialApp, LocalisesByTheAppOrDesktopLanguage)
{
    ViewTester t({.size = {300, 200}});
    Seen seen;
    t.binding().setPlatformSettings({.locale = u"ru_RU.UTF-8"_qs});
    t.pumpView(make<MaterialApp>({.home = make<ThemeProbe>({.seen = &seen})}));
    EXPECT_EQ(seen.locale, (Locale{u"ru"_qs, u"RU"_qs}));
    // These two letters are Cyrillic and differ from the Latin "OK" expected below, so they must
    // not be retyped.
    EXPECT_EQ(seen.ok, u"ОК");
    // The desktop locale is still ru_RU, so English strings show that the app's own locale wins.
    t.pumpView(
        make<MaterialApp>({.locale = u"en-GB"_qs, .home = make<ThemeProbe>({.seen = &seen})}));
    EXPECT_EQ(seen.ok, u"OK");
    t.pumpView(make<MaterialApp>({.locale = u"ar"_qs, .home = make<ThemeProbe>({.seen = &seen})}));
    EXPECT_EQ(seen.ok, u"OK") << "falls back to English";
    // Strings and direction are resolved apart: Arabic reads right to left even while the label is
    // English.
    EXPECT_EQ(seen.direction, TextDirection::rtl);
}

} // namespace
} // namespace tk
