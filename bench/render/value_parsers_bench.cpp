// The value parsers on a document of 1,000 rows with about ten parameters each, among them a
// "#style" text style and a "#decoration" (colour, border radius, gradient): the first build of
// every row, and the rebuild after one variable that a single row reads changes.

#include "page_engine.h"

#include "render/builder_kinds.h"
#include "render/element_register.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/value_parser.h"
#include "render/values/enum_parsers.h"
#include "render/values/geometry_parsers.h"
#include "render/values/gradient_parsers.h"
#include "render/values/lengths.h"
#include "render/values/text_style_parsers.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/animation/curves.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;
using namespace QuorlValueParser;

// Times the build of a page of rows whose parameters pass through the value parsers. rowsDocument
// writes the markup, Engine registers the builders it names, and each benchmark parses the text
// and shows the root's last child, so that the frames call Page::build and Row::build. Row::build
// adds one to g_rowBuilds on each run; both benchmarks zero it before their loop and divide it by
// the iterations afterwards. An Engine has to exist before a document is shown, because its
// constructor adds Row and Page to the register.
constexpr int kRows = 1000;

// Kept outside Row because build is const and the benchmarks hold no pointer to the Row they
// register.
int g_rowBuilds = 0;

// "Row": reads every parameter through the value parsers and builds a decorated, padded,
// aligned box of the row's size.
struct Row final : QuorlWidgetBuilder {
    Row()
        : QuorlWidgetBuilder(QStringLiteral("Row"))
    {}

    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
    {
        ++g_rowBuilds;
        const auto width = mapObject(params->get<Value>(u"w"_qs), parseLength);
        const auto height = mapObject(params->get<Value>(u"h"_qs), parseLength);
        quorlReportLengths(*params, {{Value(u"w"_qs), width}, {Value(u"h"_qs), height}});
        const auto padding = params->get<QuorlParamsRef>(u"padding"_qs).value_or(nullptr);
        const auto style =
            mapObject(params->get<QuorlParamsRef>(u"style"_qs),
                      [](const QuorlParamsRef& object) { return parseTextStyle(*object); });
        const auto alignment = mapObject(params->get<Value>(u"align"_qs), parseAlignmentGeometry);
        const auto cursor = mapObject(params->get<QString>(u"cursor"_qs),
                                      [](const QString& text) { return parseMouseCursor(text); });
        const auto clip = mapObject(params->get<QString>(u"clip"_qs),
                                    [](const QString& text) { return parseClip(text); });
        // Stays null when no curve is named; otherwise it points at the object parseCurve refers
        // to, with no copy made.
        const tk::Curve* curve = nullptr;
        if (const auto name = params->get<QString>(u"curve"_qs))
            curve = &parseCurve(*name);
        // The box below uses none of these four, so the compiler could drop their parsing from the
        // measured work if nothing consumed them.
        benchmark::DoNotOptimize(style);
        benchmark::DoNotOptimize(cursor);
        benchmark::DoNotOptimize(clip);
        benchmark::DoNotOptimize(curve);
        const auto label = params->get<QString>(u"label"_qs);
        benchmark::DoNotOptimize(label);

        tk::BoxDecoration::Props decoration;
        // Folds an absent and a null decoration into one case. The nested objects are optionals of
        // pointers, hence the double test before each double dereference.
        if (const auto object = params->get<QuorlParamsRef>(u"decoration"_qs).value_or(nullptr)) {
            decoration.color = object->getColor(u"color"_qs);
            if (const auto radius = object->get<QuorlParamsRef>(u"borderRadius"_qs);
                radius && *radius)
                decoration.borderRadius = parseBorderRadius(**radius);
            if (const auto gradient = object->get<QuorlParamsRef>(u"gradient"_qs);
                gradient && *gradient) {
                if (auto parsed = parseGradient(**gradient))
                    decoration.gradient = std::move(*parsed);
            }
        }
        // Everything is captured by value, so the lambda does not depend on the locals of build.
        // Padding is parsed inside it because its lengths need the scope, as do width and height.
        return quorlWithLengths({width, height}, [=](const QuorlLengthScope& scope) {
            const tk::EdgeInsets insets =
                padding ? parseEdgeInsets(*padding, &scope) : tk::EdgeInsets{};
            return tk::make<tk::Align>(
                {.alignment = alignment.value_or(tk::Alignment::center()),
                 .child = tk::make<tk::DecoratedBox>(
                     {.decoration = std::make_shared<tk::BoxDecoration>(decoration),
                      .child = tk::make<tk::Padding>(
                          {.padding = insets,
                           .child = tk::make<tk::SizedBox>(
                               {.width = scope.width(width), .height = scope.height(height)})})})});
        });
    }
};

struct Page final : QuorlMultiWidgetBuilder {
    Page()
        : QuorlMultiWidgetBuilder(QStringLiteral("Page"))
    {}
    tk::ViewPtr build(const QuorlParamsRef&,
                      const std::vector<QuorlElementRef>& children) const override
    {
        // Makes the view of each child at once and in document order, with nothing put off until
        // it is visible, so one build of the page covers all 1,000 rows.
        std::vector<tk::ViewPtr> views;
        views.reserve(children.size());
        for (const QuorlElementRef& child : children)
            views.push_back(buildWidgetFromQuorlElement(child));
        return tk::make<tk::Flex>({.direction = tk::Axis::vertical,
                                   .mainAxisSize = tk::MainAxisSize::min,
                                   .children = std::move(views)});
    }
};

QString rowsDocument()
{
    // The variable w sits at the root, where the rebuild benchmark looks it up, and Page follows
    // as the last root child, the one that is shown.
    QString text = u"@w:12\nPage\n"_qs;
    for (int i = 0; i < kRows; ++i) {
        // The first row reads the variable; the others are fixed.
        text += i == 0 ? u"  Row w:{w}"_qs : u"  Row w:'12px'"_qs;
        text += QStringLiteral(" h:0.5 align:topLeft cursor:click curve:easeInOut clip:antiAlias "
                               "label:'row %1'\n")
                    .arg(i);
        // Indentation decides the owner: four spaces attach a block to the row, six to its
        // decoration and eight to the gradient. Row::build reads them back by the same names
        // without the '#'.
        text += u"    #padding symmetric horizontal:8 vertical:'0px'\n"
                "    #style fontSize:14 fontWeight:bold color:'#ff000000' letterSpacing:0.5\n"
                "    #decoration color:'#ffeeeeee'\n"
                "      #borderRadius circular 6\n"
                "      #gradient linear begin:topLeft\n"
                "        #colors '#ff0000ff' '#ff00ff00'\n"_qs;
    }
    return text;
}

// The page engine with the benchmark's row and page builders registered.
struct Engine : BenchPageEngine {
    Engine()
    {
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<Row>(), std::make_shared<Page>()});
    }
};

void BM_ValueParsersFirstBuild1000Rows(benchmark::State& state)
{
    Engine e;
    const QString text = rowsDocument();
    g_rowBuilds = 0;
    for (auto _ : state) {
        // Parsing and the removal of the previous page stay off the clock: the empty box replaces
        // the old rows, and the frame carries that out before timing resumes.
        state.PauseTiming();
        auto root = QuorlElementParser::fromString(text);
        e.binding().attachRootView(tk::SizedBox::shrink());
        e.frame();
        state.ResumeTiming();
        e.show(root->children().back());
    }
    state.counters["rowsBuilt"] = double(g_rowBuilds) / double(state.iterations());
}
BENCHMARK(BM_ValueParsersFirstBuild1000Rows)->Unit(benchmark::kMillisecond);

void BM_ValueParsersRebuildAfterOneVariable(benchmark::State& state)
{
    Engine e;
    auto root = QuorlElementParser::fromString(rowsDocument());
    e.show(root->children().back());
    auto width = quorlVariableOf(root->params().value(Value(u"w"_qs)));
    // The first show has already built the rows; zeroing here leaves only the rebuilds in the
    // counter.
    g_rowBuilds = 0;
    std::int64_t step = 0;
    for (auto _ : state) {
        // The values run 11, 12 and on to 16, then 10, and repeat. Neighbours always differ and
        // the first differs from the initial 12, so each write is a real change.
        width->setValue(Value(10 + (++step % 7)));
        e.frame();
    }
    state.counters["rowsRebuilt"] = double(g_rowBuilds) / double(state.iterations());
}
BENCHMARK(BM_ValueParsersRebuildAfterOneVariable)->Unit(benchmark::kMicrosecond);

} // namespace
