// Keystroke to frame in text fields: a key typed into a 2,000-line field and into a one-line
// field, each followed by the frame that shows it (layout, paint and raster), and an input-method
// pre-edit update in a one-line field. Targets: under 4 ms, 1 ms and 1 ms.
//
// Text needs a QGuiApplication: the program's main is the shared GUI benchmark main.

#include "toolkit/hosts/offscreen_host.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tk;

constexpr Size kScreen{1280, 800};

struct EditingBench {
    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("editing bench")}};
    quorl::EngineContext::Scope scope{engine};
    OffscreenHost host{engine, {.size = kScreen}};
    TextEditingController controller;
    FocusNodePtr node = std::make_shared<FocusNode>();

    // A field of `lines` lines (unlimited height for more than one) with the caret in the middle.
    explicit EditingBench(int lines)
    {
        QString text;
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                text += u'\n';
            text += QStringLiteral("Line %1 of the document, with some words to shape").arg(i);
        }
        controller.setText(text);
        const int middle = int(text.size()) / 2;
        host.binding().attachRootView(
            make<Align>({.alignment = Alignment::topLeft(),
                         .child = make<SizedBox>(
                             {.width = 800,
                              .height = 600,
                              .child = make<EditableText>(
                                  {.controller = &controller,
                                   .focusNode = node,
                                   .style = TextStyle{.fontFamily = kInterFamily, .fontSize = 14},
                                   .maxLines = lines > 1 ? std::nullopt : std::optional(1)})})}));
        host.renderFrame();
        node->requestFocus();
        controller.setSelection(middle, middle);
        host.renderFrame();
    }

    void keystroke(const QString& text)
    {
        host.binding().handleTextInput({.commit = text});
        host.renderFrame();
    }
};

void BM_KeystrokeToFrameLongField(benchmark::State& state)
{
    EditingBench bench(2000);
    int i = 0;
    for (auto _ : state)
        bench.keystroke(i++ % 2 ? u"a"_qs : u"b"_qs);
}
BENCHMARK(BM_KeystrokeToFrameLongField)->Unit(benchmark::kMillisecond);

void BM_KeystrokeToFrameOneLine(benchmark::State& state)
{
    EditingBench bench(1);
    int i = 0;
    for (auto _ : state) {
        bench.keystroke(i++ % 2 ? u"a"_qs : u"b"_qs);
        // Keeps the line from growing without bound.
        if (bench.controller.text().size() > 400)
            bench.controller.setValue(
                {.text = u"short"_qs, .selectionBase = 5, .selectionExtent = 5});
    }
}
BENCHMARK(BM_KeystrokeToFrameOneLine)->Unit(benchmark::kMillisecond);

void BM_PreeditUpdate(benchmark::State& state)
{
    EditingBench bench(1);
    const QString syllables[] = {u"n"_qs, u"ni"_qs, u"nih"_qs, u"niha"_qs, u"nihao"_qs};
    int i = 0;
    for (auto _ : state) {
        const QString& preedit = syllables[i++ % 5];
        bench.host.binding().handleTextInput(
            {.preedit = preedit, .preeditCursor = int(preedit.size())});
        bench.host.renderFrame();
    }
}
BENCHMARK(BM_PreeditUpdate)->Unit(benchmark::kMillisecond);

} // namespace
