// The editor's side of the agent-facing preview: a capture freeze from the screenshot's arrival
// to the frame that shows it (a 2,560 x 1,600 picture, the preview at ratio 2; due under 50 ms),
// and one frame of a separator drag in a "PanelLayout" of four panes of text (under 4 ms).

#include "app_builders/png_encoding.h"
#include "panels_plugins/panel_layout.h"
#include "preview/preview_cover_snapshot.h"

#include "render/quorl_builder.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_provider.h"
#include "toolkit/images/precache_image.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/split_view.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

using tk::make;

// A preview screenshot at ratio 2 as the guest sends it: bands, boxes and lines of "text".
QByteArray previewShot()
{
    QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 252));
    QPainter painter(&image);
    for (int row = 0; row < 40; ++row) {
        painter.fillRect(80, 60 + row * 38, 240, 24, QColor(34, 102, 170));
        painter.fillRect(360, 66 + row * 38, 300 + (row * 53) % 1600, 12, QColor(60, 60, 70));
    }
    painter.end();
    // Encoded as the guest encodes its screenshots.
    return encodeFastPng(image).value_or(QByteArray());
}

void BM_FreezeToPaintedSnapshot(benchmark::State& state)
{
    const QByteArray shot = previewShot();
    tk::ViewTester tester;
    bool painted = false;
    tk::Element* shown = nullptr;
    std::unique_ptr<PreviewCoverSnapshot> cover;
    cover = std::make_unique<PreviewCoverSnapshot>(PreviewCoverSnapshot::Hooks{
        // A new picture each time, as every capture is.
        .freezeShot = [&shot]() -> Task<Result<std::optional<QByteArray>>> {
            co_return std::optional<QByteArray>(QByteArray(shot.constData(), shot.size()));
        },
        .paintedFrame = [] { return tk::Binding::current().scheduler().endOfFrame(); },
        .decode = [](std::shared_ptr<const QByteArray> bytes) {
            return tk::precacheImage(tk::MemoryImage::make(std::move(bytes)));
        },
        .evict = [](const std::shared_ptr<const QByteArray>& bytes) {
            (void)tk::ImageCache::current().evict(tk::MemoryImage(bytes));
        },
        .changed = [&shown] {
            if (shown)
                shown->markNeedsBuild();
        }});
    // The panel's area: the still picture over it while frozen.
    tester.pumpView(make<tk::Builder>({.key = tk::valueKey(Value(u"area"_qs)),
                                       .builder = [&cover](tk::BuildContext&) -> tk::ViewPtr {
                                           if (!cover || !cover->snapshot())
                                               return tk::SizedBox::shrink();
                                           return make<tk::Image>(
                                               {.image = tk::MemoryImage::make(cover->snapshot()),
                                                .fit = tk::BoxFit::fill});
                                       }}),
                    tk::Size{1280, 800});
    shown = tester.element(tk::Finder::byKey(Value(u"area"_qs)));
    for (auto _ : state) {
        painted = false;
        auto freezing = [](PreviewCoverSnapshot& c, bool& done) -> Task<> {
            auto waiting = c.freezeForCapture();
            co_await std::move(waiting);
            done = true;
        }(*cover, painted);
        for (int i = 0; i < 1000 && !painted; ++i)
            tester.pump();
        if (!painted) {
            state.SkipWithError("the freeze did not complete");
            break;
        }
        state.PauseTiming();
        cover->unfreezeAfterCapture();
        tester.pump(PreviewCoverSnapshot::kEvictionQuiet);
        tester.pump();
        state.ResumeTiming();
    }
    cover.reset();
}
BENCHMARK(BM_FreezeToPaintedSnapshot)->Unit(benchmark::kMillisecond);

// Four panels of 40 lines of text side by side, as an editor screen lays them out.
QString fourPanels()
{
    QString text = u"PanelLayout\n"_qs;
    for (int panel = 0; panel < 4; ++panel) {
        text += u"  Panel id:'p%1' minPixel:120\n    Column\n"_qs.arg(panel);
        for (int line = 0; line < 40; ++line)
            text += u"      Text 'Panel %1, line %2 of its content'\n"_qs.arg(panel).arg(line);
    }
    return text;
}

void BM_SeparatorDragFrameFourPanes(benchmark::State& state)
{
    tk::ViewTester tester;
    registerPanelLayoutBuilder();
    const std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(fourPanels());
    tester.pumpView(tk::make<QuorlBuilder>({.root = root}), tk::Size{1600, 900});
    const auto found = tester.findAll(tk::Finder::byType<tk::SplitView>());
    if (found.empty()) {
        state.SkipWithError("no split view");
        return;
    }
    const auto controller =
        static_cast<const tk::SplitView&>(found.front()->view()).props().controller;
    const double available = 1600 - 3 * 6;
    const auto paneWidth = [&tester] {
        return tester.globalRect(tk::Finder::byKey(Value(u"pane:p1"_qs))).width();
    };
    const double before = paneWidth();
    controller->dragSeparator(1, 3, available);
    tester.pump(Duration::fromMilliseconds(16));
    if (paneWidth() == before) {
        state.SkipWithError("the drag did not move the pane");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Back and forth, so the panes stay within their limits.
        controller->dragSeparator(1, (step++ / 20) % 2 ? -3 : 3, available);
        tester.pump(Duration::fromMilliseconds(16));
    }
}
BENCHMARK(BM_SeparatorDragFrameFourPanes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
