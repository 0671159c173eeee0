/*
 * Checks the palettes, the theme values, the conversions and the lookup through the view tree.
 * Whole themes are compared by address, because dark() and light() return one object each. The
 * tree tests pump views into a tk::ViewTester, and builders write what they see into local
 * variables that are compared afterwards. The dialog test uses a second tester, so the view made
 * by themedLike() is examined away from the tree it was opened from.
 */
#include "design_tokens/quorl_editor_theme.h"

#include "base/value_map.h"
#include "toolkit/material/theme.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(QuorlColorsTest, TokenMapsHave43KeysInPaletteOrderAsEightUpperCaseHexDigits)
{
    // `border` comes sixth here although `canvas` holds that place in the token list, which shows
    // that the map closes the gap left by `canvas`.
    const QStringList expectedHead{u"backgroundPage"_qs,     u"backgroundSurface"_qs,
                                   u"backgroundElevated"_qs, u"backgroundHover"_qs,
                                   u"backgroundActive"_qs,   u"border"_qs};
    const QRegularExpression hexForm(u"^#[0-9A-F]{8}$"_qs);
    for (const QuorlColors* palette : {&QuorlColors::dark(), &QuorlColors::light()}) {
        const auto tokens = palette->toTokenMap();
        // ASSERT stops the test on a wrong size, before the indexing and back() below could run
        // past the end.
        ASSERT_EQ(tokens.size(), 43u);
        for (int i = 0; i < expectedHead.size(); ++i)
            EXPECT_EQ(tokens[std::size_t(i)].first, expectedHead[i]);
        EXPECT_EQ(tokens.back().first, u"gradPrimaryTo"_qs);
        for (const auto& [name, hex] : tokens) {
            EXPECT_NE(name, u"canvas"_qs);
            EXPECT_TRUE(hexForm.match(hex).hasMatch()) << name.toStdString() << hex.toStdString();
        }
    }
    // A leading zero of the alpha stays.
    EXPECT_EQ(QuorlColors::dark().toTokenMap()[3].second, u"#0F9B8AFB"_qs);
    EXPECT_EQ(QuorlColors::hex(QuorlColors::dark().backgroundPage), u"#FF0E0826"_qs);
    EXPECT_EQ(QuorlColors::light().toTokenMap().back().second, u"#FF9B7BFF"_qs);
}

TEST(QuorlColorsTest, FixedTokensAreTheSameInBothPalettes)
{
    for (const QuorlColors* palette : {&QuorlColors::dark(), &QuorlColors::light()}) {
        EXPECT_EQ(palette->onPrimary, tk::Color(0xFFFFFFFF));
        EXPECT_EQ(palette->onAccent, tk::Color(0xFFFFFFFF));
        EXPECT_EQ(palette->heroCard, tk::Color(0x1FFFFFFF));
        EXPECT_EQ(palette->heroBorder, tk::Color(0x38FFFFFF));
        EXPECT_EQ(palette->heroMuted, tk::Color(0xB3FFFFFF));
    }
    // The light `canvas` differs from the light backgroundPage, 0xFFEEECF6, only in the last byte.
    // It is checked on the field because toTokenMap() leaves it out.
    EXPECT_EQ(QuorlColors::light().canvas, tk::Color(0xFFEEECF8));
}

TEST(QuorlEditorThemeTest, LerpSwitchesAtOneHalfWithoutBlending)
{
    const QuorlEditorTheme& dark = QuorlEditorTheme::dark();
    const QuorlEditorTheme& light = QuorlEditorTheme::light();
    // Addresses are compared, so the result has to be the very object and not an equal copy. The
    // value 0.5 itself already belongs to `other`.
    EXPECT_EQ(&dark.lerp(&light, 0.49), &dark);
    EXPECT_EQ(&dark.lerp(&light, 0.5), &light);
    EXPECT_EQ(&dark.lerp(nullptr, 0.9), &dark);
}

TEST(QuorlEditorThemeTest, ShadowsGradientsAndSyntaxFollowTheBrightness)
{
    const QuorlEditorTheme& light = QuorlEditorTheme::light();
    EXPECT_EQ(light.shadows().drawer.front().offset, (tk::Offset{-12, 0}));
    EXPECT_EQ(light.shadows().pop.front().color, tk::Color(0x1F14082F));
    // The light primary gradient is the dark one.
    EXPECT_EQ(light.gradients().primary, QuorlEditorTheme::dark().gradients().primary);
    EXPECT_EQ(light.gradients().warm.colors.front(), tk::Color(0xFFD97706));
    EXPECT_EQ(QuorlEditorTheme::dark().syntax().colors[6], tk::Color(0x8CEBE9FE));
}

TEST(QuorlEditorThemeTest, ToolkitThemeCarriesThePalette)
{
    // The expected colours come from the palette's fields, not from literals, so a changed token
    // value keeps this test passing while a changed mapping of a checked role fails it.
    const tk::ThemeData data = QuorlEditorTheme::light().toThemeData();
    const QuorlColors& c = QuorlColors::light();
    EXPECT_EQ(data.brightness, tk::Brightness::light);
    EXPECT_EQ(data.colorScheme.primary, c.primary);
    EXPECT_EQ(data.colorScheme.secondary, c.accent);
    EXPECT_EQ(data.colorScheme.surface, c.backgroundSurface);
    EXPECT_EQ(data.colorScheme.outlineVariant, c.borderSoft);
    EXPECT_EQ(data.scaffoldBackgroundColor, c.backgroundPage);
    EXPECT_EQ(data.dividerColor, c.border);
}

TEST(QuorlEditorThemeTest, LookupsFindTheScopeOrFallBackToDark)
{
    tk::ViewTester tester;
    // Starts as light, so the null expected later proves that the builder ran and stored a result.
    const QuorlEditorTheme* without = &QuorlEditorTheme::light();
    const QuorlEditorTheme* ofWithout = nullptr;
    const QuorlEditorTheme* inside = nullptr;
    tk::ThemeData toolkitInside;
    auto probe = [&](bool scoped) {
        // `scoped` is captured by value because the builder runs after probe() has returned, when
        // the parameter is gone; the result variables live longer and go by reference.
        return tk::make<tk::Builder>({.builder = [&, scoped](tk::BuildContext& context) {
            if (scoped) {
                inside = QuorlEditorTheme::maybeOf(context);
                toolkitInside = tk::Theme::of(context);
            } else {
                without = QuorlEditorTheme::maybeOf(context);
                ofWithout = &QuorlEditorTheme::of(context);
            }
            return tk::make<tk::SizedBox>({});
        }});
    };
    tester.pumpView(probe(false));
    EXPECT_EQ(without, nullptr);
    EXPECT_EQ(ofWithout, &QuorlEditorTheme::dark());
    tester.pumpView(EditorThemeScope::wrap(QuorlEditorTheme::light(), probe(true)));
    EXPECT_EQ(inside, &QuorlEditorTheme::light());
    EXPECT_EQ(toolkitInside.colorScheme.primary, QuorlColors::light().primary);
}

// A dialog opened from the window's own context (above every theme scope, where toasts and
// window-wide dialogs start) is drawn in the window's theme, not in the default dark one.
TEST(QuorlEditorThemeTest, ADialogOpenedAboveTheScopesTakesTheWindowsTheme)
{
    tk::ViewTester tester;
    tk::BuildContext* above = nullptr;
    tk::BuildContext* inside = nullptr;
    const auto window = [&](const QuorlEditorTheme* theme) {
        tk::ViewPtr content = tk::make<tk::Builder>({.builder = [&](tk::BuildContext& context) {
            inside = &context;
            return tk::make<tk::SizedBox>({});
        }});
        if (theme)
            content = EditorThemeScope::wrap(*theme, std::move(content));
        // `content` is a local of the enclosing lambda and is captured by value, so it is still
        // there when the builder runs during pumpView().
        return tk::make<tk::Builder>({.builder = [&above, content](tk::BuildContext& context) {
            above = &context;
            return content;
        }});
    };
    // What a dialog built through themedLike from `opener` sees as its theme.
    const auto dialogThemeFrom = [&](tk::BuildContext& opener) {
        const auto route = EditorThemeScope::themedLike(
            opener, [](tk::BuildContext&) { return tk::make<tk::SizedBox>({}); });
        const tk::ViewPtr dialog = route(opener);
        const QuorlEditorTheme* seen = nullptr;
        tk::ViewTester dialogTester;
        dialogTester.pumpView(
            tk::make<tk::Builder>({.builder = [&](tk::BuildContext&) { return dialog; }}));
        // No scope surrounds the dialog in this tester, so the one found comes from the route's
        // own wrap(). If none were found, `seen` would stay null and the comparison would fail.
        for (tk::Element* element : dialogTester.findAll(tk::Finder::byType<EditorThemeScope>()))
            seen = &static_cast<const EditorThemeScope&>(element->view()).theme();
        return seen;
    };

    tester.pumpView(window(&QuorlEditorTheme::light()));
    ASSERT_TRUE(above && inside);
    // `above` has no scope over it, so this goes through the search downwards; `inside` finds the
    // same theme by looking up.
    EXPECT_EQ(dialogThemeFrom(*above), &QuorlEditorTheme::light());
    EXPECT_EQ(dialogThemeFrom(*inside), &QuorlEditorTheme::light());
    // Without wrap() the searches up and down both find nothing, which leaves the last fallback,
    // dark.
    tester.pumpView(window(nullptr));
    EXPECT_EQ(dialogThemeFrom(*above), &QuorlEditorTheme::dark()) << "no scope anywhere";
}

TEST(QuorlEditorThemeTest, ThemeDocumentNamesBrightnessColoursAndFonts)
{
    const Value document = QuorlEditorTheme::dark().toThemeDocument();
    const ValueMap& map = *document.toMap();
    EXPECT_EQ(map.value(Value(u"brightness")), Value(u"dark"));
    // Same count as the token map, so each pair of name and text arrived under a key of its own.
    EXPECT_EQ(map.value(Value(u"colors")).toMap()->size(), 43u);
    EXPECT_EQ(map.value(Value(u"colors")).toMap()->value(Value(u"primary")), Value(u"#FF9B8AFB"));
    EXPECT_EQ(map.value(Value(u"typography")).toMap()->value(Value(u"fontFamilyMono")),
              Value(u"monospace"));
}

} // namespace
} // namespace quorl
