#pragma once

// Small render objects and a frame harness for the rendering tests.

#include "toolkit/foundation/issues.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/pipeline_owner.h"
#include "toolkit/rendering/render_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <stdexcept>
#include <vector>

namespace tk::testing {

// A leaf that wants `preferred` (limited by its constraints), reports it as its intrinsic size,
// and paints a rect. It counts its layouts and can be made to throw.
class TestBox : public RenderBox {
public:
    explicit TestBox(Size preferred = {}, std::optional<double> baseline = {})
        : m_preferred(preferred)
        , m_baseline(baseline)
    {}
    void setPreferred(Size s)
    {
        m_preferred = s;
        markNeedsLayout();
    }
    void setThrows(bool t)
    {
        m_throws = t;
        markNeedsLayout();
    }
    int layouts = 0;
    QString typeName() const override { return QStringLiteral("TestBox"); }
    void paint(PaintingContext& context, Offset offset) override
    {
        context.canvas().drawRect(Rect::fromOffsetAndSize(offset, size()),
                                  Paint::fill(Color(0xFF00FF00)));
    }

protected:
    void performLayout() override
    {
        ++layouts;
        if (m_throws)
            throw std::runtime_error("test box failed");
        setSize(constraints().constrain(m_preferred));
    }
    Size computeDryLayout(const BoxConstraints& c) override { return c.constrain(m_preferred); }
    double computeMinIntrinsicWidth(double) override { return m_preferred.width; }
    double computeMaxIntrinsicWidth(double) override { return m_preferred.width; }
    double computeMinIntrinsicHeight(double) override { return m_preferred.height; }
    double computeMaxIntrinsicHeight(double) override { return m_preferred.height; }
    std::optional<double> computeDistanceToActualBaseline(TextBaseline) override
    {
        return m_baseline;
    }
    bool hitTestSelf(Offset) override { return true; }

private:
    Size m_preferred;
    std::optional<double> m_baseline;
    bool m_throws = false;
};

// An engine with a fake clock, a pipeline owner and a root view; collects reported issues.
class RenderHarness {
public:
    explicit RenderHarness(Size viewSize = {800, 600})
    {
        engine.slot<IssueSink>().setHook([this](const Issue& i) { issues.push_back(i.message); });
        owner.setRootNode(&view);
        view.setConfiguration({viewSize, 1.0});
        view.prepareInitialFrame();
    }
    ~RenderHarness()
    {
        view.setChild(nullptr);
        owner.setRootNode(nullptr);
    }

    void frame()
    {
        owner.flushLayout();
        owner.flushPaint();
    }
    QString displayList() const { return view.scene() ? view.scene()->dump() : QString(); }

    // Render objects live as long as the harness and outlive the view's links to them.
    template <class T, class... Args> T& make(Args&&... args)
    {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *object;
        objects.push_back(std::move(object));
        return ref;
    }

    std::vector<std::unique_ptr<RenderObject>> objects;
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("render test")}};
    quorl::EngineContext::Scope scope{engine};
    std::vector<QString> issues;
    // The frames asked for, counted as the binding asks the scheduler for them: marks made while
    // layout or paint flush are done in that frame and ask for none.
    int visualUpdates = 0;
    PipelineOwner owner{[this] {
        if (!owner.doingLayout() && !owner.doingPaint())
            ++visualUpdates;
    }};
    RenderView view;
};

} // namespace tk::testing
