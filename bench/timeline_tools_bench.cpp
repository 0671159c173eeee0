// The edit board's layers and the scene timeline, and the agents' picture tools: a waveform of
// 20,000 buckets folded to 600 columns (due under 0.2 ms); the timeline panel rebuilt with 200
// rows, 50 waveforms and 20 filmstrips (under 4 ms); the layers list of 5,000 nodes rebuilt after
// a publication (under 4 ms); the ligature names of the Material icon font (under 30 ms); and
// quorl_image_compare of two 2,000 x 2,000 pictures, decoding, comparing and writing the diff
// (under 300 ms).

#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_selection_controller.h"
#include "icon_font/icon_font_glyphs.h"
#include "mcp_tools/image_compare_tool.h"
#include "timeline/audio_peaks_cache.h"
#include "timeline/filmstrip_cache.h"
#include "timeline/peaks_envelope.h"
#include "timeline/scene_timeline_panel.h"
#include "visual_edit/layers_panel_widget.h"

#include "base/value_map.h"

#include "toolkit/testing/view_tester.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

void BM_FoldTwentyThousandBucketsTo600(benchmark::State& state)
{
    // Each bucket is two floats, low then high, so 20,000 buckets take 40,000 floats. Lows run
    // from -0.5 to -0.8 and highs from 0.5 to 0.7; as the cycles are 7 and 5 long, a pair comes
    // back only after 35 buckets.
    auto floats = std::make_shared<std::vector<float>>();
    for (int i = 0; i < 20000; ++i) {
        floats->push_back(-0.5F - float(i % 7) / 20);
        floats->push_back(0.5F + float(i % 5) / 20);
    }
    const PeaksEnvelope envelope{floats};
    // 20,000 buckets over 600 columns is about 33.3 each, so column edges do not fall on whole
    // buckets.
    for (auto _ : state)
        benchmark::DoNotOptimize(envelope.fold(600));
}
BENCHMARK(BM_FoldTwentyThousandBucketsTo600)->Unit(benchmark::kMicrosecond);

// 50 layers of 60 s: each with a sound (a waveform) and either a clip of footage (a filmstrip,
// the first 20) or a second track; 200 rows in all.
QString twoHundredRowScene()
{
    QString text = u"Column\n  *Scene duration:60 fps:30\n"_qs;
    for (int layer = 0; layer < 50; ++layer) {
        // Start times run from 0 to 29 and then begin again: layers 15 and 45 both start at 15.
        text += u"    *Layer id:'l%1' in:%2\n"_qs.arg(layer).arg(layer % 30);
        text += u"      *Sound src:'sfx/s%1.wav'\n"_qs.arg(layer);
        // Here the layers part ways: the first 20 get footage, the others a second track below.
        // Both kinds end up with four rows (layer, sound, footage or track, track), and 50 times 4
        // is 200. Keyframes are not counted as rows.
        if (layer < 20)
            text += u"      *Footage src:'clips/c%1.mp4'\n"_qs.arg(layer);
        text += u"      *Track value:@x%1\n"_qs.arg(layer);
        for (int key = 0; key < 6; ++key)
            text += u"        *Keyframe at:%1 v:%2\n"_qs.arg(key * 2).arg(key * 10);
        if (layer >= 20)
            text += u"      *Track value:@y%1\n        *Keyframe at:1 v:0\n"_qs.arg(layer);
    }
    return text;
}

void BM_TimelinePanelRebuildTwoHundredRows(benchmark::State& state)
{
    // Every clip's picture and waveform is at hand, as after the first build.
    std::vector<float> peaks;
    // 1,024 equal low and high pairs, in the same order as the buckets of the fold benchmark.
    for (int i = 0; i < 2048; ++i)
        peaks.push_back(i % 2 ? 0.6F : -0.6F);
    QImage stripImage(1024, 20, QImage::Format_ARGB32_Premultiplied);
    stripImage.fill(QColor(80, 120, 160));
    // The loader answers from memory, so the clips named in the scene need not exist. Copies of
    // the QImage share their pixels. A coroutine lambda reads its captures through the closure,
    // not through its own frame, so the closure has to outlive the task.
    FilmstripCache strips(
        [stripImage](QString, std::int64_t, std::int64_t, int, int)
            -> Task<Result<std::optional<Filmstrip>>> { co_return Filmstrip{stripImage}; },
        [](const QString&) { return std::optional<QString>(u"1"_qs); });
    AudioPeaksCache sounds(
        [peaks](QString, std::int64_t, std::int64_t, int) -> Task<Result<std::vector<float>>> {
            co_return peaks;
        },
        [](const QString&) { return std::optional<QString>(u"1"_qs); });
    const QString scene = twoHundredRowScene();
    tk::ViewTester tester;
    double position = 0;
    // Builds a new panel from the current position on each call; the scene text and both caches
    // stay the same, so only the position differs between rebuilds.
    const auto show = [&] {
        tester.pumpView(EditorThemeScope::wrap(QuorlEditorTheme::dark(),
                                               tk::make<SceneTimelinePanel>(
                                                   {.sourceText = scene,
                                                    .position = position,
                                                    .peaks = &sounds,
                                                    .strips = &strips})),
                        tk::Size{1400, 4800});
    };
    show();
    // Lets the work started by the first build finish before the timer runs.
    tester.pumpAndSettle();
    for (auto _ : state) {
        // Moves on by one frame of the 30 fps scene, so every rebuild gets a new position. It goes
        // back to 0 once past 59, which keeps it inside the 60 s.
        position = position > 59 ? 0 : position + 1.0 / 30;
        show();
    }
}
BENCHMARK(BM_TimelinePanelRebuildTwoHundredRows)->Unit(benchmark::kMillisecond);

// The variant changes every name but no id or depth: node 4 is numbered 4 in variant 0 and 5 in
// variant 1.
InspectorNodeList layersTree(int count, int variant)
{
    std::vector<InspectorTreeNode> nodes;
    nodes.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        InspectorTreeNode node;
        node.id = u"e"_qs + QString::number(i);
        node.name = (i % 3 ? u"Text 'Row "_qs : u"Container "_qs) + QString::number(i + variant);
        // Only the first node is at depth 0. The others cycle through 1 to 6: node 5 is at 6, node
        // 6 back at 1.
        node.depth = i == 0 ? 0 : 1 + i % 6;
        nodes.push_back(std::move(node));
    }
    return std::make_shared<const std::vector<InspectorTreeNode>>(std::move(nodes));
}

void BM_LayersListOfFiveThousandRebuilt(benchmark::State& state)
{
    auto selection = std::make_shared<EditSelectionController>();
    // Both trees are made ahead, so the loop hands over a shared pointer and does not time
    // building nodes.
    const InspectorNodeList trees[2] = {layersTree(5000, 0), layersTree(5000, 1)};
    tk::ViewTester tester;
    tester.pumpView(EditorThemeScope::wrap(
                        QuorlEditorTheme::dark(),
                        tk::make<LayersPanelWidget>({.editSelection = selection,
                                                     .emptyText = layersEmptyText(false)})),
                    tk::Size{320, 900});
    selection->publish(u"live"_qs, trees[0], u"e10"_qs);
    tester.pump();
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The first round publishes trees[1], as trees[0] is already shown; from then on each
        // publication differs from the one before. The selected id also moves, through e0 to e39.
        selection->publish(u"live"_qs, trees[round % 2], u"e"_qs + QString::number(round % 40));
        tester.pump();
    }
}
BENCHMARK(BM_LayersListOfFiveThousandRebuilt)->Unit(benchmark::kMillisecond);

void BM_LigatureNamesOfMaterialIcons(benchmark::State& state)
{
    QFile font(QStringLiteral(MATERIAL_ICONS_FONT));
    if (!font.open(QIODevice::ReadOnly)) {
        // SkipWithError does not leave the function, so the return is what keeps the loop from
        // running without a font.
        state.SkipWithError("the Material icon font is not installed");
        return;
    }
    // Read once, so the loop times the parsing and not the disk.
    const QByteArray bytes = font.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(IconFontGlyphs::ligatureNames(bytes));
}
BENCHMARK(BM_LigatureNamesOfMaterialIcons)->Unit(benchmark::kMillisecond);

// A screen-like picture: bands, text-sized strokes and a gradient, with or without a change.
QImage screenPicture(bool changed)
{
    QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, 2000, 2000);
    ground.setColorAt(0, QColor(245, 246, 250));
    ground.setColorAt(1, QColor(210, 220, 235));
    painter.fillRect(image.rect(), ground);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 60; ++row) {
        painter.setPen(QPen(QColor(30, 40, 60), 2));
        // The last line is at y 1928 and none reaches past x 1800, so all strokes lie inside the
        // picture. Lengths grow by 37 a row and wrap at 1700: row 45 is 1665 long, row 46 only 2.
        painter.drawLine(100, 40 + row * 32, 100 + (row * 37) % 1700, 40 + row * 32);
    }
    // The change covers 120,000 of 4,000,000 pixels, 3 percent; the rest of the two pictures is
    // drawn alike.
    if (changed)
        painter.fillRect(700, 800, 400, 300, QColor(229, 57, 53));
    // Ended by hand because the return value is formed before the painter's destructor runs, and
    // the image should not leave with a painter still active on it.
    painter.end();
    return image;
}

void BM_ImageCompareOfTwo2000Pictures(benchmark::State& state)
{
    // The directory is deleted with this object, so it has to live until the last call.
    QTemporaryDir project;
    const QString root = QDir(project.path()).canonicalPath();
    // The pictures are drawn and encoded once, outside the timing; the arguments name them
    // relative to the root.
    screenPicture(false).save(root + u"/a.png"_qs);
    screenPicture(true).save(root + u"/b.png"_qs);
    const ImageCompareTool tool(root);
    Value args = Value::map();
    args.toMap()->insert(Value(u"a"_qs), Value(u"a.png"_qs));
    args.toMap()->insert(Value(u"b"_qs), Value(u"b.png"_qs));
    for (auto _ : state)
        benchmark::DoNotOptimize(tool.call(args));
}
BENCHMARK(BM_ImageCompareOfTwo2000Pictures)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
