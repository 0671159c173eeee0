#include "render_test_support.h"

#include "render/quorl_builder.h"

#include "toolkit/widgets/element.h"
#include "toolkit/widgets/error_view.h"

#include <gtest/gtest.h>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace quorl_builder_test {

class QuorlBuilderTest : public RenderTest {
protected:
    void show(const std::shared_ptr<QuorlRootElement>& document)
    {
        tester.pumpView(tk::make<QuorlBuilder>({.root = document}));
    }
};

TEST_F(QuorlBuilderTest, BuildsTheFirstElementAfterMacrosOnceWhileTheRootStays)
{
    const auto document = parse(u"@Greeting\n  Text 'from macro'\nText 'hello'\nText 'second'"_qs);
    show(document);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"hello"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"second"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"from macro"_qs)).empty());
    tester.pumpAndSettle();
    const int builds = counts->of(u"Text"_qs);

    // The host rebuilds with the same root: the document is not built again.
    show(document);
    tester.pumpAndSettle();
    EXPECT_EQ(counts->of(u"Text"_qs), builds);

    // A new root builds anew.
    show(parse(u"Text 'replaced'"_qs));
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"replaced"_qs)).empty());
}

TEST_F(QuorlBuilderTest, ARootOfOnlyMacrosShowsTheInvalidComponentError)
{
    show(parse(u"@Only\n  Text 'never'"_qs));
    const auto errors = tester.findAll(tk::Finder::byType<tk::ErrorView>());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(static_cast<const tk::ErrorView&>(errors[0]->view()).message(),
              u"Invalid component building in QuorlBuilder"_qs);
}

} // namespace quorl_builder_test
} // namespace quorl::testing
