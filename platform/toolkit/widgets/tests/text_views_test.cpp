/*
 * Pumps small view trees into a ViewTester of a given size, then checks the laid-out render boxes,
 * their global rectangles, the style on the paragraphs and the recorded display list. Views are
 * found again by value key or by type, and paragraphOf goes from a text or icon view down to the
 * paragraph that draws it. Where a test pumps or changes settings a second time, it does so on the
 * same tester, so it checks an update of a live tree and not a first build.
 */
#include "layout_test_support.h"
#include "toolkit/rendering/paragraph_box.h"

#include "toolkit/testing/value_printers.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

using quorl::Value;
using testing::atTopLeft;
using testing::keyedBox;
using testing::rectOfKey;

// The key or type names the outer view, but the paragraph belongs to the RichText beneath it, so
// the search goes one view further down. The cast yields null when the box found there is of
// another class.
RenderParagraph* paragraphOf(const ViewTester& t, const Finder& finder)
{
    return dynamic_cast<RenderParagraph*>(
        t.renderBox(Finder::descendant(finder, Finder::byType<RichText>())));
}

TEST(TextViews, TextMergesItsStyleOverTheDefaultTextStyle)
{
    ViewTester t({.size = {400, 100}});
    // The two styles overlap only in the font size: the default says red and 10, the Text says 20
    // and names no colour or line limit. Red, 20 and one line must come out.
    t.pumpView(make<DefaultTextStyle>(
        {.style = TextStyle{.color = Color(0xFFFF0000), .fontFamily = kInterFamily, .fontSize = 10},
         .maxLines = 1,
         .child = atTopLeft(make<Text>({.key = valueKey(Value(1)),
                                        .data = u"hello"_qs,
                                        .style = TextStyle{.fontSize = 20}}))}));
    RenderParagraph* paragraph = paragraphOf(t, Finder::byKey(Value(1)));
    // The lines below dereference the paragraph, so the test has to stop here on null.
    ASSERT_TRUE(paragraph);
    const TextStyle& style = *paragraph->text().style;
    EXPECT_EQ(style.color, Color(0xFFFF0000));
    EXPECT_EQ(style.fontSize, 20);
    EXPECT_EQ(paragraph->style().maxLines, 1);
    EXPECT_EQ(t.findAll(Finder::byText(u"hello"_qs)).size(), 2u) << "the Text and its RichText";
}

TEST(TextViews, RowAlignsTextsOfDifferentSizesOnTheirBaselines)
{
    ViewTester t({.size = {400, 100}});
    t.pumpView(
        atTopLeft(make<Row>({.crossAxisAlignment = CrossAxisAlignment::baseline,
                             .textBaseline = TextBaseline::alphabetic,
                             .children = {make<Text>({.key = valueKey(Value(1)),
                                                      .data = u"Big"_qs,
                                                      .style = TextStyle{.fontSize = 40}}),
                                          make<Text>({.key = valueKey(Value(2)),
                                                      .data = u"small"_qs,
                                                      .style = TextStyle{.fontSize = 12}})}})));
    // distanceToBaseline counts from the top of the box itself, so the box's global top is added
    // to make the two texts comparable on one y axis.
    auto baselineY = [&](int key) {
        RenderBox* box =
            t.renderBox(Finder::descendant(Finder::byKey(Value(key)), Finder::byType<RichText>()));
        return t.globalRect(Finder::byKey(Value(key))).top +
               *box->distanceToBaseline(TextBaseline::alphabetic);
    };
    EXPECT_NEAR(baselineY(1), baselineY(2), 1e-9);
    // Aligned at the top, the small text would start at 0; sharing the baseline of a text of size
    // 40 pushes it down.
    EXPECT_GT(t.globalRect(Finder::byKey(Value(2))).top, 10) << "the small text moved down";
}

TEST(TextViews, MaxLinesWithEllipsisLimitsTheHeight)
{
    // At a width of 120 the sentence needs more than two lines, so both the line limit and the
    // ellipsis come into play.
    ViewTester t({.size = {120, 400}});
    const QString text = u"The quick brown fox jumps over the lazy dog again and again"_qs;
    t.pumpView(
        atTopLeft(make<Text>({.data = text, .overflow = TextOverflow::ellipsis, .maxLines = 2})));
    Paragraph& paragraph = paragraphOf(t, Finder::byType<Text>())->paragraph();
    EXPECT_TRUE(paragraph.didExceedMaxLines());
    EXPECT_EQ(paragraph.lineMetrics().size(), 2u);
    // Both lines have the same style, so twice the height of the first is the whole height.
    EXPECT_NEAR(t.globalRect(Finder::byType<Text>()).height(),
                paragraph.lineMetrics()[0].height * 2, 1e-9);
}

TEST(TextViews, MediaQueryTextScaleDoublesTextBelowIt)
{
    ViewTester t({.size = {400, 100}});
    auto tree = [](double scale) {
        return make<MediaQuery>({.data = MediaQueryData{.textScaler = TextScaler::linear(scale)},
                                 .child = atTopLeft(make<Text>({.data = u"Scaled"_qs}))});
    };
    // Both trees have the same shape and differ only in the scale, so the second pump has to lay
    // out the existing text again.
    t.pumpView(tree(1));
    const Size one = t.globalRect(Finder::byType<Text>()).size();
    t.pumpView(tree(2));
    const Size two = t.globalRect(Finder::byType<Text>()).size();
    // The height may be off by 0.05 and the width by 0.5, since glyph advances need not scale
    // exactly.
    EXPECT_NEAR(two.height, one.height * 2, 0.05);
    EXPECT_NEAR(two.width, one.width * 2, 0.5);
}

TEST(TextViews, IconsTakeTheirSizeAndColourFromTheIconTheme)
{
    ViewTester t({.size = {400, 100}});
    // Three sources of a size: icon 1 has its own 32 and no glyph, icon 2 takes 40 from the theme
    // around it, and icon 3 has neither and gets the default of 24.
    t.pumpView(atTopLeft(make<Row>(
        {.children = {
             make<Icon>({.key = valueKey(Value(1)), .size = 32.0}),
             make<IconTheme>({.data = {.size = 40.0, .color = Color(0xFF2E7D32)},
                              .child = make<Icon>({.key = valueKey(Value(2)),
                                                   .icon = IconData::material(u"home"_qs)})}),
             make<Icon>({.key = valueKey(Value(3)), .icon = IconData::lucide(0xe0f5)})}})));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(1))).size(), (Size{32, 32})) << "an empty gap";
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(2))).size(), (Size{40, 40}));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(3))).size(), (Size{24, 24}));
    RenderParagraph* home = paragraphOf(t, Finder::byKey(Value(2)));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->text().style->color, Color(0xFF2E7D32));
    EXPECT_NEAR(home->size().width, 40, 0.5) << "the ligature is one glyph as wide as the size";
    // The space after the 1 is part of the match; without it a run of 10 or more glyphs would pass
    // too.
    EXPECT_TRUE(t.dumpDisplayList().contains(u"drawGlyphRun glyphs=1 "))
        << qPrintable(t.dumpDisplayList());
}

// Counts its builds and reads one aspect of the media query.
class AspectReader final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        Aspects aspect = 0;
        // Points at a counter of the test, which must outlive the view. build() increments it
        // unchecked, so it has to be set.
        int* builds = nullptr;
    };
    TK_VIEW_CLASS(AspectReader)
    explicit AspectReader(Props props)
        : StatelessView(props.key)
        , m_props(props)
    {}
    ViewPtr build(BuildContext& context) const override
    {
        ++*m_props.builds;
        // Called only for its effect: it makes this view a dependent of the one aspect. The result
        // is dropped.
        MediaQuery::maybeOf(context, m_props.aspect);
        return SizedBox::shrink();
    }

private:
    Props m_props;
};

TEST(MediaQueryViews, AResizeRebuildsOnlyTheDependentsOfTheSize)
{
    ViewTester t({.size = {400, 300}});
    int sizeBuilds = 0;
    int brightnessBuilds = 0;
    // The readers are made and pumped once, so a later build of one can only come from its
    // dependency on the media query.
    auto readers = make<Column>(
        {.children = {make<AspectReader>({.aspect = MediaQueryAspect::size, .builds = &sizeBuilds}),
                      make<AspectReader>({.aspect = MediaQueryAspect::platformBrightness,
                                          .builds = &brightnessBuilds})}});
    t.pumpView(make<MediaQueryFromView>({.child = readers}));
    EXPECT_EQ(MediaQuery::sizeOf(*t.element(Finder::byType<Column>())), (Size{400, 300}));
    // Only the width changes, 400 to 500: the size reader goes from one build to two, the
    // brightness reader stays at one.
    t.binding().setViewConfiguration({{500, 300}, 1.0});
    t.pump();
    EXPECT_EQ(sizeBuilds, 2);
    EXPECT_EQ(brightnessBuilds, 1);
    t.binding().setPlatformSettings({.platformBrightness = Brightness::dark});
    t.pump();
    EXPECT_EQ(sizeBuilds, 2);
    EXPECT_EQ(brightnessBuilds, 2);
}

} // namespace
} // namespace tk
