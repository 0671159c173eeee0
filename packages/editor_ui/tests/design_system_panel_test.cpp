/*
 * Checks the design system panel by building it in a test window and reading back what its views
 * show. The fixture wraps the panel in a theme and a set of texts, and its helpers find elements
 * by key to return a hex label, a decoration or the panel's background. The tests switch the panel
 * between light and dark values, compare colours, shadows and radii with the theme, and finish
 * with a golden image. A separate test covers the hex formatting, which needs no window.
 */
#include "editor_ui/components/design_system_panel.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

class DesignSystemPanelTest : public ::testing::Test {
protected:
    // Can be called again within one test to change the surrounding theme or texts, since the
    // tester stays the same. The texts are passed on by address, so the object must outlive the
    // tree; the shared English and Russian instances do.
    void show(const QuorlEditorTheme& theme,
              const EditorLocalizations& texts = EditorLocalizations::english())
    {
        tester.pumpView(EditorThemeScope::wrap(
            theme, tk::make<EditorLocalizationsScope>(
                       {.texts = &texts, .child = tk::make<DesignSystemPanel>({})})));
        tester.pump();
    }
    QString hexOf(const QString& name) const
    {
        const tk::Element* element =
            tester.element(tk::Finder::byKey(Value(u"design-hex:"_s + name)));
        // A missing key gives an empty string, so a comparison fails with a readable message
        // instead of a crash. The static_cast relies on these keys being placed on Text views.
        return element ? static_cast<const tk::Text&>(element->view()).props().data : QString();
    }
    const tk::BoxDecoration::Props& decorationOf(const QString& key) const
    {
        // Static because the function returns a reference: a local object would be gone by the
        // time the caller compares it.
        static const tk::BoxDecoration::Props none{};
        const tk::Element* element = tester.element(tk::Finder::byKey(Value(key)));
        if (!element)
            return none;
        // The decoration may be absent or of another kind. dynamic_cast gives null in both cases,
        // and the empty properties are returned.
        const auto* box = dynamic_cast<const tk::BoxDecoration*>(
            static_cast<const tk::Container&>(element->view()).props().decoration.get());
        return box ? box->props() : none;
    }
    tk::Color panelGround() const
    {
        const tk::Element* element = tester.element(tk::Finder::byKey(Value(u"design-system"_s)));
        return element ? static_cast<const tk::Container&>(element->view())
                             .props()
                             .color.value_or(tk::Color::transparent())
                       : tk::Color::transparent();
    }

    // Tall enough that the list builds every section.
    tk::ViewTester tester{{.size = {360, 1320}}};
};

TEST(DesignSystemHexTest, OpaqueColoursHaveSixDigitsTranslucentOnesEight)
{
    // Alpha FF is dropped, while any other alpha is written first: 8C gives "#8CEBE9FE". Fully
    // transparent black keeps its eight digits, so it cannot be mistaken for opaque "#000000".
    EXPECT_EQ(designSystemHex(tk::Color(0xFF625C85)), u"#625C85"_s);
    EXPECT_EQ(designSystemHex(tk::Color(0x8CEBE9FE)), u"#8CEBE9FE"_s);
    EXPECT_EQ(designSystemHex(tk::Color(0x00000000)), u"#00000000"_s);
}

TEST_F(DesignSystemPanelTest, ADarkEditorStartsOnDarkAndSwitchingShowsTheLightValuesInADarkPanel)
{
    show(QuorlEditorTheme::dark());
    EXPECT_EQ(hexOf(u"backgroundElevated"_s), u"#1B1539"_s);
    EXPECT_EQ(hexOf(u"textMuted"_s), u"#8CEBE9FE"_s) << "translucent: alpha shown";
    EXPECT_EQ(decorationOf(u"design-shadow:shadow-pop"_s).boxShadow,
              QuorlShadows::dark().pop);
    // Taken before the tap, so the later comparison shows that switching the samples leaves the
    // panel's own background alone.
    const tk::Color darkGround = panelGround();
    EXPECT_EQ(darkGround, QuorlEditorTheme::dark().colors().backgroundSurface);

    tester.tap(tk::Finder::byKey(Value(u"segment:Light"_s)));
    tester.pump();
    EXPECT_EQ(hexOf(u"backgroundElevated"_s), u"#FFFFFF"_s);
    EXPECT_EQ(hexOf(u"textMuted"_s), u"#625C85"_s);
    EXPECT_EQ(decorationOf(u"design-shadow:shadow-pop"_s).boxShadow,
              QuorlShadows::light().pop);
    EXPECT_EQ(panelGround(), darkGround) << "the panel itself stays in the editor's theme";

    show(QuorlEditorTheme::light());
    EXPECT_EQ(hexOf(u"backgroundElevated"_s), u"#FFFFFF"_s)
        << "the choice lasts as long as the panel";
}

TEST_F(DesignSystemPanelTest, ListsEveryColourAndCapsTheRadiusSamplesAtTwelve)
{
    show(QuorlEditorTheme::light());
    // Only the presence of each colour is checked here, because hexOf returns an empty string when
    // a name has no row.
    for (const char16_t* name :
         {u"primary", u"primaryPressed", u"accent", u"backgroundPage", u"backgroundSurface",
          u"backgroundElevated", u"border", u"borderFocus", u"textPrimary", u"textSecondary",
          u"textMuted", u"success", u"warning", u"error"})
        EXPECT_FALSE(hexOf(QString::fromUtf16(name)).isEmpty()) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ(hexOf(u"primary"_s), u"#6D3BF5"_s);

    // The pill radius is drawn as 12 although its label reads "∞"; rad-md lies below the cap and
    // keeps its 8.
    EXPECT_EQ(decorationOf(u"design-radius:rad-pill"_s).borderRadius,
              tk::BorderRadius::circular(12));
    EXPECT_EQ(decorationOf(u"design-radius:rad-md"_s).borderRadius, tk::BorderRadius::circular(8));
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"∞"_s)).empty());
    EXPECT_EQ(tester.findAll(tk::Finder::byText(u"16px"_s)).size(), 4U)
        << "the type step base and rad-xl, each a Text over its RichText";
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"COLORS"_s)).empty()) << "titles in upper case";
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"2xs"_s)).empty());
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"10px"_s)).empty());
}

TEST_F(DesignSystemPanelTest, SpeaksRussianWithRussianTexts)
{
    show(QuorlEditorTheme::dark(), EditorLocalizations::russian());
    // The segment keys contain the translated label, so a change to designSystemDark or
    // designSystemLight in the text table also breaks these lookups.
    EXPECT_TRUE(tester.element(tk::Finder::byKey(Value(u"segment:Тёмная"_s))));
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"ТИПОГРАФИКА"_s)).empty());
    tester.tap(tk::Finder::byKey(Value(u"segment:Светлая"_s)));
    tester.pump();
    EXPECT_EQ(hexOf(u"backgroundElevated"_s), u"#FFFFFF"_s);
}

TEST_F(DesignSystemPanelTest, MatchesItsGoldenInADarkEditor)
{
    show(QuorlEditorTheme::dark());
    const tk::GoldenResult result = tk::matchesGolden(
        tester.captureImage(), QStringLiteral(EDITOR_UI_GOLDEN_DIR), u"design_system_panel_dark"_s);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace
} // namespace quorl
