/*
 * Checks which views rebuild when an inherited value above them changes. A theme with two numbers
 * sits above readers that depend on one number, on the whole theme, or on nothing, and a reader
 * adds to a shared counter when it builds. The fixture puts new themes around one unchanged
 * subtree, so a count can only rise through a notification from the theme. The last test does
 * without the theme and looks at what a reader then gets.
 */
#include "test_views.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

#include <map>

namespace tk {
namespace {

using testing::TestColumn;

// Aspects are bits of a mask, so a reader can combine them; a new one needs a free bit.
constexpr Aspects kAspectA = 1;
constexpr Aspects kAspectB = 2;

class TestTheme final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        int a = 0;
        int b = 0;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(TestTheme)
    explicit TestTheme(Props p)
        : InheritedView(p.key, p.child)
        , a(p.a)
        , b(p.b)
    {}
    const int a;
    const int b;

    // Covers the theme as a whole: a theme with equal numbers must give false here, so that
    // replacing it rebuilds no reader.
    bool updateShouldNotify(const InheritedView& old) const override
    {
        const auto& o = static_cast<const TestTheme&>(old);
        return o.a != a || o.b != b;
    }
    bool updateShouldNotifyDependent(const InheritedView& old, Aspects aspects) const override
    {
        const auto& o = static_cast<const TestTheme&>(old);
        // A dependent is affected only if a number changed whose bit it asked for. A mask of 0
        // gives false, yet the tests expect a reader with mask 0 to rebuild on any change, so such
        // readers must be notified without relying on this answer.
        return ((aspects & kAspectA) && o.a != a) || ((aspects & kAspectB) && o.b != b);
    }
};

using BuildCounts = std::map<QString, int>;

// Reads the theme (with a dependency on some aspects, or without one) and counts its builds.
class Reader final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        QString label{};
        Aspects aspects = 0;
        bool depend = true;
        // Shared with the fixture, because `build` is const and the view itself keeps no count.
        std::shared_ptr<BuildCounts> counts{};
    };
    TK_VIEW_CLASS(Reader)
    explicit Reader(Props p)
        : StatelessView(p.key)
        , m_p(std::move(p))
    {}
    ViewPtr build(BuildContext& context) const override
    {
        ++(*m_p.counts)[m_p.label];
        // Both lookups find the theme, but only `dependOn` registers the reader for later changes.
        // The reader using `find` keeps the value it first read.
        const TestTheme* theme =
            m_p.depend ? context.dependOn<TestTheme>(m_p.aspects) : context.find<TestTheme>();
        // The number `a` is turned into the width of the box, so a test can read from the layout
        // what the reader saw. Without a theme the width is -1.
        return make<SizedBox>({.width = double(theme ? theme->a : -1), .height = 1.0});
    }

private:
    Props m_p;
};

class InheritedTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so `counts` already exists when the
    // readers copy its pointer.
    InheritedTest()
    {
        auto reader = [this](const char* label, Aspects aspects, bool depend = true) {
            const QString name = QString::fromLatin1(label);
            return make<Reader>({.key = valueKey(quorl::Value(name)),
                                 .label = name,
                                 .aspects = aspects,
                                 .depend = depend,
                                 .counts = counts});
        };
        // One child object for every theme: only dependents rebuild, not the subtree.
        subtree = make<TestColumn>({.children = {reader("a", kAspectA), reader("b", kAspectB),
                                                 reader("all", 0), reader("find", 0, false),
                                                 make<SizedBox>({.width = 1.0, .height = 1.0})}});
    }
    // Makes a new theme but passes the same `subtree` pointer each time, which the counts in the
    // tests rely on.
    void show(int a, int b) { t.pumpView(make<TestTheme>({.a = a, .b = b, .child = subtree})); }

    ViewTester t;
    std::shared_ptr<BuildCounts> counts = std::make_shared<BuildCounts>();
    ViewPtr subtree;
};

TEST_F(InheritedTest, AChangeRebuildsOnlyTheDependentsOfTheChangedAspect)
{
    show(1, 1);
    EXPECT_EQ(*counts, (BuildCounts{{u"a"_qs, 1}, {u"b"_qs, 1}, {u"all"_qs, 1}, {u"find"_qs, 1}}));

    show(2, 1);
    // Only `a` changed: its reader and the one without a mask rebuild, while the counts of "b" and
    // "find" stay at 1.
    EXPECT_EQ(*counts, (BuildCounts{{u"a"_qs, 2}, {u"b"_qs, 1}, {u"all"_qs, 2}, {u"find"_qs, 1}}));

    show(2, 5);
    EXPECT_EQ(*counts, (BuildCounts{{u"a"_qs, 2}, {u"b"_qs, 2}, {u"all"_qs, 3}, {u"find"_qs, 1}}));

    show(2, 5);
    EXPECT_EQ(*counts, (BuildCounts{{u"a"_qs, 2}, {u"b"_qs, 2}, {u"all"_qs, 3}, {u"find"_qs, 1}}))
        << "an equal theme notifies nobody";
}

TEST_F(InheritedTest, DependentsSeeTheNewValue)
{
    // The key belongs to the Reader, so the search goes on below it to the SizedBox that carries
    // the width.
    const Finder readerA =
        Finder::descendant(Finder::byKey(quorl::Value(u"a")), Finder::byType<SizedBox>());
    show(7, 0);
    EXPECT_EQ(t.renderBox(readerA)->size().width, 7);
    show(8, 0);
    EXPECT_EQ(t.renderBox(readerA)->size().width, 8);
}

TEST(Inherited, ALookupWithoutAnInheritedViewAboveFindsNothing)
{
    ViewTester t;
    auto counts = std::make_shared<BuildCounts>();
    // The Center lets the box be narrower than the view, so the width checked below comes from the
    // reader and not from the view's size.
    t.pumpView(make<Center>({.child = make<Reader>({.label = u"alone"_qs, .counts = counts})}));
    EXPECT_EQ(t.renderBox(Finder::byType<SizedBox>())->size().width, 0)
        << "no theme: the width of -1 is repaired to no width, the child's (none) is 0";
    EXPECT_EQ(t.takeIssues().size(), 1u) << "the negative width is reported";
}

} // namespace
} // namespace tk
