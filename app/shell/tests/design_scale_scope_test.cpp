// The design-scale scope lays the interface out at its design width and scales it to the window.

#include "shell/design_scale_scope.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Fills what it is given and remembers the size its MediaQuery names.
class SizeProbe final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Points at a variable of the test, which must outlive the view because build() writes
        // through it without a null check.
        tk::Size* seen = nullptr;
    };
    TK_VIEW_CLASS(SizeProbe)
    explicit SizeProbe(Props props)
        : StatelessView(props.key)
        , m_props(props)
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override
    {
        *m_props.seen = tk::MediaQuery::sizeOf(context);
        // The box takes all the room offered, so its size is the layout size under test, and the
        // key lets the test find it.
        return tk::SizedBox::expand(nullptr, tk::valueKey(Value(u"box"_qs)));
    }

private:
    Props m_props;
};

TEST(DesignScaleScope, LaysOutAtTheDesignWidthAndFillsTheWindowScaled)
{
    struct Case {
        const char* name;
        std::optional<double> designWidth;
        tk::Size laidOut;
    };
    // The window is 800 by 600. A design width of 400 gives a scale of 800 / 400 = 2 and a height
    // of 600 / 2 = 300; 1600 gives a scale of 0.5 and a height of 1200. Zero would have no usable
    // scale and is treated like an absent width.
    const Case cases[] = {
        {"a design half the window's width", 400.0, {400, 300}},
        {"a design wider than the window", 1600.0, {1600, 1200}},
        {"no design width", std::nullopt, {800, 600}},
        {"a design width that is no size", 0.0, {800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::ViewTester tester;
        tk::Size seen;
        tester.pumpView(tk::make<tk::MediaQuery>(
            {.data = {.size = {800, 600}},
             .child = tk::make<DesignScaleScope>(
                 {.designWidth = c.designWidth, .child = tk::make<SizeProbe>({.seen = &seen})})}));
        const tk::Finder box = tk::Finder::byKey(Value(u"box"_qs));
        EXPECT_EQ(tester.renderBox(box)->size(), c.laidOut);
        EXPECT_EQ(seen, c.laidOut) << "the views below see the size they are laid out in";
        // The global rectangle includes the scaling, so it is the whole window in each case: 400
        // by 300 doubled and 1600 by 1200 halved both end at 800 by 600.
        EXPECT_EQ(tester.globalRect(box), (tk::Rect{0, 0, 800, 600}));
    }
}

} // namespace
} // namespace quorl
