/*
 * Runs the swatch field together with the colour picker it opens: a tap on the label opens the
 * picker, dragging its red slider sends previews, and a tap outside or on OK ends it. The fixture
 * records previews and final changes in separate lists, which shows whether a closing picker
 * reverted the preview or reported a choice. Both lists keep growing across showField() calls, so
 * the tests compare sizes or clear them.
 */
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_color_picker.h"
#include "editor_ui/kit/quorl_swatch_field.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

class SwatchFieldTest : public ::testing::Test {
protected:
    // The field on a navigator's page (whose overlay takes the picker), at a corner.
    void showField(const QString& value, tk::Alignment corner = tk::Alignment::topLeft(),
                   const QuorlEditorTheme& theme = QuorlEditorTheme::dark())
    {
        auto field = tk::make<QuorlSwatchField>(
            {.value = value,
             .onChanged = [this](const QString& text) { changes << text; },
             .onPreview = [this](const QString& text) { previews << text; }});
        auto page = tk::make<tk::ColoredBox>(
            {.color = theme.colors().backgroundPage,
             .child = tk::make<tk::Padding>(
                 {.padding = tk::EdgeInsets::all(10),
                  .child = tk::make<tk::Align>(
                      {.alignment = tk::AlignmentGeometry(corner), .child = field})})});
        // The builder holds its own copy of the page pointer, because the route may build after
        // showField() has returned.
        auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [page](tk::BuildContext&, const tk::AnimationPtr&) { return page; }});
        // The count gives the navigator a new key on every call, so a second showField() starts a
        // new navigator with its own first route instead of keeping the old page.
        tester.pumpView(EditorThemeScope::wrap(
            theme, tk::make<tk::AppRoot>(
                       {.child = tk::make<tk::Navigator>({.key = tk::valueKey(Value(++pages)),
                                                          .initialRoutes = {std::move(route)}})})));
        tester.pump();
    }
    // Matches only text views whose whole shown text is equal. The predicate copies the text,
    // since the finder is used after this call has returned.
    static tk::Finder label(const QString& text)
    {
        return tk::Finder::byPredicate(u"label "_s + text, [text](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        });
    }
    bool shows(const QString& text) const { return !tester.findAll(label(text)).empty(); }
    bool pickerOpen() const
    {
        return !tester.findAll(tk::Finder::byType<QuorlColorPicker>()).empty();
    }
    // Needs an open picker. Starting at the centre and moving a full width to the right goes half
    // a width past the end, so red ends at its maximum: #000000 becomes #FF0000.
    void dragRedToTheEnd()
    {
        const tk::Rect red = tester.globalRect(tk::Finder::byKey(Value(u"R"_s)));
        tester.dragFrom(red.center(), {red.width(), 0});
        tester.pump();
    }

    tk::ViewTester tester{{.size = {420, 320}}};
    int pages = 0;
    QStringList changes;
    QStringList previews;
};

TEST_F(SwatchFieldTest, ShowsTheParsedColourOrThePlaceholder)
{
    showField(u"#12345"_s);
    EXPECT_TRUE(shows(u"#012345"_s)) << "five digits: the number with its alpha forced to FF";
    showField(u"not a colour"_s);
    EXPECT_TRUE(shows(u"—"_s));
}

TEST_F(SwatchFieldTest, APreviewThenADismissalPreviewsTheValueOnceMore)
{
    showField(u"#000000"_s);
    tester.tap(label(u"#000000"_s));
    tester.pump();
    ASSERT_TRUE(pickerOpen());
    dragRedToTheEnd();
    ASSERT_FALSE(previews.isEmpty());
    EXPECT_EQ(previews.last(), u"#FF0000"_s);
    EXPECT_TRUE(shows(u"#FF0000"_s)) << "the swatch shows the preview";
    // Counted before the dismissal, because a drag may send several previews; only the one added
    // by closing is of interest.
    const qsizetype before = previews.size();
    // A point 10 px from the lower right corner of the 420 by 320 surface, outside both the field
    // at the top left and the picker.
    tester.tapAt({410, 310});
    tester.pump();
    EXPECT_FALSE(pickerOpen());
    ASSERT_EQ(previews.size(), before + 1) << "reverted once";
    EXPECT_EQ(previews.last(), u"#000000"_s);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(shows(u"#000000"_s));

    // Closing without a preview previews nothing.
    previews.clear();
    // The first tap opens the picker and the second closes it; no colour was previewed, so there
    // is nothing to revert.
    tester.tap(label(u"#000000"_s));
    tester.pump();
    tester.tap(label(u"#000000"_s));
    tester.pump();
    EXPECT_FALSE(pickerOpen());
    EXPECT_TRUE(previews.isEmpty());
}

TEST_F(SwatchFieldTest, ConfirmingReportsTheColourWithoutReverting)
{
    showField(u"#000000"_s);
    tester.tap(label(u"#000000"_s));
    tester.pump();
    dragRedToTheEnd();
    // OK must add a change but no preview, so the count from after the drag has to stay the same.
    const qsizetype before = previews.size();
    tester.tap(label(u"OK"_s));
    tester.pump();
    EXPECT_FALSE(pickerOpen());
    EXPECT_EQ(changes, QStringList{u"#FF0000"_s});
    EXPECT_EQ(previews.size(), before) << "no revert after a choice";
}

TEST_F(SwatchFieldTest, ThePickerOpensBelowTheSwatchAndKeepsInsideTheRightEdge)
{
    // At the right edge a picker aligned to the swatch's left would run off the surface, so there
    // its right edge is lined up instead.
    struct Case {
        tk::Alignment corner;
        bool alignedRight;
    };
    for (const Case& c :
         {Case{tk::Alignment::topLeft(), false}, Case{tk::Alignment::topRight(), true}}) {
        SCOPED_TRACE(c.alignedRight ? "right" : "left");
        showField(u"#336699"_s, c.corner);
        const tk::Rect swatchRow = tester.globalRect(tk::Finder::byType<QuorlSwatchField>());
        tester.tap(label(u"#336699"_s));
        tester.pump();
        const tk::Rect picker = tester.globalRect(tk::Finder::byType<QuorlColorPicker>());
        ASSERT_FALSE(picker.isEmpty());
        // The swatch is 28 high and the gap is 6: with the padding of 10 the row starts at 10 and
        // the picker at 44.
        EXPECT_EQ(picker.top, swatchRow.top + 28 + 6);
        if (c.alignedRight)
            EXPECT_EQ(picker.right, swatchRow.left + 28) << "the swatch's right edge";
        else
            EXPECT_EQ(picker.left, swatchRow.left);
        // Closes the picker with a tap in the lower left corner before the next corner is shown.
        tester.tapAt({2, 318});
        tester.pump();
    }
}

TEST_F(SwatchFieldTest, MatchesItsGoldensInBothPalettes)
{
    for (const QuorlEditorTheme* theme : {&QuorlEditorTheme::dark(), &QuorlEditorTheme::light()}) {
        // The alpha 80 is not opaque, so the label has eight digits. The picker stays open and is
        // part of the image.
        showField(u"#8033AAEE"_s, tk::Alignment::topLeft(), *theme);
        tester.tap(label(u"#8033AAEE"_s));
        tester.pump();
        const QString name =
            theme == &QuorlEditorTheme::dark() ? u"swatch_field_dark"_s : u"swatch_field_light"_s;
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(EDITOR_UI_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

} // namespace
} // namespace quorl
