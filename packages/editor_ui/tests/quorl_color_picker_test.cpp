/*
 * Drives the colour picker the way a user would, with drags, taps, key presses and typed text, and
 * checks the colour texts it reports. The fixture shows the picker in the middle of a small window
 * and records its preview, pick and cancel callbacks, which the tests then compare. Two golden
 * images cover its look in the dark and light palettes.
 */
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_color_picker.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

class ColorPickerTest : public ::testing::Test {
protected:
    // The callbacks write into the fixture's members, and calling this again does not clear them,
    // so records from an earlier picker remain within the same test.
    void showPicker(std::uint32_t initial, const QuorlEditorTheme& theme = QuorlEditorTheme::dark(),
                    const EditorLocalizations& texts = EditorLocalizations::english(),
                    std::optional<QString> okLabel = {})
    {
        tester.pumpView(EditorThemeScope::wrap(
            theme,
            tk::make<EditorLocalizationsScope>(
                {.texts = &texts,
                 .child = tk::make<tk::ColoredBox>(
                     {.color = theme.colors().backgroundPage,
                      .child = tk::make<tk::Center>(
                          {.child = tk::make<QuorlColorPicker>(
                               {.initial = initial,
                                .onPreview = [this](const QString& text) { previews << text; },
                                .onPick = [this](const QString& text) { picks << text; },
                                .onCancel = [this] { ++cancels; },
                                .okLabel = okLabel})})})})));
        tester.pump();
    }
    static tk::Finder label(const QString& text)
    {
        // Matches Text views alone, so the rich text built beneath a Text is not found a second
        // time when the label is tapped. The string is captured by copy because the finder is used
        // after this function returns.
        return tk::Finder::byPredicate(u"label "_s + text, [text](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        });
    }
    bool shows(const QString& text) const { return !tester.findAll(label(text)).empty(); }
    void type(const QString& text)
    {
        // Commits the whole string in one step to whichever field has the input focus, so a test
        // must tap the field first.
        tester.binding().handleTextInput({.commit = text});
        tester.pump();
    }

    tk::ViewTester tester{{.size = {300, 300}}};
    QStringList previews;
    QStringList picks;
    int cancels = 0;
};

TEST_F(ColorPickerTest, ASliderSetsItsChannelAndPreviewsTheColourText)
{
    showPicker(0xFF000000u);
    const tk::Rect red = tester.globalRect(tk::Finder::byKey(Value(u"R"_s)));
    ASSERT_FALSE(red.isEmpty());
    // Starting at the centre and moving a full width ends half a width past the right edge, so the
    // value has to stop at its limit of 255. The alpha drag below does the same to the left and
    // ends at 0.
    tester.dragFrom(red.center(), {red.width(), 0});
    tester.pump();
    ASSERT_FALSE(previews.isEmpty());
    EXPECT_EQ(previews.last(), u"#FF0000"_s) << "dragged to the end: 255";
    EXPECT_TRUE(shows(u"255"_s));
    const tk::Rect alpha = tester.globalRect(tk::Finder::byKey(Value(u"A"_s)));
    tester.dragFrom(alpha.center(), {-alpha.width(), 0});
    tester.pump();
    EXPECT_EQ(previews.last(), u"#00FF0000"_s) << "a translucent colour carries its alpha";
    tester.tap(label(u"OK"_s));
    EXPECT_EQ(picks, QStringList{u"#00FF0000"_s});
}

TEST_F(ColorPickerTest, HexTextMovesTheChannelsOnlyOnceItParses)
{
    showPicker(0xFF336699u);
    tester.tap(tk::Finder::byType<tk::EditableText>());
    tester.pump();
    // Empty the field (each shorter text that still parses is previewed on the way: "#33669"
    // is FF033669), then type a colour a character at a time.
    for (int i = 0; i < 12; ++i)
        tester.sendKey(tk::LogicalKeyboardKey::backspace);
    tester.pump();
    ASSERT_FALSE(previews.isEmpty());
    // Twelve presses are more than the seven characters of "#336699", so the field ends up empty.
    // Neither "#" nor the empty text parses, which leaves "#3", read as opaque 000003, as the last
    // preview.
    EXPECT_EQ(previews.last(), u"#000003"_s) << "\"#3\" was the last text that parsed";
    // Cleared so that the next check sees only what "#" and "#G" cause.
    previews.clear();
    type(u"#"_s);
    type(u"G"_s);
    EXPECT_TRUE(previews.isEmpty()) << "neither \"#\" nor \"#G\" is a colour";
    EXPECT_TRUE(shows(u"3"_s)) << "blue keeps the last colour that parsed";
    // Removes the "G" but leaves the "#", so the field then reads "#80ff8800". The preview comes
    // back in capitals, and its first byte, 80, is 128 in decimal.
    tester.sendKey(tk::LogicalKeyboardKey::backspace);
    type(u"80ff8800"_s);
    ASSERT_FALSE(previews.isEmpty());
    EXPECT_EQ(previews.last(), u"#80FF8800"_s);
    EXPECT_TRUE(shows(u"128"_s)) << "the alpha channel took the typed byte";
}

TEST_F(ColorPickerTest, ButtonsCancelAndConfirmInTheEditorsLanguage)
{
    showPicker(0xFF112233u, QuorlEditorTheme::dark(), EditorLocalizations::russian());
    ASSERT_TRUE(shows(u"Отмена"_s));
    tester.tap(label(u"Отмена"_s));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(picks.isEmpty());
    // The given label replaces the translated "OK". No pick was recorded for the first picker, so
    // the list compared below holds this one alone.
    showPicker(0xFF112233u, QuorlEditorTheme::dark(), EditorLocalizations::english(), u"Apply"_s);
    tester.tap(label(u"Apply"_s));
    EXPECT_EQ(picks, QStringList{u"#112233"_s}) << "confirming unchanged gives the initial colour";
}

TEST_F(ColorPickerTest, MatchesItsGoldensInBothPalettes)
{
    for (const QuorlEditorTheme* theme : {&QuorlEditorTheme::dark(), &QuorlEditorTheme::light()}) {
        showPicker(0x80E0A030u, *theme);
        // Compares addresses to tell which palette is being drawn, because each golden image has
        // its own name.
        const QString name =
            theme == &QuorlEditorTheme::dark() ? u"color_picker_dark"_s : u"color_picker_light"_s;
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(EDITOR_UI_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

} // namespace
} // namespace quorl
