// The toast: its fade-in, hold and fade-out on the fake clock, one toast per engine with a newer
// one replacing the showing one at once, pointer events passing through it to the page, the icon
// of an unknown font drawn by the default rules, and nothing at all without an overlay.

#include "overlay_test_support.h"

#include "render/components/icon_font_registry.h"
#include "render/components/toast.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

class ToastTest : public OverlayPageTest {
protected:
    void showButtonPage()
    {
        showPage(uR"(SizedBox width:400 height:600
  TextButton onPressed:'under'
    Text 'page'
)"_qs);
    }
    tk::BuildContext& pageContext() const
    {
        // Text and its rich text both show the text: either is a place in the page.
        return *tester.findAll(tk::Finder::byText(u"page"_qs)).front();
    }
    // The box of the text (its rich text, the deepest view that shows it).
    tk::Rect rectOfText(const QString& text) const
    {
        const auto shown = tester.findAll(tk::Finder::byText(text));
        if (shown.empty())
            return {};
        tk::Element* deepest = shown.back();
        return tester.globalRect(
            tk::Finder(u"text"_qs, [deepest](const tk::Element& e) { return &e == deepest; }));
    }
    // Frames every 16 ms, as a window draws them, from the time startClock() was called.
    void startClock() { m_elapsed = 0; }
    void runFramesUntil(std::int64_t milliseconds)
    {
        while (m_elapsed < milliseconds) {
            const std::int64_t step = std::min<std::int64_t>(16, milliseconds - m_elapsed);
            tester.pump(Duration::fromMilliseconds(step));
            m_elapsed += step;
        }
    }
    // The opacity of the toast that shows the message; -1 when it is not in the tree.
    double opacityOf(const QString& message) const
    {
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::Opacity>())) {
            const tk::Finder self(u"opacity"_qs,
                                  [element](const tk::Element& e) { return &e == element; });
            if (!tester.findAll(tk::Finder::descendant(self, tk::Finder::byText(message))).empty())
                return static_cast<const tk::Opacity&>(element->view()).props().opacity;
        }
        return -1;
    }

private:
    std::int64_t m_elapsed = 0;
};

TEST_F(ToastTest, FadesInHoldsAndFadesOutOnTheClock)
{
    showButtonPage();
    QuorlToast::show(pageContext(), u"Copied"_qs);
    startClock();
    runFramesUntil(16);
    EXPECT_TRUE(QuorlToast::isShowing());
    EXPECT_LT(opacityOf(u"Copied"_qs), 0.1);
    // The fade starts with the first frame after the toast was built: one frame late here.
    runFramesUntil(200);
    EXPECT_DOUBLE_EQ(opacityOf(u"Copied"_qs), 1.0);
    runFramesUntil(2150);
    EXPECT_DOUBLE_EQ(opacityOf(u"Copied"_qs), 1.0);
    runFramesUntil(2250);
    const double fading = opacityOf(u"Copied"_qs);
    EXPECT_GT(fading, 0.0);
    EXPECT_LT(fading, 1.0);
    runFramesUntil(2400);
    EXPECT_EQ(opacityOf(u"Copied"_qs), -1.0);
    EXPECT_FALSE(QuorlToast::isShowing());
}

TEST_F(ToastTest, ASecondToastRemovesTheFirstAtOnceAndStaysItsFullTime)
{
    showButtonPage();
    QuorlToast::show(pageContext(), u"First"_qs);
    startClock();
    runFramesUntil(100);
    EXPECT_GT(opacityOf(u"First"_qs), 0.0);
    QuorlToast::show(pageContext(), u"Second"_qs, {.duration = Duration::fromMilliseconds(1000)});
    tester.pump();
    EXPECT_EQ(opacityOf(u"First"_qs), -1.0);
    EXPECT_GE(opacityOf(u"Second"_qs), 0.0);
    // Past the end the first toast would have had, and the second's own hold.
    startClock();
    runFramesUntil(1150);
    EXPECT_DOUBLE_EQ(opacityOf(u"Second"_qs), 1.0);
    EXPECT_TRUE(QuorlToast::isShowing());
    runFramesUntil(1400);
    EXPECT_EQ(opacityOf(u"Second"_qs), -1.0);
    EXPECT_FALSE(QuorlToast::isShowing());
}

TEST_F(ToastTest, ClicksPassThroughToThePageBelow)
{
    showButtonPage();
    QuorlToast::show(pageContext(), u"Over the button"_qs);
    tester.pump();
    tester.pump(Duration::fromMilliseconds(160));
    const tk::Rect toast = rectOfText(u"Over the button"_qs);
    ASSERT_FALSE(toast.isEmpty());
    EXPECT_NEAR(toast.bottom, 600 - 32 - 12, 1.0);
    tester.tapAt(toast.center());
    tester.pump(Duration::fromMilliseconds(500));
    EXPECT_EQ(pageActions, QStringList{u"under"_qs});
}

TEST_F(ToastTest, AnIconOfAnUnknownFontFollowsTheDefaultRules)
{
    showButtonPage();
    QuorlToast::show(pageContext(), u"Saved"_qs, {.icon = u"check"_qs, .iconFont = u"nope"_qs});
    tester.pump();
    const IconFontRegistry& fonts = IconFontRegistry::instance();
    const QString glyph = fonts.ligature(u"check"_qs);
    bool found = false;
    for (const tk::Text* text : viewsOf<tk::Text>()) {
        if (text->props().data != glyph)
            continue;
        found = true;
        ASSERT_TRUE(text->props().style);
        EXPECT_EQ(text->props().style->fontFamily, fonts.defaultSpec().family);
        EXPECT_EQ(text->props().style->fontSize, 16.0);
    }
    EXPECT_TRUE(found);
}

TEST_F(ToastTest, WithoutAnOverlayNothingHappens)
{
    show(u"Text 'page'"_qs);
    QuorlToast::show(pageContext(), u"Nowhere"_qs);
    tester.pump();
    EXPECT_FALSE(QuorlToast::isShowing());
    EXPECT_FALSE(shows(u"Nowhere"_qs));
}

TEST_F(ToastTest, TheWindowsPlaceTakesAToastWithNoViewToAnswerFrom)
{
    show(u"Text 'page'"_qs);
    EXPECT_EQ(QuorlToast::windowContext(), nullptr) << "no overlay, no place";

    showButtonPage();
    tk::BuildContext* place = QuorlToast::windowContext();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(tk::Overlay::maybeOf(*place, true), tk::Overlay::maybeOf(pageContext(), true))
        << "the place is below the window's root overlay";
    QuorlToast::show(*place, u"Not here yet"_qs);
    tester.pump();
    EXPECT_TRUE(QuorlToast::isShowing());
    EXPECT_TRUE(shows(u"Not here yet"_qs));
}

} // namespace
} // namespace quorl::testing
