// The layout publishers as a document sees them: the values their variables hold and when the
// variables' listeners hear of a change (a trace of listener calls per frame).

#include "element_test_support.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/scrollable.h"

#include <cmath>

namespace quorl::testing {
namespace {

class LayoutPublishersTest : public ElementsTest {
protected:
    // Looks the variable up in the root parameters of the current document, so the document must
    // be parsed first.
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
    // Counts the listener calls of each named variable.
    void listenTo(const QStringList& names)
    {
        for (const QString& name : names) {
            // The name is captured by copy because the loop's reference is gone when the listener
            // runs. The fixture stores the listener so that it lives as long as the test.
            m_listeners.push_back(makeQuorlListener([this, name] { ++calls[name]; }));
            variable(name)->addListener(m_listeners.back());
        }
    }
    double number(const QString& name) const { return variable(name)->value().toNumber(); }

    // A name gets an entry only when its listener first runs, so an empty table means that no
    // listener was called. Reading with value() gives 0 for a missing name and adds nothing.
    QHash<QString, int> calls;

private:
    std::vector<QuorlListener> m_listeners;
};

TEST_F(LayoutPublishersTest, InAVerticalScrollViewTheMaximumHeightIsInfinite)
{
    // The scroll view leaves its child's height unbounded but passes on its own width of 300.
    show(u"@maxH:0\n@maxW:0\n"
         "SingleChildScrollView\n"
         "  LayoutBuilder maxHeight:$maxH maxWidth:$maxW\n"
         "    SizedBox height:10"_qs,
         {300, 200});
    EXPECT_TRUE(std::isinf(number(u"maxH"_qs)));
    EXPECT_EQ(number(u"maxW"_qs), 300);
}

TEST_F(LayoutPublishersTest, TheFirstFrameIsSilentAndAResizeNotifiesEveryTargetOnceAfterIt)
{
    const QStringList targets{u"minW"_qs, u"maxW"_qs, u"minH"_qs, u"maxH"_qs};
    // The document is only parsed here, so that the listeners are attached before the first frame,
    // which the resize then produces.
    parse(u"@minW:-1\n@maxW:-1\n@minH:-1\n@maxH:-1\n"
          "LayoutBuilder minWidth:$minW maxWidth:$maxW minHeight:$minH maxHeight:$maxH\n"
          "  SizedBox"_qs);
    listenTo(targets);
    resize({300, 200});
    EXPECT_EQ(number(u"maxW"_qs), 300);
    EXPECT_EQ(number(u"minH"_qs), 200) << "tight constraints of the window";
    EXPECT_TRUE(calls.isEmpty()) << "no listener is called at the first frame";

    resize({320, 200});
    EXPECT_EQ(number(u"maxW"_qs), 320);
    // The four targets are notified as a group: both heights stay at 200, yet their listeners are
    // called as well.
    for (const QString& target : targets)
        EXPECT_EQ(calls.value(target), 1) << qPrintable(target) << ": only the width changed";

    // Neither a resize to the same size nor a further frame may notify again. The counts run on
    // from the step before, so they must stay at 1.
    resize({320, 200});
    tester.pump();
    for (const QString& target : targets)
        EXPECT_EQ(calls.value(target), 1) << qPrintable(target) << ": same constraints";
}

TEST_F(LayoutPublishersTest, ALiteralTargetGetsNothingAndRaisesNoError)
{
    // The number 120 is not a variable to write to, and it is not taken as a limit either: the
    // child still gets the full 300 pixels.
    show(u"@maxH:0\nLayoutBuilder maxWidth:120 maxHeight:$maxH\n  SizedBox key:'child'"_qs,
         {300, 200});
    EXPECT_EQ(number(u"maxH"_qs), 200);
    EXPECT_EQ(rectOf(u"child"_qs).width(), 300);
    EXPECT_TRUE(takeReportedParams().isEmpty());
}

TEST_F(LayoutPublishersTest, OrientationFollowsTheShapeOfTheSpace)
{
    parse(u"@o:''\nOrientationBuilder orientation:$o\n  SizedBox"_qs);
    listenTo({u"o"_qs});
    resize({400, 300});
    EXPECT_EQ(variable(u"o"_qs)->value(), Value(u"landscape"_qs));
    resize({300, 400});
    EXPECT_EQ(variable(u"o"_qs)->value(), Value(u"portrait"_qs));
    // The first frame set landscape without a call, so the change to portrait is the first one
    // heard.
    EXPECT_EQ(calls.value(u"o"_qs), 1);
    resize({300, 300});
    EXPECT_EQ(variable(u"o"_qs)->value(), Value(u"portrait"_qs)) << "a square is portrait";
    EXPECT_EQ(calls.value(u"o"_qs), 1) << "the orientation did not change";
}

TEST_F(LayoutPublishersTest, ADocumentSizedByItsOwnPublisherSettles)
{
    // Align loosens the window's tight constraints, so the child may be narrower than 300. The
    // publisher writes 300 before the child is built, which gives 300 / 2 = 150 in the same frame.
    show(u"@w:0\n"
         "Align alignment:topLeft\n"
         "  LayoutBuilder maxWidth:$w\n"
         "    SizedBox key:'half' height:10 width:{w / 2}"_qs,
         {300, 200});
    EXPECT_EQ(rectOf(u"half"_qs).width(), 150) << "the child reads the value written before it";
    // The child's width depends on a variable its own parent writes. The limit of two frames fails
    // if each write were to cause another rebuild.
    EXPECT_LE(tester.pumpAndSettle(), 2);
    resize({200, 200});
    EXPECT_LE(tester.pumpAndSettle(), 2);
    EXPECT_EQ(rectOf(u"half"_qs).width(), 100);
}

TEST_F(LayoutPublishersTest, SliverLayoutBuilderFollowsTheScrollOffsetOneFrameBehind)
{
    // The child of 2000 pixels in a 400-pixel viewport leaves ample room for the jump to 120
    // below.
    parse(u"@offset:-1\n@cross:0\n@extent:0\n"
          "CustomScrollView\n"
          "  SliverLayoutBuilder scrollOffset:$offset crossAxisExtent:$cross "
          "viewportMainAxisExtent:$extent\n"
          "    SliverToBoxAdapter\n"
          "      SizedBox height:2000\n"
          "  SliverLayoutBuilder\n"
          "    SizedBox height:20"_qs);
    listenTo({u"offset"_qs});
    resize({300, 400});
    EXPECT_EQ(number(u"offset"_qs), 0);
    EXPECT_EQ(number(u"cross"_qs), 300);
    EXPECT_EQ(number(u"extent"_qs), 400);
    tester.takeIssues();

    // The jump changes the position without an animation, so one frame is enough to publish the
    // new offset. The first frame called no listener, which leaves exactly one call.
    tester.state<tk::ScrollableState>(tk::Finder::byType<tk::Scrollable>())->position().jumpTo(120);
    tester.pump();
    EXPECT_EQ(number(u"offset"_qs), 120);
    EXPECT_EQ(calls.value(u"offset"_qs), 1) << "told after the frame that scrolled it";
}

} // namespace
} // namespace quorl::testing
