// The preview guest as a camera: a repaint boundary's picture of 1920 x 1080 content; a
// screenshot of 1440 x 900 content at ratio 2 with its PNG (what "captureScreenshot" does before
// Base64); one frame of a range export (seek, painted frame, picture, PNG file) at ratios 1 and
// 2; an edit rendered and its screenshot taken, as the agents' screenshot handler waits for
// (due under 1 s); and a route pushed in a markup app until its frame is painted.

#include "preview/testing/guest_driver.h"

#include "app_builders/app_capture.h"
#include "app_builders/app_navigation.h"
#include "fs/files.h"
#include "render/element_register.h"

#include "toolkit/rendering/boundary_capture.h"
#include "toolkit/rendering/render_object.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/element.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// A page of rows of text and coloured boxes, a screen's worth of ordinary content.
QString pageDocument()
{
    QString text = u"Column\n"_qs;
    for (int i = 0; i < 40; ++i)
        text += u"  Row\n    Container width:120 height:20 color:'#FF2266AA'\n"
                "    Text 'Row "_qs +
                QString::number(i) + u" of the page, with some words on it'\n"_qs;
    return text;
}

// The guest's content repaint boundary (the first element's render object that is one).
tk::RenderObject* contentBoundary(const GuestDriver& guest)
{
    tk::RenderObject* found = nullptr;
    std::function<void(tk::Element&)> visit = [&](tk::Element& element) {
        if (found)
            return;
        if (tk::RenderObject* object = element.renderObject();
            object && object->isRepaintBoundary())
            found = object;
        element.visitChildren(visit);
    };
    if (tk::Element* root = guest.rootElement())
        visit(*root);
    return found;
}

struct RenderedGuest {
    explicit RenderedGuest(tk::Size size)
        : guest({.size = size})
    {
        const QString main = folder.path() + u"/quorl/main.quorl"_qs;
        (void)writeTextFileAtomically(folder.path() + u"/project.json"_qs, u"{}"_qs);
        (void)writeTextFileAtomically(main, pageDocument());
        guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, main}}));
        guest.settle();
    }
    QTemporaryDir folder;
    GuestDriver guest;
};

void BM_CaptureBoundary1920x1080(benchmark::State& state)
{
    RenderedGuest rendered({1920, 1080});
    tk::RenderObject* boundary = contentBoundary(rendered.guest);
    if (!boundary) {
        state.SkipWithError("no repaint boundary");
        return;
    }
    for (auto _ : state) {
        QImage image = tk::captureBoundary(*boundary, 1.0);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_CaptureBoundary1920x1080)->Unit(benchmark::kMillisecond);

void BM_ScreenshotRatio2Of1440x900WithPng(benchmark::State& state)
{
    RenderedGuest rendered({1440, 900});
    tk::RenderObject* boundary = contentBoundary(rendered.guest);
    if (!boundary) {
        state.SkipWithError("no repaint boundary");
        return;
    }
    for (auto _ : state) {
        std::optional<QByteArray> png = encodePng(tk::captureBoundary(*boundary, 2.0));
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_ScreenshotRatio2Of1440x900WithPng)->Unit(benchmark::kMillisecond);

// One frame of a frame-range export of 1280 x 720 content: a painted frame, its picture and the
// numbered PNG file.
void BM_RangeFrame1280x720(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    RenderedGuest rendered({1280, 720});
    tk::RenderObject* boundary = contentBoundary(rendered.guest);
    QTemporaryDir frames;
    if (!boundary || !frames.isValid()) {
        state.SkipWithError("no repaint boundary");
        return;
    }
    int index = 0;
    for (auto _ : state) {
        tk::Binding::current().scheduler().scheduleForcedFrame();
        rendered.guest.settle();
        const std::optional<QByteArray> png = encodePng(tk::captureBoundary(*boundary, ratio));
        (void)writeFileAtomicallyInside(
            frames.path(), QStringLiteral("%1.png").arg(index++ % 100, 5, 10, QLatin1Char('0')),
            png.value_or(QByteArray()), WriteDurability::rebuildable);
    }
}
BENCHMARK(BM_RangeFrame1280x720)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What the agents' screenshot handler waits for with a guest that has caught up: an edit saved,
// its render, and the screenshot at ratio 2 of 1280 x 800 content, as the PNG the host decodes
// from the guest's answer (the loopback bridge's hand-over aside).
void BM_ScreenshotHandlerWithACaughtUpGuest(benchmark::State& state)
{
    RenderedGuest rendered({1280, 800});
    const QString main = rendered.folder.path() + u"/quorl/main.quorl"_qs;
    int edit = 0;
    for (auto _ : state) {
        (void)writeTextFileAtomically(main, pageDocument() + u"Text 'Edit "_qs +
                                                QString::number(++edit) + u"'\n"_qs);
        rendered.guest.clearEvents();
        rendered.guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, main}}));
        rendered.guest.settle();
        rendered.guest.send(u"captureScreenshot"_qs,
                            guestArguments({{u"requestId"_qs, edit}, {u"pixelRatio"_qs, 2.0}}));
        rendered.guest.settle();
        const std::vector<GuestEvent> shots = rendered.guest.eventsNamed(u"screenshot"_qs);
        if (shots.empty() || !shots.back().field(u"png"_qs).isString()) {
            state.SkipWithError("no screenshot");
            break;
        }
        const QByteArray png =
            QByteArray::fromBase64(shots.back().field(u"png"_qs).toString().toLatin1());
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_ScreenshotHandlerWithACaughtUpGuest)->Unit(benchmark::kMillisecond);

// A nested route pushed over its parent, until the frame that shows it is painted.
void BM_PushToPaintedFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString main = folder.path() + u"/quorl/main.quorl"_qs;
    (void)writeTextFileAtomically(folder.path() + u"/project.json"_qs, u"{}"_qs);
    (void)writeTextFileAtomically(
        main, u"AppMainBuilder\n  AppRoute '/'\n    AppRoute '/items/:id'\n"_qs);
    (void)writeTextFileAtomically(folder.path() + u"/quorl/.quorl"_qs, pageDocument());
    (void)writeTextFileAtomically(folder.path() + u"/quorl/items.quorl"_qs,
                                  u"@id:0\nRouteData id:$id\n  Text $'Item ${id}'\n"_qs);
    GuestDriver guest({.size = {1280, 800}});
    guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, main}}));
    guest.settle();
    const std::shared_ptr<DeclarativeRouter> router = AppNavigation::current().activeRouter;
    if (!router) {
        state.SkipWithError("the app did not mount");
        return;
    }
    int id = 0;
    for (auto _ : state) {
        navigateTo(*router, u"/items/"_qs + QString::number(++id));
        guest.settle();
        state.PauseTiming();
        navigateTo(*router, u"back"_qs);
        guest.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushToPaintedFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
