// Material buttons and selection controls hovered one after another: a frame redraws only its
// damage, from coverage, masks, outlines and rasters kept from earlier frames and blended
// straight into the frame where the clip is known (the screen's surface filled one damage
// rectangle at a time). Every frame of the fades must show its scene drawn whole; once each fade
// has run its course, what shows must be the pixels of the same screen drawn afresh with nothing
// kept; and after a control's text, style, size or the window's scale changed, nothing kept for
// it before may show.

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/toggles.h"
#include "toolkit/painting/image_compare.h"
#include "toolkit/painting/raster_cache.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace tk {
namespace {
// Apart from the other tests of the binary, which share its unity batches.
namespace hovered {

struct Look {
    QString firstLabel = u"Button 0"_qs;
    std::optional<Color> filledColor{};
    // The text button's label in a box this wide.
    std::optional<double> textButtonWidth{};
};

ViewPtr controls(const Look& look)
{
    const auto press = [] {};
    std::vector<ViewPtr> children;
    for (int i = 0; i < 12; ++i) {
        const QString text = i == 0 ? look.firstLabel : u"Button "_qs + QString::number(i);
        ViewPtr label = make<Text>({.data = text});
        switch (i % 6) {
        case 0:
            children.push_back(make<ElevatedButton>({.onPressed = press, .child = label}));
            break;
        case 1:
            children.push_back(make<FilledButton>(
                {.onPressed = press,
                 .style = look.filledColor ? std::optional<ButtonStyle>(ButtonStyle{
                                                 .backgroundColor = WidgetStateProperty<Color>::all(
                                                     *look.filledColor)})
                                           : std::nullopt,
                 .child = label}));
            break;
        case 2:
            children.push_back(make<OutlinedButton>({.onPressed = press, .child = label}));
            break;
        case 3:
            if (look.textButtonWidth)
                label = make<SizedBox>({.width = *look.textButtonWidth, .child = label});
            children.push_back(make<TextButton>({.onPressed = press, .child = label}));
            break;
        case 4:
            children.push_back(make<IconButton>(
                {.onPressed = press, .icon = make<SizedBox>({.width = 24, .height = 24})}));
            break;
        default:
            children.push_back(make<FloatingActionButton>(
                {.onPressed = press, .mini = true, .child = make<SizedBox>({.width = 24})}));
            break;
        }
    }
    children.push_back(make<Checkbox>({.value = true, .onChanged = [](std::optional<bool>) {}}));
    children.push_back(make<Radio>({.value = quorl::Value(1),
                                    .groupValue = quorl::Value(1),
                                    .onChanged = [](std::optional<quorl::Value>) {}}));
    children.push_back(make<Switch>({.value = true, .onChanged = [](bool) {}}));
    return make<MaterialApp>(
        {.home = make<Material>(
             {.child = make<Padding>(
                  {.padding = EdgeInsets::all(8),
                   .child = make<Wrap>(
                       {.spacing = 4, .runSpacing = 4, .children = std::move(children)})})})});
}

// The centres of the controls' boxes (the buttons' Materials, the toggles' painted boxes).
std::vector<Offset> targets(RenderObject& root)
{
    std::vector<Offset> centres;
    std::function<void(RenderObject&)> visit = [&](RenderObject& node) {
        if (node.isRepaintBoundary() &&
            (node.typeName() == u"RenderMaterial" || node.typeName() == u"RenderControl")) {
            auto& box = static_cast<RenderBox&>(node);
            if (box.size().width < 300)
                centres.push_back(box.transformToRoot().transformPoint(
                    {box.size().width / 2, box.size().height / 2}));
        }
        node.visitChildren(visit);
    };
    visit(root);
    return centres;
}

struct Screen {
    explicit Screen(Size size, double ratio)
        : host(engine, {.size = size, .devicePixelRatio = ratio})
    {}
    void frame()
    {
        clock->advance(quorl::Duration::fromMilliseconds(16));
        host.renderFrame();
    }
    void settle()
    {
        for (int i = 0; i < 120 && host.binding().scheduler().hasScheduledFrame(); ++i)
            frame();
    }
    void hoverAt(Offset at)
    {
        PointerEvent event;
        event.kind = PointerEventKind::hover;
        event.pointer = 1;
        event.position = at;
        event.timeStamp = quorl::Duration{clock->monotonicMicros()};
        host.binding().handlePointer(event);
    }

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, u"hovered controls"_qs}};
    quorl::EngineContext::Scope scope{engine};
    OffscreenHost host;
};

// The screen with `look` in a new engine, the pointer at `pointer`, once everything settled.
QImage paintedAfresh(const Look& look, Offset pointer, Size size, double ratio)
{
    Screen fresh(size, ratio);
    fresh.host.binding().attachRootView(controls(look));
    fresh.frame();
    fresh.settle();
    fresh.hoverAt(pointer);
    fresh.frame();
    fresh.settle();
    QImage image = fresh.host.frame().copy();
    image.setDevicePixelRatio(1.0);
    return image;
}

// Within two units of a channel: a repaint boundary drawn into its kept raster and composited
// rounds a unit or two apart from one drawn straight into the frame (a highlight, label or shape
// left from before differs by twenty and more).
constexpr int kTolerance = 2;

class HoveredControls : public ::testing::Test {
protected:
    void SetUp() override { host.binding().attachRootView(controls({})); }

    void frame() { screen.frame(); }
    void settle()
    {
        screen.settle();
        ASSERT_FALSE(host.binding().scheduler().hasScheduledFrame()) << "the screen settles";
    }
    void hoverAt(Offset at) { screen.hoverAt(at); }
    // The frame shown against the same screen in a new engine (`look`, the pointer at
    // `pointer`), and against the screen's last scene drawn whole with a cache of its own that
    // holds nothing yet.
    void expectAsDrawnAfresh(const char* stage, const Look& look, Offset pointer)
    {
        {
            QImage shown = host.frame().copy();
            const double ratio = shown.devicePixelRatio();
            shown.setDevicePixelRatio(1.0);
            const QImage fresh = paintedAfresh(
                look, pointer, Size{shown.width() / ratio, shown.height() / ratio}, ratio);
            const ImageDifference difference = compareImages(shown, fresh, kTolerance);
            EXPECT_EQ(difference.differingPixels, 0)
                << stage << ", against a new engine: largest channel difference "
                << difference.maxChannelDelta;
        }
        expectAsItsSceneDrawnWhole(stage);
    }
    // The frame shown (its damage drawn over the frame before) against its scene drawn whole
    // with a cache of its own that holds nothing yet.
    void expectAsItsSceneDrawnWhole(const char* stage)
    {
        QImage shown = host.frame().copy();
        const double ratio = shown.devicePixelRatio();
        shown.setDevicePixelRatio(1.0);
        RasterCache fresh;
        const QImage whole = rasterize(
            *host.binding().lastScene(), Size{shown.width() / ratio, shown.height() / ratio},
            {.devicePixelRatio = ratio, .background = Color(0xFFFFFFFF), .cache = &fresh});
        const ImageDifference difference = compareImages(shown, whole, kTolerance);
        EXPECT_EQ(difference.differingPixels, 0)
            << stage << ", against its scene: largest channel difference "
            << difference.maxChannelDelta;
    }

    Screen screen{Size{640, 160}, 1};
    OffscreenHost& host = screen.host;
};

TEST_F(HoveredControls, EachControlHoveredAndLeftShowsItsScreenDrawnAfresh)
{
    frame();
    settle();
    const std::vector<Offset> centres = targets(host.binding().renderView());
    ASSERT_EQ(centres.size(), 15u);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "control " << i);
        // Moves over the control, each with a frame of the fades (its own in, the last one's
        // out, elevations rising and falling), as a pointer sweeping across it; each frame draws
        // only its damage, and must show what its scene drawn whole shows.
        for (int move = 0; move < 4; ++move) {
            hoverAt(centres[i] + Offset{double(move - 2), 0});
            frame();
            expectAsItsSceneDrawnWhole("fading");
        }
        settle();
        expectAsDrawnAfresh("hovered", {}, centres[i] + Offset{1, 0});
    }
    hoverAt({630, 150});
    settle();
    expectAsDrawnAfresh("left", {}, {630, 150});
}

TEST_F(HoveredControls, NothingKeptShowsAfterTextStyleSizeOrScaleChanged)
{
    frame();
    settle();
    const std::vector<Offset> centres = targets(host.binding().renderView());
    ASSERT_EQ(centres.size(), 15u);
    // Every control hovered and left once, so that coverage, masks and rasters of all of them
    // are kept; then the first three stay hovered in turn while their looks change.
    for (const Offset& at : centres) {
        hoverAt(at);
        frame();
    }
    settle();
    const struct {
        const char* name;
        Look look;
        std::size_t hovered;
    } changes[] = {
        {"a new label", {.firstLabel = u"A label much longer than before"_qs}, 0},
        {"a new colour", {.filledColor = Color(0xFF2E7D32)}, 1},
        {"a new size", {.textButtonWidth = 150}, 3},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        hoverAt(centres[change.hovered]);
        settle();
        host.binding().attachRootView(controls(change.look));
        frame();
        settle();
        expectAsDrawnAfresh("changed while hovered", change.look, centres[change.hovered]);
    }
    const Look last = changes[2].look;
    const Offset pointer = centres[changes[2].hovered];
    host.resize({640, 160}, 2.0);
    frame();
    settle();
    expectAsDrawnAfresh("at ratio 2", last, pointer);
    host.resize({640, 160}, 1.5);
    frame();
    settle();
    expectAsDrawnAfresh("at ratio 1.5", last, pointer);
}

} // namespace hovered
} // namespace
} // namespace tk
