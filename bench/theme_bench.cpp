// The theme controller under a window resize: a theme of 2,000 colour tokens in a light and a dark
// mode, a page with 50 Theme elements pinned to the dark mode, all inside the ambient theme view.
// Each iteration moves the width across a breakpoint, so the controller republishes the main
// theme and the 50 local themes, and draws the frame that follows (the ambient view maps the
// theme to toolkit theme data again).
//
// BM_ThemeModeSwitchTypicalPage: the switch from light to dark (and back) on a typical page of
// about 650 elements (108 cards, each a padded row of a text and a filled button) in the default
// scheme: the mode is set and the new frame drawn; the rest of the fade is drawn untimed. Its text
// needs a QGuiApplication: run the program with QT_QPA_PLATFORM=offscreen.

#include "render/ambient_theme.h"
#include "render/builder_kinds.h"
#include "render/element_register.h"
#include "render/pipeline.h"
#include "render/theme_controller.h"
#include "theme_scheme/default_theme.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

constexpr int kTokens = 2000;
constexpr int kThemeElements = 50;

// "Panel": a small box. "Page": a column of its children.
void addBenchBuilders(QuorlRegister& reg)
{
    struct Panel final : QuorlWidgetBuilder {
        Panel()
            : QuorlWidgetBuilder(QStringLiteral("Panel"))
        {}
        tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr&) const override
        {
            return tk::make<tk::SizedBox>({.width = 8.0, .height = 8.0});
        }
    };
    struct Page final : QuorlMultiWidgetBuilder {
        Page()
            : QuorlMultiWidgetBuilder(QStringLiteral("Page"))
        {}
        tk::ViewPtr build(const QuorlParamsRef&,
                          const std::vector<QuorlElementRef>& children) const override
        {
            std::vector<tk::ViewPtr> views;
            for (const QuorlElementRef& child : children)
                views.push_back(buildWidgetFromQuorlElement(child));
            return tk::make<tk::Flex>({.direction = tk::Axis::vertical,
                                       .mainAxisSize = tk::MainAxisSize::min,
                                       .children = std::move(views)});
        }
    };
    reg.addAllBuilders({std::make_shared<Panel>(), std::make_shared<Page>()});
}

// A mode's document: 2,000 colour tokens, named text styles and per-class spacing.
Value themeDocument(const QString& brightness, std::uint32_t base)
{
    auto colors = std::make_shared<ValueMap>();
    colors->reserve(kTokens);
    colors->insert(Value(u"primary"_qs), Value(std::int64_t(0xFF6750A4)));
    for (int i = 1; i < kTokens; ++i)
        colors->insert(Value(QStringLiteral("token%1").arg(i)), Value(std::int64_t(base + i)));
    auto body = std::make_shared<ValueMap>();
    body->insert(Value(u"fontSize"_qs), Value(16));
    auto styles = std::make_shared<ValueMap>();
    styles->insert(Value(u"body"_qs), Value(body));
    auto gap = std::make_shared<ValueMap>();
    gap->insert(Value(u"compact"_qs), Value(4));
    gap->insert(Value(u"expanded"_qs), Value(16));
    auto spacing = std::make_shared<ValueMap>();
    spacing->insert(Value(u"gap"_qs), Value(gap));
    auto document = std::make_shared<ValueMap>();
    document->insert(Value(u"brightness"_qs), Value(brightness));
    document->insert(Value(u"colors"_qs), Value(colors));
    document->insert(Value(u"textStyle"_qs), Value(styles));
    document->insert(Value(u"spacing"_qs), Value(spacing));
    return Value(document);
}

QString pageWithThemeElements()
{
    QString text = u"Page\n"_qs;
    for (int i = 0; i < kThemeElements; ++i)
        text += u"  Theme mode:'dark'\n    Panel\n"_qs;
    return text;
}

struct Engine {
    Engine()
    {
        binding().setViewConfiguration({{1280, 800}, 1.0});
        addBenchBuilders(QuorlRegister::instance());
        // The benchmark moves the width itself, as a host that owns the size class would.
        QuorlAmbientTheme::followViewWidth = false;
        QuorlAmbientTheme::followSystemBrightness = false;
    }
    tk::Binding& binding() { return engine.slot<tk::Binding>(); }
    void frame() { binding().scheduler().drawFrame(Duration{}); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("bench")}};
    EngineContext::Scope scope{engine};
};

void BM_ThemeResizeAcrossBreakpoints(benchmark::State& state)
{
    Engine e;
    ValueMap documents;
    documents.insert(Value(u"light"_qs), themeDocument(u"light"_qs, 0xFF000000u));
    documents.insert(Value(u"dark"_qs), themeDocument(u"dark"_qs, 0xFF100000u));
    auto controller = QuorlThemeController::create(u"light"_qs, nullptr, documents, {});
    auto root = QuorlElementParser::fromString(pageWithThemeElements());
    QuorlElementRef page = root->children().back();
    e.binding().attachRootView(tk::make<QuorlAmbientTheme>(
        {.child = tk::make<tk::Builder>({.builder = [root, page](tk::BuildContext&) {
             return buildWidgetFromQuorlElement(page);
         }})}));
    e.frame();

    const double widths[] = {500, 900, 1300, 900};
    std::size_t step = 0;
    for (auto _ : state) {
        controller->setViewWidth(widths[step++ % 4]);
        e.frame();
    }
    controller->dispose();
}
BENCHMARK(BM_ThemeResizeAcrossBreakpoints)->Unit(benchmark::kMillisecond);

QString typicalCardsPage()
{
    QString text = u"SingleChildScrollView\n  Column\n"_qs;
    for (int i = 0; i < 108; ++i)
        text +=
            u"    Card\n      Padding padding:8\n        Row\n          Text 'Item %1'\n"
            u"          FilledButton onPressed:{theme.toggle()}\n            Text 'Go'\n"_qs.arg(i);
    return text;
}

void BM_ThemeModeSwitchTypicalPage(benchmark::State& state)
{
    Engine e;
    auto controller =
        QuorlThemeController::create(u"light"_qs, nullptr, defaultThemeDocuments(), {});
    auto root = QuorlElementParser::fromString(typicalCardsPage());
    QuorlElementRef page = root->children().back();
    e.binding().attachRootView(tk::make<QuorlAmbientTheme>(
        {.child = tk::make<tk::Builder>({.builder = [root, page](tk::BuildContext&) {
             return buildWidgetFromQuorlElement(page);
         }})}));
    std::int64_t now = 0;
    const auto frameAt = [&](std::int64_t milliseconds) {
        e.binding().scheduler().drawFrame(Duration::fromMilliseconds(milliseconds));
    };
    frameAt(now);
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        controller->setMode(dark ? u"dark"_qs : u"light"_qs);
        frameAt(now += 16);
        state.PauseTiming();
        frameAt(now += 250);
        frameAt(now += 16);
        state.ResumeTiming();
    }
    controller->dispose();
}
BENCHMARK(BM_ThemeModeSwitchTypicalPage)->Unit(benchmark::kMillisecond);

} // namespace
