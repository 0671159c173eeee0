// A "Markdown" element showing a 2,000-line file with tables and code blocks: the first build
// (load, parse, views, layout and paint of the first frame) and a rebuild that finds the file in
// the load memo.
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "page_engine.h"

#include "render/builders/markdown/markdown_builder.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"

#include "element_parser/markup/element_parser.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// 2,000 lines: headings, paragraphs with inline styles, lists, tables and fenced code.
QString longMarkdown()
{
    QString text;
    int lines = 0;
    for (int section = 0; lines < 2000; ++section) {
        text += u"## Section %1\n\n"_qs.arg(section);
        text += u"Some **bold** and *italic* text with `code` and a [link](https://x.test).\n\n"_qs;
        text += u"- first item\n- [x] done item\n1. numbered\n\n"_qs;
        text += u"| name | value | note |\n|:--|--:|:-:|\n| a | 1 | x |\n| b | 2 | y |\n\n"_qs;
        text += u"```quorl live\nColumn\n  Text 'hello'\n```\n\n"_qs;
        lines += 20;
    }
    return text;
}

class OneFile final : public QuorlDataLoaderInterface {
public:
    QString text = longMarkdown();
    Task<std::optional<QString>> loadString(QString) override { co_return text; }
};

void BM_MarkdownFirstBuild(benchmark::State& state)
{
    BenchPageEngine e;
    QuorlRegister::hooks().dataLoader = std::make_shared<OneFile>();
    auto root = QuorlElementParser::fromString(
        u"SingleChildScrollView\n  Markdown src:'docs/long.md'\n"_qs);
    for (auto _ : state) {
        state.PauseTiming();
        QuorlMarkdownBuilder::clearMemo();
        e.binding().attachRootView(tk::SizedBox::shrink());
        e.frame();
        state.ResumeTiming();
        e.show(root->children().back());
        // The load completes at once; the next frame shows the text.
        e.frame();
    }
}
BENCHMARK(BM_MarkdownFirstBuild)->Unit(benchmark::kMillisecond);

void BM_MarkdownRebuildFromMemo(benchmark::State& state)
{
    BenchPageEngine e;
    QuorlRegister::hooks().dataLoader = std::make_shared<OneFile>();
    auto root = QuorlElementParser::fromString(
        u"SingleChildScrollView\n  Markdown src:'docs/long.md'\n"_qs);
    e.show(root->children().back());
    e.frame();
    for (auto _ : state) {
        // The element builds again; the memo answers the load.
        e.show(root->children().back());
    }
}
BENCHMARK(BM_MarkdownRebuildFromMemo)->Unit(benchmark::kMillisecond);

} // namespace
