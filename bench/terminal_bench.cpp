// The terminal: the 10 MB that `seq 1 1400000` prints (through a terminal, so with CR LF) into
// the model in 4 KB chunks and read once, as a view does per frame; a full repaint of a 200x60
// screen of coloured text; and terminalText over 10 MB of output in 4 KB chunks.

#include "terminal/terminal_model.h"
#include "terminal/terminal_text.h"
#include "terminal/terminal_view.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/text/font_registry.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QList<QByteArray> seqOutput()
{
    QByteArray all;
    for (int i = 1; i <= 1400000; ++i)
        all += QByteArray::number(i) + "\r\n";
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < all.size(); at += 4096)
        chunks.push_back(all.mid(at, 4096));
    return chunks;
}

void BM_SeqThroughTheModel(benchmark::State& state)
{
    const QList<QByteArray> chunks = seqOutput();
    for (auto _ : state) {
        quorl::TerminalModel model({}, {});
        quorl::TerminalTextDecoder decoder;
        for (const QByteArray& chunk : chunks)
            model.write(decoder.decode(chunk));
        benchmark::DoNotOptimize(model.screenLines());
    }
}
BENCHMARK(BM_SeqThroughTheModel)->Unit(benchmark::kMillisecond);

void BM_FullRepaint200x60(benchmark::State& state)
{
    quorl::TerminalModel model({}, {});
    const quorl::TerminalCellSize cell = quorl::terminalCellSize(12.5);
    tk::ViewTester tester{{.size = {200 * cell.width + 16, 60 * cell.height + 16}}};
    tester.pumpView(quorl::EditorThemeScope::wrap(
        quorl::QuorlEditorTheme::dark(),
        tk::make<quorl::QuorlTerminalView>({.model = &model, .autofocus = false})));
    QByteArray screen = "\x1b[H";
    for (int row = 0; row < 60; ++row) {
        for (int word = 0; word < 20; ++word)
            screen += "\x1b[3" + QByteArray::number((row + word) % 8) + "mword" +
                      QByteArray::number(word % 10) + "!!!!";
        if (row + 1 < 60)
            screen += "\r\n";
    }
    for (auto _ : state) {
        // Every row changes, so every row is read and painted again.
        model.writeUtf8(screen);
        tester.pump();
    }
}
BENCHMARK(BM_FullRepaint200x60)->Unit(benchmark::kMillisecond);

void BM_TerminalTextOver10MB(benchmark::State& state)
{
    QByteArray all;
    while (all.size() < 10 * 1024 * 1024)
        all += "\x1b[32mok\x1b[0m caf\xc3\xa9 \x1b[>4;2m line of output text\r\n";
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < all.size(); at += 4096)
        chunks.push_back(all.mid(at, 4096));
    for (auto _ : state) {
        quorl::TerminalTextDecoder decoder;
        qsizetype length = 0;
        for (const QByteArray& chunk : chunks)
            length += decoder.decode(chunk).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_TerminalTextOver10MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tk::FontRegistry::instance().ensureBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
