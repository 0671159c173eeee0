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
#include "toolkit/widgets/scroll_views.h"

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
    Task<std::optional<QString>> loadString(QString) override
    {
        // A copy: co_return of a member would move it out.
        QString copy = text;
        co_return copy;
    }
};

// The element in a vertical scroll view, as a long document is shown.
void showScrolling(BenchPageEngine& e, const QuorlElementRef& markdown)
{
    e.binding().attachRootView(tk::make<tk::SingleChildScrollView>(
        {.child = tk::make<tk::Builder>({.builder = [markdown](tk::BuildContext&) {
             return buildWidgetFromQuorlElement(markdown);
         }})}));
    e.frame();
}

const QString kPage = u"Markdown src:'docs/long.md'\n"_qs;

void BM_MarkdownFirstBuild(benchmark::State& state)
{
    BenchPageEngine e;
    QuorlRegister::hooks().dataLoader = std::make_shared<OneFile>();
    for (auto _ : state) {
        state.PauseTiming();
        QuorlMarkdownBuilder::clearMemo();
        e.binding().attachRootView(tk::SizedBox::shrink());
        e.frame();
        auto root = QuorlElementParser::fromString(kPage);
        state.ResumeTiming();
        showScrolling(e, root->children().back());
    }
}
BENCHMARK(BM_MarkdownFirstBuild)->Unit(benchmark::kMillisecond);

void BM_MarkdownRebuildFromMemo(benchmark::State& state)
{
    BenchPageEngine e;
    QuorlRegister::hooks().dataLoader = std::make_shared<OneFile>();
    showScrolling(e, QuorlElementParser::fromString(kPage)->children().back());
    for (auto _ : state) {
        state.PauseTiming();
        // A new element each time, so the element is built again (not kept as it was).
        auto root = QuorlElementParser::fromString(kPage);
        state.ResumeTiming();
        showScrolling(e, root->children().back());
    }
}
BENCHMARK(BM_MarkdownRebuildFromMemo)->Unit(benchmark::kMillisecond);

} // namespace
