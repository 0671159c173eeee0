// The web preview's inspection conversions and the preview toolbar's facts: the element tree of
// 5,000 page nodes over 50 source files (target under 20 ms), the contrast check of 5,000 nodes
// (under 5 ms), the toolbar's native row built anew from changed facts alone (under 2 ms), and a
// device preset changed on the live preview panel to the next frame, which shows the guest framed
// at the new size (under 50 ms; the guest stands in through a fake plug-in, so its own frame at
// the new size is not part of it).

#include "fake_guest_plugin.h"

#include "preview/preview_panel_widget.h"
#include "preview/preview_toolbar.h"
#include "preview/web_inspect_convert.h"

#include "base/value_map.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/preview_toolbar_data.h"
#include "guest_view/guest_view_view.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"

#include <benchmark/benchmark.h>

#include <map>
#include <set>

namespace quorl {
namespace {

constexpr int kNodes = 5000;
constexpr int kSources = 50;

QString sourcePath(int index)
{
    return u"quorl/screen_"_qs + QString::number(index) + u".quorl"_qs;
}

// 50 documents of 400 lines each.
std::map<QString, QString> sourceTexts()
{
    std::map<QString, QString> texts;
    QString text;
    for (int line = 0; line < 400; ++line)
        text += u"  Text 'line "_qs + QString::number(line) + u"'\n"_qs;
    for (int i = 0; i < kSources; ++i)
        texts.emplace(sourcePath(i), text);
    return texts;
}

std::vector<WebInspectNode> pageNodes()
{
    std::vector<WebInspectNode> nodes;
    for (int i = 0; i < kNodes; ++i) {
        const int offset = (i * 37) % 6000;
        nodes.push_back({.id = u"n"_qs + QString::number(i),
                         .name = u"Text"_qs,
                         .source = sourcePath(i % kSources) + u':' + QString::number(offset) + u':' +
                                   QString::number(offset + 12),
                         .left = double(i % 300),
                         .top = double(i / 300),
                         .width = 120,
                         .height = 18});
    }
    return nodes;
}

void BM_WebNodesToInspectorTree(benchmark::State& state)
{
    const std::map<QString, QString> texts = sourceTexts();
    const std::vector<WebInspectNode> nodes = pageNodes();
    const PageSourceReader read = [&texts](const QString& path) -> std::optional<QString> {
        auto found = texts.find(path);
        return found == texts.end() ? std::nullopt : std::optional(found->second);
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(webNodesToInspectorTree(nodes, read));
    state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_WebNodesToInspectorTree)->Unit(benchmark::kMillisecond);

Value screenFacts()
{
    ValueList nodes;
    for (int i = 0; i < kNodes; ++i) {
        auto node = std::make_shared<ValueMap>();
        const int grey = 0x40 + (i % 0xA0);
        node->insert(Value(u"ts"_qs),
                     Value::list({Value(u"#"_qs + QString::number(grey * 0x010101, 16)
                                                       .rightJustified(6, u'0'))}));
        node->insert(Value(u"bg"_qs), Value(i % 7 == 0 ? u"transparent"_qs : u"#ffffff"_qs));
        nodes.push_back(Value(node));
    }
    auto facts = std::make_shared<ValueMap>();
    facts->insert(Value(u"n"_qs), Value::list(std::move(nodes)));
    return Value(facts);
}

void BM_ContrastCheck(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Value facts = screenFacts();
        state.ResumeTiming();
        benchmark::DoNotOptimize(withContrast(std::move(facts)));
    }
    state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_ContrastCheck)->Unit(benchmark::kMillisecond);

// The native toolbar laid out and painted again after one fact changed (the picker turned on).
void BM_ToolbarFactsRebuild(benchmark::State& state)
{
    tk::ViewTester tester;
    PreviewToolbarInputs inputs{
        .facts = {.sizePresetName = u"iPhone 15 Pro"_qs,
                  .modeToggleOffered = true,
                  .screenshotsPossible = true,
                  .pickingPossible = true,
                  .locales = {u"en"_qs, u"ru"_qs},
                  .brightnessOffered = true,
                  .localesOffered = true},
        .configurations = {{u"app"_qs, u"android"_qs}, {u"site"_qs, u"web"_qs}},
        .selectorLocale = u"en"_qs,
        .backendAttached = true,
        .editingEnabled = true};
    const auto show = [&] {
        tester.pumpView(EditorThemeScope::wrap(QuorlEditorTheme::dark(),
                                               tk::make<PreviewNativeToolbar>({.inputs = inputs})),
                        tk::Size{900, 44});
    };
    show();
    for (auto _ : state) {
        inputs.facts.pickerActive = !inputs.facts.pickerActive;
        show();
    }
}
BENCHMARK(BM_ToolbarFactsRebuild)->Unit(benchmark::kMillisecond);

void BM_PresetChangeToFramedFrame(benchmark::State& state)
{
    tk::ViewTester tester;
    testing::FakeGuestPlugin plugin;
    plugin.answer(u"createEngine"_qs,
                  MethodResponse::success(
                      testing::mapOf({{u"engineHandle"_qs, 4}, {u"textureId"_qs, 2}})));
    PreviewPanelCore* core = nullptr;
    tester.pumpView(
        EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<PreviewPanelWidget>(
                {.inputs = {.sourceText = u"Text 'a'"_qs,
                            .filePath = u"/p/quorl/main.quorl"_qs,
                            .debounceMs = 120,
                            .editingEnabled = true},
                 .onStarted = [&core](PreviewPanelCore& started) { core = &started; }})),
        tk::Size{1280, 800});
    tester.pumpAndSettle();
    if (!core || !core->engine()) {
        state.SkipWithError("the panel did not start its guest");
        return;
    }
    // The devices in the selector's order, each frame a different size.
    std::vector<QString> devices;
    for (const DeviceSizePreset& preset : deviceSizePresets())
        if (preset.width && preset.height && !preset.custom)
            devices.push_back(preset.name);
    std::size_t next = 0;
    tk::Size shown;
    std::set<std::pair<double, double>> sizes;
    for (auto _ : state) {
        const QString device = devices[next++ % devices.size()];
        core->changeSettings([&device](PreviewSettings& settings) { settings.preset = device; });
        tester.pump();
        state.PauseTiming();
        shown = tester.renderBox(tk::Finder::byType<GuestViewView>())->size();
        sizes.insert({shown.width, shown.height});
        tester.pumpAndSettle();
        state.ResumeTiming();
    }
    state.counters["devices"] = double(devices.size());
    // Each device showed at a size of its own on the frame right after the change.
    state.counters["sizes_shown"] = double(sizes.size());
    state.SetLabel(QStringLiteral("last %1x%2").arg(shown.width).arg(shown.height).toStdString());
}
BENCHMARK(BM_PresetChangeToFramedFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
