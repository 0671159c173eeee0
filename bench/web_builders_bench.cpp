// One build() of the most used web builders, each on a fixed element with the parameters pages
// usually give it. The target is under 2 us per build in a release build.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   web_builders_bench && build/release/bench/web_builders_bench

#include "element_parser/functions/builtin_functions.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "web_render/web_builder.h"
#include "web_render/web_node.h"
#include "web_render/web_register.h"

#include <QString>

#include <memory>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

struct BuilderCase {
    const char* name;
    const char16_t* markup;
};

const BuilderCase kCases[] = {
    {"Text", u"Text 'Hello, world'\n  #style fontSize:16 color:'#FF1D1B20' fontWeight:bold"},
    {"TextClamped", u"Text 'A long paragraph' overflow:ellipsis maxLines:2"},
    {"RichText", u"RichText textAlign:center"},
    {"Image", u"Image 'https://example.com/a.png' width:120 height:80 fit:cover"},
    {"Icon", u"Icon 'favoriteBorder' size:20 color:'#FF6750A4'"},
    {"Container", u"Container width:200 alignment:center\n  #padding all 16\n  #decoration "
                  u"color:'#FFE8DEF8'\n    #borderRadius circular 12"},
    {"Card", u"Card elevation:2"},
    {"Divider", u"Divider thickness:1 color:'#FFCAC4D0'"},
    {"Placeholder", u"Placeholder"},
    {"Opacity", u"Opacity opacity:0.5"},
    {"Visibility", u"@open:true\nVisibility visible:$open"},
    {"Theme", u"Theme mode:dark"},
    {"InkWell", u"InkWell onTap:'navigate:/about'"},
    {"ElevatedButton", u"ElevatedButton onPressed:'navigate:/about'"},
    {"TextButton", u"TextButton onPressed:save"},
    {"IconButton", u"IconButton onPressed:save color:red"},
    {"TextField", u"TextField\n  #decoration labelText:Name\n    #border outline"},
    {"Checkbox", u"@on:true\nCheckbox value:$on onChanged:(v) {on = v}"},
    {"Slider", u"@v:3\nSlider value:$v min:0 max:10 divisions:4 onChanged:(x) {v = x}"},
    {"Transform", u"Transform rotate:0.5 scaleX:2 alignment:topLeft"},
};

void buildOnce(benchmark::State& state, const BuilderCase& builderCase)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    registerBuiltinExpressionFunctions();
    const std::shared_ptr<QuorlRootElement> root =
        QuorlElementParser::fromString(QString::fromUtf16(builderCase.markup));
    if (!mountSubtree(root)) {
        state.SkipWithError("the element does not mount");
        return;
    }
    const QuorlElementRef element = root->childElements().front();
    const WebRegister table = WebRegister::defaults();
    const WebBuilder* builder = table.find(element->name());
    if (!builder) {
        state.SkipWithError("no builder");
        return;
    }
    // A page's arena lives as long as the page: it is dropped every so many builds, so the
    // measure includes freeing the nodes but memory stays bounded.
    auto nodes = std::make_unique<WebNodeArena>();
    int built = 0;
    for (auto _ : state) {
        if (++built == 4096) {
            nodes = std::make_unique<WebNodeArena>();
            built = 0;
        }
        WebNode* node = nullptr;
        if (builder->kind() == WebBuilder::Kind::multi)
            node = static_cast<const WebMultiBuilder*>(builder)->build(*nodes, *element, {});
        else
            node = static_cast<const WebWidgetBuilder*>(builder)->build(*nodes, *element, nullptr);
        benchmark::DoNotOptimize(node);
    }
}

const bool kRegistered = [] {
    for (const BuilderCase& builderCase : kCases)
        benchmark::RegisterBenchmark(builderCase.name, [&builderCase](benchmark::State& state) {
            buildOnce(state, builderCase);
        });
    return true;
}();

} // namespace
} // namespace quorl
