// The film export screen while an export runs: every output of ExportData bound, the format,
// rate, codec, quality, size and mode lists repeated into rows, and one progress report of the
// export controller followed by the frame that shows it. The export reports 60 times a second,
// so a report with its frame must stay under 2 ms; the counters say how many elements a report
// rebuilds (the progress texts and bar, not the lists, whose equal content keeps them quiet).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/export_data_bench

#include "editor_builders/export_data.h"
#include "editor_core/export_controller.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "render/document_render.h"
#include "render/element_register.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// Each output is bound to a variable that the expressions below read, so renaming one here means
// changing its uses too. Some names differ from their output: bitrateMbits is read as mbits and
// deliveryNotes as notes. Others, such as dirty and save, are bound without being displayed.
const QString kExportScreen = QStringLiteral(R"(ExportData width:@width height:@height fps:@fps duration:@duration codec:@codec bitrate:@bitrate bitrateMbits:@mbits phase:@phase running:@running done:@done total:@total progress:@progress file:@file error:@error codecs:@codecs variants:@variants variantCount:@variantCount qualities:@qualities qualityCount:@qualityCount sizes:@sizes sizeCount:@sizeCount draftWidth:@draftWidth draftHeight:@draftHeight draftFps:@draftFps dirty:@dirty saveAction:@save rates:@rates rateCount:@rateCount formats:@formats formatCount:@formatCount outputWidth:@outputWidth outputHeight:@outputHeight letterboxed:@letterboxed deliveryNotes:@notes deliveryNoteCount:@noteCount window:@window mode:@mode modes:@modes codecCount:@codecCount startAction:@start cancelAction:@cancel closeAction:@close revealAction:@reveal
  Column id:'ready'
    Text {'Film ' + width + 'x' + height + ' at ' + fps + ' fps, ' + duration + ' s'}
    Text {phase + ': ' + done + ' of ' + total}
    LinearProgressIndicator value:{progress}
    Text {mbits + ' Mbit/s ' + codec}
    Row
      Repeat values:$modes
        @Macros id:itemBuilder index:0
          Text {modes[index]['id']}
    Row
      Repeat values:$codecs
        @Macros id:itemBuilder index:0
          Text {codecs[index]['label']}
    Row
      Repeat values:$qualities
        @Macros id:itemBuilder index:0
          Text {qualities[index]['id']}
    Row
      Repeat values:$rates
        @Macros id:itemBuilder index:0
          Text {'' + rates[index]['value']}
    Column
      Repeat values:$formats
        @Macros id:itemBuilder index:0
          Row
            Text {formats[index]['id']}
            Text {'' + formats[index]['width'] + 'x' + formats[index]['height']}
            Text {formats[index]['platforms']}
            Text {formats[index]['shape'] + ' ' + formats[index]['limit']}
    Column
      Repeat values:$sizes
        @Macros id:itemBuilder index:0
          Text {sizes[index]['label']}
    Column
      Repeat values:$notes
        @Macros id:itemBuilder index:0
          Text {notes[index]['kind'] + ' ' + notes[index]['platform']}
    Text {'Output ' + outputWidth + 'x' + outputHeight}
)");

struct ExportScreenBench {
    // The order of these members matters. The clock must exist before the engine that takes it,
    // and the scope is entered before the host and the controller are made. Destruction runs the
    // other way, so the engine outlives them.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("export data bench")}};
    EngineContext::Scope scope{engine};
    tk::OffscreenHost host{engine, {.size = {680, 560}}};
    std::shared_ptr<ExportController> controller = std::make_shared<ExportController>();

    ExportScreenBench()
    {
        // A 95 second film at 30 fps gives a total of 2,850 frames. The phase is set by hand, so
        // the screen looks like a running export while the loop below supplies the progress
        // itself.
        controller->filmFrame = MotionFrame{1920, 1080};
        controller->filmFps = 30;
        controller->duration = 95;
        controller->selectedFormat = QStringLiteral("landscape");
        controller->phase = ExportPhase::running;
        controller->total = 95 * 30;
        // Registered before the document is parsed and shown, because the markup refers to
        // ExportData by name.
        QuorlRegister::instance().addAllBuilders(
            {makeExportDataBuilder([this] { return controller; })});
        auto root = QuorlElementParser::fromString(kExportScreen);
        // Reset after parsing, so that firstBuildElements counts just the attaching of the view
        // and its first frame.
        tk::workCounters().reset();
        host.binding().attachRootView(tk::make<tk::AppRoot>({.child = quorlDocumentView(root)}));
        host.renderFrame();
        firstBuildElements = tk::workCounters().elementsRebuilt;
        // Moved last, because the document view above still needs root. The member then keeps the
        // document for as long as the bench exists.
        m_root = std::move(root);
    }

    // Elements built for the screen's first frame: its size.
    std::int64_t firstBuildElements = 0;

private:
    std::shared_ptr<QuorlRootElement> m_root;
};

void BM_ExportProgressReportToNextFrame(benchmark::State& state)
{
    ExportScreenBench bench;
    // Clears the count of the first build, which would otherwise be spread over the reports.
    tk::workCounters().reset();
    std::int64_t done = 0;
    for (auto _ : state) {
        // Runs up to 2,849 and wraps to 0, so done differs from the previous report each time and
        // never equals total.
        done = (done + 1) % bench.controller->total;
        bench.controller->done = done;
        bench.controller->notifyListeners();
        // The frame is inside the timed loop, so an iteration covers both the notification and the
        // rebuild that follows from it.
        bench.host.renderFrame();
    }
    // An average per report: 30,000 rebuilt elements over 10,000 reports would show as 3. Set
    // against screenElements, it tells how much of the screen a report touches.
    state.counters["elementsRebuilt"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
    state.counters["screenElements"] = double(bench.firstBuildElements);
}
BENCHMARK(BM_ExportProgressReportToNextFrame)->Unit(benchmark::kMicrosecond);

} // namespace
