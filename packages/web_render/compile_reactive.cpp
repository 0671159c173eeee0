// WebCompiler: the reactive styles of built nodes, hoisting them into CSS, and the client data
// of size clients and animated numbers. The rest of the class is in compile.cpp.

#include "web_render/compile.h"

#include "base/number_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/compile_warning.h"
#include "web_render/origin_model.h"
#include "web_render/reactive_styles.h"
#include "web_render/style_hoisting.h"
#include "web_render/style_probe.h"
#include "web_render/web_ambient.h"
#include "web_render/web_builder.h"
#include "web_render/web_page_state.h"

namespace quorl {

namespace {

// Probe builds are thrown away: while they run, the builders' notices of used assets and refused
// CSS are muted and the code block counter is put back afterwards.
class ProbeHooksScope {
public:
    ProbeHooksScope()
        : m_saved(WebAssetHooks::current())
    {
        WebAssetHooks& hooks = WebAssetHooks::current();
        hooks.onAssetUrl = nullptr;
        hooks.onAssetProbe = nullptr;
        hooks.onUnsafeCss = nullptr;
        hooks.onMissingPicture = nullptr;
    }
    ~ProbeHooksScope() { WebAssetHooks::current() = std::move(m_saved); }
    ProbeHooksScope(const ProbeHooksScope&) = delete;
    ProbeHooksScope& operator=(const ProbeHooksScope&) = delete;

private:
    WebAssetHooks m_saved;
};

} // namespace

double WebCompiler::widestBandWidth() const
{
    return widestBand(m_options.ambient ? m_options.ambient->breakpoints()
                                        : QuorlWebAmbient::Breakpoints());
}

void WebCompiler::bindReactiveStyles(QuorlElement& element, WebNode& node,
                                     const WebBuilder& builder)
{
    WebPageState& page = *m_page;
    const auto budgetLeft = [&]() {
        if (page.probeRebuilds < m_options.probeRebuildLimit)
            return true;
        if (!page.probeLimitReported) {
            page.probeLimitReported = true;
            warn(web_warning::resultLimit,
                 QStringLiteral("the page rebuilt its elements ") +
                     intToText(m_options.probeRebuildLimit) +
                     QStringLiteral(" times to find which styles follow its variables — the "
                                    "styles of the remaining elements keep the values they have "
                                    "when the page is built"));
        }
        return false;
    };
    if (!budgetLeft())
        return;
    ReactiveStyleInputs inputs;
    if (m_options.ambient) {
        inputs.probe.colorVarNames = m_options.ambient->colorVarNames();
        inputs.sizeClass = m_options.ambient->sizeClass();
        inputs.breakpoints = m_options.ambient->breakpoints();
    }
    inputs.probe.symbolicIndex = m_symbolicIndex;
    inputs.probe.containerWidthVars = page.containerWidthVars;
    inputs.probe.widestBand = widestBandWidth();

    WebNodeArena scratch;
    const NodeRebuild rebuild = [&]() -> WebNode* {
        if (!budgetLeft())
            return nullptr;
        ++page.probeRebuilds;
        if (builder.kind() == WebBuilder::Kind::multi)
            return static_cast<const WebMultiBuilder&>(builder).build(scratch, element, {});
        return static_cast<const WebWidgetBuilder&>(builder).build(scratch, element, nullptr);
    };
    ProbeHooksScope quiet;
    quorl::bindReactiveStyles(element, node, rebuild, inputs, page.slotVarCount);
}

void WebCompiler::hoistStyles(WebNode& root, const OriginModel& origins)
{
    hoistStylesToVariables(root, origins, *m_page);
}

void WebCompiler::resolveSizeClients(OriginModel& origins)
{
    for (const WebSizeClient& client : m_page->sizeClients) {
        for (const auto& [name, variable] : client.outputs)
            origins.addClientData(variable, Value(client.seedWidth));
    }
    // The page script writes a builder's scroll offset too; it starts at the top.
    for (const WebScrollOffsetClient& client : m_page->scrollOffsetClients)
        origins.addClientData(client.offset, Value(std::int64_t(0)));
}

void WebCompiler::resolveAnimatedNumbers(OriginModel& origins)
{
    for (const WebAnimatedNumber& number : m_page->animatedNumbers)
        origins.addClientData(number.target, number.target->value());
    // A loop on the script's clock writes its value variable every frame.
    for (const WebScriptedLoop& loop : m_page->scriptedLoops)
        origins.addClientData(loop.value, loop.value->value());
}

void WebCompiler::restoreSizeSeeds()
{
    for (const auto& [variable, value] : m_page->sizeSeeds)
        variable->setValueWithoutNotify(value);
    m_page->sizeSeeds.clear();
}

} // namespace quorl
