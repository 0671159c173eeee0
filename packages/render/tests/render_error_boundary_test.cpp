/*
 * Runs a component whose layout or paint can throw inside an error boundary, and checks what is
 * reported, which size is taken and what is drawn instead. A Component value travels through
 * ComponentView into ComponentBox, which passes both its layout and its paint through the boundary
 * it owns. The boundary latches an error until a different component clears it. Reports reach the
 * fixture through the register's hooks and follow the state at the end of a frame, so tests pump a
 * frame before they look at them.
 */
#include "render_test_support.h"

#include "render/host_hooks.h"
#include "render/render_error_boundary.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace render_error_boundary_test {

// What the component of the test box does.
struct Component {
    // Plays no part in layout or paint; it only makes two otherwise equal components differ.
    int id = 0;
    bool throwsInLayout = false;
    bool throwsInPaint = false;
    tk::Size size{40, 20};
    friend bool operator==(const Component&, const Component&) = default;
};

// A component box: lays out and paints its component through the boundary.
class ComponentBox final : public tk::RenderBox {
public:
    QString typeName() const override { return u"ComponentBox"_qs; }

    void setComponent(const Component& component)
    {
        // Setting an equal component must change nothing: clearing the error here would run the
        // failing component again on each rebuild and report it anew.
        if (component == m_component)
            return;
        m_component = component;
        // The error goes before the new layout is asked for, so that the layout runs the new
        // component and not the placeholder.
        boundary.clearRenderError();
        markNeedsLayout();
    }

    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        boundary.paintGuarded(context, offset, size(), u"TestComponent"_qs, [&] {
            if (m_component.throwsInPaint)
                throw std::runtime_error("paint failed\nsecond line");
            context.canvas().drawRect(
                tk::Rect::fromLTWH(offset.dx, offset.dy, size().width, size().height),
                tk::Paint::fill(tk::Color(0xFF0000FFu)));
        });
    }

    QuorlRenderErrorBoundary boundary;
    int layouts = 0;

protected:
    void performLayout() override
    {
        // The boundary returns a size even when the component throws, so the box always ends its
        // layout with one. The counter goes up before the throw and therefore includes failed
        // attempts.
        setSize(boundary.layoutGuarded(constraints(), u"TestComponent"_qs, [&] {
            ++layouts;
            if (m_component.throwsInLayout)
                throw std::runtime_error("layout failed");
            return constraints().constrain(m_component.size);
        }));
    }

private:
    Component m_component;
};

class ComponentView final : public tk::LeafRenderObjectView {
public:
    TK_VIEW_CLASS(ComponentView)
    explicit ComponentView(Component component)
        : LeafRenderObjectView(nullptr)
        , m_component(component)
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext&) const override
    {
        auto box = std::make_unique<ComponentBox>();
        box->setComponent(m_component);
        return box;
    }
    // A rebuild keeps the box and its boundary. This is what lets setComponent() compare the old
    // component with the new one and clear the error.
    void updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const override
    {
        static_cast<ComponentBox&>(object).setComponent(m_component);
    }

private:
    Component m_component;
};

class RenderErrorBoundaryTest : public RenderTest {
protected:
    RenderErrorBoundaryTest()
    {
        QuorlRegister::hooks().onRenderError = [this](const QuorlErrorInfo& info) {
            reported.push_back(info);
        };
        QuorlRegister::hooks().onRenderErrorCleared = [this] { ++cleared; };
    }

    // The Align gives the box loose constraints, so that a component of 40 x 20 can keep its size
    // within the 200 x 100 of the view.
    void show(Component component, bool loose = true)
    {
        tk::ViewPtr view = std::make_shared<ComponentView>(component);
        if (loose)
            view = tk::make<tk::Align>({.alignment = tk::Alignment::topLeft(), .child = view});
        tester.pumpView(view, tk::Size{200, 100});
    }
    ComponentBox* box() const
    {
        return static_cast<ComponentBox*>(tester.renderBox(tk::Finder::byType<ComponentView>()));
    }

    std::vector<QuorlErrorInfo> reported;
    int cleared = 0;
};

TEST_F(RenderErrorBoundaryTest, ThrowingLayoutIsReportedOnceAndTakesTheLargestSize)
{
    show({.throwsInLayout = true});
    // Three more frames, each with a forced repaint, must not add to the reports: the error is
    // told once when it is latched, not each time the placeholder is painted.
    for (int frame = 0; frame < 3; ++frame) {
        box()->markNeedsPaint();
        tester.pump(Duration::fromMilliseconds(16));
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].element, u"TestComponent"_qs);
    EXPECT_EQ(reported[0].message, Value(u"layout failed"_qs));
    EXPECT_TRUE(box()->boundary.hasRenderError());
    // Loose constraints of the Align: the largest size they allow.
    EXPECT_EQ(box()->size(), (tk::Size{200, 100}));
}

TEST_F(RenderErrorBoundaryTest, ThrowingPaintKeepsTheLaidOutSize)
{
    show({.throwsInPaint = true, .size = {40, 20}});
    tester.pump();
    // The layout had succeeded before the paint threw, so its size stays and the placeholder has
    // to fit into it. Only a failed layout takes the largest size.
    EXPECT_EQ(box()->size(), (tk::Size{40, 20}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].message, Value(u"paint failed\nsecond line"_qs));
    EXPECT_EQ(cleared, 0);

    // The placeholder: the faint fill and the message's first line, nothing of the component.
    tk::Canvas canvas;
    // Paints the box once more by hand onto a canvas of its own, so the recorded commands can be
    // read as text. The error is still latched, so they are the placeholder's.
    tk::PaintingContext context(canvas);
    box()->paint(context, tk::Offset{});
    const QString dump = canvas.finish()->dump();
    EXPECT_TRUE(dump.contains(u"paint failed"_qs)) << qPrintable(dump);
    EXPECT_FALSE(dump.contains(u"second line"_qs)) << qPrintable(dump);
    EXPECT_TRUE(dump.contains(u"#14ff3b30"_qs, Qt::CaseInsensitive)) << qPrintable(dump);
    // This is the opaque blue that the component would fill its box with.
    EXPECT_FALSE(dump.contains(u"#ff0000ff"_qs, Qt::CaseInsensitive)) << qPrintable(dump);
}

TEST_F(RenderErrorBoundaryTest, ReplacingTheComponentClearsAfterTheFrameAndLaysOutAgain)
{
    show({.id = 1, .throwsInLayout = true});
    tester.pump();
    ASSERT_EQ(reported.size(), 1u);
    // Taken before the swap, so that the comparison below shows a layout of the new component and
    // not the failed one of the old.
    const int layoutsBefore = box()->layouts;

    show({.id = 2});
    tester.pump();
    EXPECT_FALSE(box()->boundary.hasRenderError());
    EXPECT_EQ(cleared, 1);
    EXPECT_GT(box()->layouts, layoutsBefore);
    EXPECT_EQ(box()->size(), (tk::Size{40, 20}));
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(RenderErrorBoundaryTest, TransitionsUndoneWithinAFrameReportNothing)
{
    show({});
    QuorlRenderErrorBoundary& boundary = box()->boundary;

    // Latched and cleared in one frame: neither is reported.
    EXPECT_TRUE(boundary.latchRenderError(Value(u"first"_qs), u"A"_qs));
    // The first error stays in place until it is cleared; the false tells the caller that the
    // later one was not taken.
    EXPECT_FALSE(boundary.latchRenderError(Value(u"second"_qs), u"A"_qs));
    boundary.clearRenderError();
    box()->markNeedsPaint();
    tester.pump();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(cleared, 0);

    // Reported, then cleared and latched anew in one frame: only the new error is reported.
    boundary.latchRenderError(Value(u"third"_qs), u"A"_qs);
    box()->markNeedsPaint();
    tester.pump();
    boundary.clearRenderError();
    boundary.latchRenderError(Value(u"fourth"_qs), u"A"_qs);
    box()->markNeedsPaint();
    tester.pump();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1].message, Value(u"fourth"_qs));
    // Going from the third error straight to the fourth was never a state without error at the end
    // of a frame, so no clearing is reported.
    EXPECT_EQ(cleared, 0);
}

TEST_F(RenderErrorBoundaryTest, ThePlaceholderFillsItsRoomWithAFaintRedAndTheMessage)
{
    // Where there is an upper limit the placeholder takes it, here 50 x 30. Without one it falls
    // back to the minimum, 0 x 0 or 10 x 4, as an endless size could not be laid out.
    EXPECT_EQ(QuorlRenderErrorBoundary::renderPlaceholderSize(
                  tk::BoxConstraints::loose(tk::Size{50, 30})),
              (tk::Size{50, 30}));
    EXPECT_EQ(QuorlRenderErrorBoundary::renderPlaceholderSize(tk::BoxConstraints{}),
              (tk::Size{0, 0}));
    EXPECT_EQ(QuorlRenderErrorBoundary::renderPlaceholderSize(
                  tk::BoxConstraints{.minWidth = 10, .minHeight = 4}),
              (tk::Size{10, 4}));

    // A component that fails to lay out under the Align's loose 200 x 100, on white.
    tester.pumpView(tk::make<tk::ColoredBox>(
                        {.color = tk::Color(0xFFFFFFFFu),
                         .child = tk::make<tk::Align>({.alignment = tk::Alignment::topLeft(),
                                                       .child = std::make_shared<ComponentView>(
                                                           Component{.throwsInLayout = true})})}),
                    tk::Size{200, 100});
    const QImage image = tester.captureImage(1.0);
    // 20 of 255 of red (255, 59, 48) over white.
    const auto faintRed = [](QRgb pixel) {
        return qRed(pixel) == 255 && std::abs(qGreen(pixel) - 240) <= 1 &&
               std::abs(qBlue(pixel) - 239) <= 1;
    };
    // These points lie near the edges and away from the message, and show that the fill covers the
    // whole room.
    for (const auto& [x, y] : {std::pair{1, 1}, {199, 99}, {100, 90}, {190, 5}})
        EXPECT_TRUE(faintRed(image.pixel(x, y)))
            << x << "," << y << " " << std::hex << image.pixel(x, y);
    // The message's first line is drawn near the top left in a darker ink.
    int ink = 0;
    // The bare fill has a green of about 240, so a value under 200 can only come from the letters.
    // Counting over an area keeps the test independent of the exact glyph shapes.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 120; ++x)
            ink += qGreen(image.pixel(x, y)) < 200 ? 1 : 0;
    }
    EXPECT_GT(ink, 20) << "the message is shown";
}

} // namespace render_error_boundary_test
} // namespace quorl::testing
