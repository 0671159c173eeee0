// Structural edits of a generated markup document of 5,000 lines: setting a parameter of an
// element in the middle (target under 5 ms) and moving an element under another parent (target
// under 10 ms). Each edit parses the whole text, as an edit of the editor does; the first
// benchmark gives that floor.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   structural_edit_bench && build/release/bench/structural_edit_bench

#include "editing/structural_edit.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "support/markup_documents.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace quorl {
namespace {

constexpr int kDocumentLines = 5000;

QString generatedDocument()
{
    return bench::generatedMarkupDocument(kDocumentLines);
}

// The offset of the first `needle` after the start of section `section`.
qint64 offsetOf(const QString& text, const QString& needle, int section = 0)
{
    const qsizetype from =
        text.indexOf(QStringLiteral("// section ") + QString::number(section) + u'\n');
    return text.indexOf(needle, std::max<qsizetype>(from, 0));
}

// The floor of every edit: parsing the text with source positions and freeing the tree again.
void BM_ParseAndFree5000Lines(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const QString text = generatedDocument();
    for (auto _ : state) {
        std::shared_ptr<QuorlRootElement> root =
            QuorlElementParser::fromString(text, {nullptr, QStringLiteral("<structural-edit>")});
        benchmark::DoNotOptimize(root.get());
    }
    state.counters["lines"] = kDocumentLines;
}
BENCHMARK(BM_ParseAndFree5000Lines)->Unit(benchmark::kMillisecond);

void BM_SetParamIn5000Lines(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const QString text = generatedDocument();
    const qint64 element = offsetOf(text, QStringLiteral("Text 'Item 400 title'"));
    const QStringList path{QStringLiteral("size")};
    for (auto _ : state) {
        Result<QString> edited =
            QuorlStructuralEdit::setParam(text, element, path, QStringLiteral("16"));
        if (!edited)
            state.SkipWithError(edited.error().message.toUtf8().constData());
        benchmark::DoNotOptimize(edited);
    }
    state.counters["lines"] = kDocumentLines;
}
BENCHMARK(BM_SetParamIn5000Lines)->Unit(benchmark::kMillisecond);

void BM_ReparentIn5000Lines(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const QString text = generatedDocument();
    // The button of section 400 moves into the row of section 700.
    const qint64 button =
        offsetOf(text, QStringLiteral("Button label:'Open' onTap:(item) {open(item, 400)"));
    const qint64 row = offsetOf(text, QStringLiteral("Row spacing:4"), 700);
    for (auto _ : state) {
        Result<QString> edited = QuorlStructuralEdit::reparent(text, 1, row, button);
        if (!edited)
            state.SkipWithError(edited.error().message.toUtf8().constData());
        benchmark::DoNotOptimize(edited);
    }
    state.counters["lines"] = kDocumentLines;
}
BENCHMARK(BM_ReparentIn5000Lines)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
