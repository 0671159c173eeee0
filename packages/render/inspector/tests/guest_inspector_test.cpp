// The guest's inspector registry over rendered documents: tags in registration order, the first
// tag's bounds, and the outline that selection and hover draw.

#include "render/inspector/guest_inspector.h"

#include "render/pipeline.h"
#include "render/runtime_scope.h"
#include "render/tests/render_test_support.h"

#include "element_parser/markup/element.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::RenderTest;

// Installs one inspector registry on the unscoped surface, renders small documents through it and
// checks what it holds and draws. The constructor must run before a document is pumped, because
// the boxes register while the tree is built. Tests address elements by child path, ask the
// registry for their boxes, and read the outlines back from the text of the display list. A change
// made by select or hover reaches that list with the next pump.
class GuestInspectorTest : public RenderTest {
protected:
    // Member initialisers run before this body, so `inspector` already holds a registry when it is
    // handed over.
    GuestInspectorTest() { quorlUnscopedSurface().inspector = inspector; }
    // The surface is reached through a free function and not owned by the fixture; clearing the
    // slot keeps this registry out of the next test.
    ~GuestInspectorTest() override { quorlUnscopedSurface().inspector.reset(); }

    // The element at the path of child indexes below the first top-level element.
    QuorlElementRef at(std::initializer_list<int> path) const
    {
        // An empty path gives the top element itself, and {1} gives its second child. An index
        // past the end throws from at().
        QuorlElementRef element = top();
        for (int index : path)
            element = element->childElements().at(index);
        return element;
    }

    // The display-list lines that stroke a rectangle.
    QStringList outlines() const
    {
        // Matches by substring, so a document that strokes rectangles of its own would be counted
        // too; the selection test checks for an empty list before it selects anything.
        QStringList strokes;
        for (const QString& line : tester.dumpDisplayList().split(u'\n'))
            if (line.contains(u"drawRect") && line.contains(u"stroke"))
                strokes << line.trimmed();
        return strokes;
    }

    std::shared_ptr<GuestInspector> inspector = std::make_shared<GuestInspector>();
};

TEST_F(GuestInspectorTest, TagsRegisterInOrderAndLeaveWithTheirBoxes)
{
    parse(u"Column\n  Text 'a'\n  Text 'b'"_qs);
    pumpDocument(tk::Size{200, 100});
    // The Column and its two Texts.
    EXPECT_EQ(inspector->elementCount(), 3);
    ASSERT_NE(inspector->firstTag(*at({1})), nullptr);
    // Bounds are measured relative to the box passed second. The Column against its own tag
    // therefore starts at (0, 0), while the second Text against the Column's tag lies below the
    // first.
    const std::optional<tk::Rect> column =
        inspector->boundsOf(*top(), *inspector->firstTag(*top()));
    ASSERT_TRUE(column);
    EXPECT_EQ(column->topLeft(), (tk::Offset{0, 0}));
    const tk::RenderBox* b = inspector->firstTag(*at({1}));
    const std::optional<tk::Rect> inColumn =
        inspector->boundsOf(*at({1}), *inspector->firstTag(*top()));
    ASSERT_TRUE(inColumn);
    EXPECT_GT(inColumn->top, 0);
    EXPECT_EQ(inColumn->size(), b->size());

    // Replacing the view drops the boxes, though the fixture still holds the parsed elements:
    // registration follows the life of the boxes, not of the elements.
    tester.pumpView(tk::SizedBox::shrink());
    EXPECT_EQ(inspector->elementCount(), 0);
    EXPECT_EQ(inspector->firstTag(*top()), nullptr);
}

TEST_F(GuestInspectorTest, SelectionAndHoverOutlineOnlyTheirElements)
{
    parse(u"Column\n  Text 'a'\n  Text 'b'"_qs);
    pumpDocument(tk::Size{200, 100});
    EXPECT_TRUE(outlines().isEmpty());

    // Selecting changes registry state; the pump that follows repaints, and without it the dump
    // would still show the old frame.
    inspector->select(at({0}));
    tester.pump();
    EXPECT_TRUE(inspector->shouldHighlight(*at({0})));
    EXPECT_FALSE(inspector->shouldHighlight(*at({1})));
    ASSERT_EQ(outlines().size(), 1);
    EXPECT_TRUE(outlines().front().contains(u"#ff2196f3")) << outlines().front().toStdString();
    EXPECT_TRUE(outlines().front().contains(u"stroke 2.00")) << outlines().front().toStdString();

    inspector->hover(at({1}));
    tester.pump();
    EXPECT_EQ(inspector->highlightColorFor(*at({1})), kHoverColor);
    ASSERT_EQ(outlines().size(), 2);
    // The same blue as the selection, with alpha 0x66, which is 40 percent.
    EXPECT_TRUE(outlines().join(u'|').contains(u"#662196f3"));

    // Hovering the selection keeps the selection's colour.
    inspector->hover(at({0}));
    // One outline is left: hover has moved off the second Text, and on the selected one it adds no
    // second stroke.
    tester.pump();
    EXPECT_EQ(inspector->highlightColorFor(*at({0})), kSelectionColor);
    ASSERT_EQ(outlines().size(), 1);

    inspector->select(nullptr);
    inspector->hover(nullptr);
    tester.pump();
    EXPECT_TRUE(outlines().isEmpty());
}

TEST_F(GuestInspectorTest, AnElementBuiltTwiceIsOutlinedTwiceButMeasuredByItsFirstTag)
{
    parse(u"Column\n  Text 'a'"_qs);
    const QuorlElementRef text = at({0});
    // Two builders call the pipeline with the same element, so one element gets two boxes. Both
    // are outlined, but a lookup that needs one box takes the front of the list.
    tester.pumpView(
        tk::make<tk::Column>(
            {.children = {tk::make<tk::Builder>({.builder =
                                                     [text](tk::BuildContext&) {
                                                         return buildWidgetFromQuorlElement(text);
                                                     }}),
                          tk::make<tk::Padding>({.padding = tk::EdgeInsets::only(0, 30),
                                                 .child = tk::make<tk::Builder>(
                                                     {.builder =
                                                          [text](tk::BuildContext&) {
                                                              return buildWidgetFromQuorlElement(
                                                                  text);
                                                          }})})}}),
        tk::Size{200, 200});
    const std::vector<tk::RenderBox*> tags = inspector->tagsOf(*text);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(inspector->firstTag(*text), tags.front());

    inspector->select(text);
    tester.pump();
    EXPECT_EQ(outlines().size(), 2);
}

TEST(RenderQuorlInspectorTagTest, ABoxNotLaidOutIsNeverHit)
{
    // The tag is deliberately given no layout() call, so the hit test has to answer false without
    // relying on a size.
    RenderQuorlInspectorTag tag;
    tk::BoxHitTestResult result;
    EXPECT_FALSE(tag.hitTest(result, {0, 0}));
}

} // namespace
} // namespace quorl
