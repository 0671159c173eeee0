// The feed fixture page (a collapsing app bar over a grid and a long separated list, with the
// scroll progress in the bar's title) scrolled through the tester, as a user would.

#include "element_test_support.h"

#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

namespace quorl::testing {
namespace {

class FeedPageTest : public ElementsTest {
protected:
    static QString feedPage()
    {
        QFile file(QStringLiteral(RENDER_TEST_DATA "/lists/feed_page.quorl"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
    bool shows(const QString& text) const
    {
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>()) {
            if (paragraph->props().text.toPlainText() == text)
                return true;
        }
        return false;
    }
    tk::ScrollPosition& position() const
    {
        return tester.state<tk::ScrollableState>(tk::Finder::byType<tk::Scrollable>())->position();
    }
};

TEST_F(FeedPageTest, ScrollingToTheEndCollapsesTheBarAndCountsTheProgress)
{
    show(feedPage(), {390, 844});
    tester.pump();
    EXPECT_TRUE(shows(u"Feed · 0%"_qs));
    EXPECT_TRUE(shows(u"Travel"_qs));
    EXPECT_TRUE(shows(u"Morning run by the river"_qs));
    EXPECT_FALSE(shows(u"60"_qs)) << "the last post is not built yet";

    position().jumpTo(position().maxScrollExtent() / 2);
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"Feed · 0%"_qs)) << "the title follows the scroll";

    // The list's extent is known once its end has been laid out.
    for (int step = 0; step < 5; ++step) {
        position().jumpTo(position().maxScrollExtent());
        tester.pumpAndSettle();
    }
    EXPECT_TRUE(shows(u"Feed · 100%"_qs));
    EXPECT_TRUE(shows(u"60"_qs));
    EXPECT_FALSE(shows(u"Travel"_qs)) << "the grid scrolled away and was dropped";
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace quorl::testing
