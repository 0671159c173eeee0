// Markup components shown through the pipeline inside their error boundary: a component that
// throws while it is built, laid out or painted shows the placeholder and is reported once.

#include "render_test_support.h"

#include "render/component_boundary.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/render_error_boundary.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace component_boundary_test {

// The stage at which the scripted component throws: build is handled by ScriptedComponent, layout
// and paint by ScriptedBox.
enum class Failure { none, build, layout, paint };

// Draws a blue 30 x 20 rectangle unless told to throw; the tests recognise a working component by
// that colour and size.
class ScriptedBox final : public tk::RenderBox {
public:
    QString typeName() const override { return u"ScriptedBox"_qs; }
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        if (failure == Failure::paint)
            throw std::runtime_error("paint failed");
        context.canvas().drawRect(tk::Rect::fromLTWH(offset.dx, offset.dy, 30, 20),
                                  tk::Paint::fill(tk::Color(0xFF0000FFu)));
    }
    // Public so that a test can change a mounted box. Setting it requests no layout or paint, so
    // the caller has to mark the box itself.
    Failure failure = Failure::none;

protected:
    void performLayout() override
    {
        // Throws before setSize, so a failed layout never gives this box its 30 x 20 size.
        if (failure == Failure::layout)
            throw std::runtime_error("layout failed");
        setSize(constraints().constrain({30, 20}));
    }
};

// Carries the failure from the node to the render box, both when the box is created and when an
// existing box is kept for a newer view.
class ScriptedView final : public tk::LeafRenderObjectView {
public:
    TK_VIEW_CLASS(ScriptedView)
    explicit ScriptedView(Failure failure)
        : LeafRenderObjectView(nullptr)
        , m_failure(failure)
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext&) const override
    {
        auto box = std::make_unique<ScriptedBox>();
        box->failure = m_failure;
        return box;
    }
    void updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const override
    {
        static_cast<ScriptedBox&>(object).failure = m_failure;
    }

private:
    Failure m_failure;
};

// Both entry points ignore the children and return the same view, so the outcome does not depend
// on which one the pipeline calls.
class ScriptedNode final : public QuorlComponentNode {
public:
    explicit ScriptedNode(Failure failure)
        : m_failure(failure)
    {}
    tk::ViewPtr singleChildView(tk::ViewPtr) const override
    {
        return std::make_shared<ScriptedView>(m_failure);
    }
    tk::ViewPtr multiChildView(std::vector<tk::ViewPtr>) const override
    {
        return std::make_shared<ScriptedView>(m_failure);
    }

private:
    Failure m_failure;
};

// "*Scripted": fails the way the test tells it to.
class ScriptedComponent final : public QuorlComponentBuilder {
public:
    // The pointer is shared with the fixture, so a test can change the failure after registration
    // and the next build reads the new value.
    explicit ScriptedComponent(std::shared_ptr<Failure> failure)
        : m_failure(std::move(failure))
    {}
    QuorlComponentBuild buildComponent(const QuorlElementRef&, const QuorlRegister&) const override
    {
        if (*m_failure == Failure::build)
            throw std::runtime_error("build failed");
        // The node gets a copy of the current value; later changes to the shared one reach the
        // page only through another build.
        return {std::make_shared<ScriptedNode>(*m_failure), {}, false};
    }

private:
    std::shared_ptr<Failure> m_failure;
};

class ComponentBoundaryTest : public RenderTest {
protected:
    ComponentBoundaryTest()
    {
        // The failure member is declared further down, but its initializer runs before this
        // constructor body, so the pointer is already set here.
        auto builder = std::make_shared<ScriptedComponent>(failure);
        builder->setName(u"*Scripted"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
        QuorlRegister::hooks().onRenderError = [this](const QuorlErrorInfo& info) {
            reported << info.element + u": " + info.message.toString();
        };
        QuorlRegister::hooks().onRenderErrorCleared = [this] { ++cleared; };
    }

    // Shows the component alone on a 200 x 100 page and runs a few more frames.
    void show(Failure how)
    {
        *failure = how;
        parse(u"Align alignment:topLeft\n  *Scripted"_qs);
        pumpDocument(tk::Size{200, 100});
        for (int frame = 0; frame < 3; ++frame) {
            // Asks the boundary to repaint in each extra frame. A component retried and reported
            // on every frame would leave several entries in reported instead of one.
            boundaryBox()->markNeedsPaint();
            tester.pump(Duration::fromMilliseconds(16));
        }
    }
    RenderQuorlComponentBoundary* boundaryBox() const
    {
        return static_cast<RenderQuorlComponentBoundary*>(
            tester.renderBox(tk::Finder::byType<QuorlComponentBoundary>()));
    }
    // Paints the boundary once more into a fresh canvas and returns the recorded drawing as text,
    // so that tests can search it for colours.
    QString painted() const
    {
        tk::Canvas canvas;
        tk::PaintingContext context(canvas);
        boundaryBox()->paint(context, tk::Offset{});
        return canvas.finish()->dump();
    }

    std::shared_ptr<Failure> failure = std::make_shared<Failure>(Failure::none);
    QStringList reported;
    int cleared = 0;
};

TEST_F(ComponentBoundaryTest, AWorkingComponentIsLaidOutAndPaintedThroughTheBoundary)
{
    show(Failure::none);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(boundaryBox()->size(), (tk::Size{30, 20}));
    EXPECT_TRUE(painted().contains(u"#ff0000ff"_qs, Qt::CaseInsensitive));
}

TEST_F(ComponentBoundaryTest, AThrowingComponentIsReportedOnceAndShowsThePlaceholder)
{
    struct Case {
        const char* name;
        Failure failure;
        QString report;
        tk::Size size;
    };
    const Case cases[] = {
        // Failed builds and layouts take the largest size the (loose) constraints allow.
        {"build", Failure::build, u"*Scripted: build failed"_qs, {200, 100}},
        {"layout", Failure::layout, u"*Scripted: layout failed"_qs, {200, 100}},
        // A failed paint keeps the size of the good layout.
        {"paint", Failure::paint, u"*Scripted: paint failed"_qs, {30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list collects across cases, so it is emptied before each one to let the comparison
        // below see a single report.
        reported.clear();
        show(c.failure);
        EXPECT_EQ(reported, QStringList{c.report});
        EXPECT_TRUE(boundaryBox()->boundary().hasRenderError());
        EXPECT_EQ(boundaryBox()->size(), c.size);
        const QString dump = painted();
        // The first colour must come from the placeholder and the second belongs to the component,
        // so together they show that one replaced the other.
        EXPECT_TRUE(dump.contains(u"#14ff3b30"_qs, Qt::CaseInsensitive)) << qPrintable(dump);
        EXPECT_FALSE(dump.contains(u"#ff0000ff"_qs, Qt::CaseInsensitive)) << qPrintable(dump);
        // The next test case shows a new document: the old failure is gone.
        parse(u"SizedBox"_qs);
        pumpDocument();
    }
}

TEST_F(ComponentBoundaryTest, ACorrectedComponentIsTriedAgainAndTheClearIsReported)
{
    show(Failure::layout);
    ASSERT_EQ(reported.size(), 1);

    // The same page with a corrected component: the box gets the new build.
    *failure = Failure::none;
    // The markup is unchanged; parsing it again makes the pipeline build the component anew, and
    // that build reads the corrected value.
    parse(u"Align alignment:topLeft\n  *Scripted"_qs);
    pumpDocument(tk::Size{200, 100});
    tester.pump();
    EXPECT_FALSE(boundaryBox()->boundary().hasRenderError());
    EXPECT_EQ(boundaryBox()->size(), (tk::Size{30, 20}));
    EXPECT_EQ(cleared, 1);
    // Recovery goes through the cleared hook alone and adds no second error report.
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(ComponentBoundaryTest, APaintRequestAfterAFailedPaintTriesTheComponentAgain)
{
    show(Failure::paint);
    ASSERT_EQ(reported.size(), 1);

    // Reaches the mounted box directly instead of parsing again, so only a paint request can bring
    // about the retry.
    auto* component =
        static_cast<ScriptedBox*>(tester.renderBox(tk::Finder::byType<ScriptedView>()));
    component->failure = Failure::none;
    // The request has to come from the component. The repaints that show() asks of the boundary
    // itself do not retry it, which is why the report count was still one above.
    component->markNeedsPaint();
    tester.pump();
    EXPECT_FALSE(boundaryBox()->boundary().hasRenderError());
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(painted().contains(u"#ff0000ff"_qs, Qt::CaseInsensitive));

    // A paint that fails again is a new error, reported once more.
    component->failure = Failure::paint;
    component->markNeedsPaint();
    tester.pump();
    // No paint is requested before this second frame, so the total stays at two: one report from
    // show() and one from the new failure.
    tester.pump();
    EXPECT_EQ(reported.size(), 2);
}

} // namespace component_boundary_test
} // namespace quorl::testing
