/*
 * Compiles wrappers that run a body and data elements that show one child per state. The wrapper
 * records its body in the page state and gives way to its child. For data, lifecycleSlots first
 * sorts the children, and clientLifecycleSlots then builds them and records a toggle pointing at
 * the nodes, with the display each had before hiding.
 */
#include "web_render/builders/lifecycle/lifecycle_slots.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/compile.h"
#include "web_render/compile_warning.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

namespace quorl {

WebNode* compileLifecycleWrapper(WebCompiler& compiler, QuorlElement& element, bool once)
{
    const QString name = element.hasName() ? element.name() : QStringLiteral("Initializes");
    if (const std::shared_ptr<QuorlCallbackVariable> body =
            ElementRead::cbAt(element, QStringLiteral("run"))) {
        // `once` travels with the record: it alone separates the two kinds of wrapper.
        compiler.page().runEffects.push_back(WebRunEffect{body, name, once});
    } else if (ElementRead::hasAt(element, QStringLiteral("run"))) {
        compiler.warn(web_warning::noopAction,
                      name +
                          QStringLiteral(": тело `run:` не удалось перевести — оно не выполнится"));
    } else {
        compiler.warn(web_warning::noopAction,
                      name + QStringLiteral(": нет `run:` — выполнять нечего, содержимое просто "
                                            "нарисовано"));
    }
    return compiler.passthroughChild(element);
}

std::unique_ptr<LifecycleSlots> lifecycleSlots(const QuorlElement& element)
{
    auto slots = std::make_unique<LifecycleSlots>();
    std::shared_ptr<QuorlElement> unnamed;
    bool named = false;
    for (const QuorlElementRef& child : WebCompiler::children(element)) {
        const std::optional<QString> id = ElementRead::strAt(*child, QStringLiteral("id"));
        if (!id) {
            if (!unnamed)
                unnamed = child;
            continue;
        }
        // A child with any other id is passed over entirely: it fills no slot and cannot become
        // the ready fallback either.
        if (*id == u"loading")
            slots->loading = child;
        else if (*id == u"error")
            slots->error = child;
        else if (*id == u"ready")
            slots->ready = child;
        else
            continue;
        named = true;
    }
    if (!named)
        return nullptr;
    // An explicit ready slot wins; the unnamed child may come before or after it.
    if (!slots->ready)
        slots->ready = unnamed;
    return slots;
}

WebNode* clientLifecycleSlots(WebCompiler& compiler, const LifecycleSlots& slots,
                              const std::shared_ptr<QuorlSubscribeVariable>& loaded,
                              const std::shared_ptr<QuorlSubscribeVariable>& error)
{
    WebPageState& page = compiler.page();
    WebLifecycleToggle toggle;
    toggle.loaded = loaded;
    toggle.error = error;
    std::vector<WebNode*> built;
    const auto build = [&](const std::shared_ptr<QuorlElement>& slot, bool shown) -> WebNode* {
        WebNode* node = slot ? compiler.compileElement(*slot) : nullptr;
        if (!node)
            return nullptr;
        // The display must be saved before "none" replaces it, or a flex slot could not be shown
        // as flex again. An empty value means the node set none.
        const QString* display = node->styles.find(u"display");
        toggle.displays.insert(node, display ? std::optional<QString>(*display) : std::nullopt);
        if (!shown)
            node->styles.set(QStringLiteral("display"), QStringLiteral("none"));
        node->scriptShown = true;
        page.addressedNodes.insert(node);
        built.push_back(node);
        return node;
    };
    // A slot that is absent or compiles to nothing leaves a null node in the toggle and no child
    // in the box.
    toggle.loadingNode = build(slots.loading, true);
    toggle.readyNode = build(slots.ready, false);
    toggle.errorNode = build(slots.error, false);
    page.lifecycleToggles.push_back(std::move(toggle));
    WebNode* box = page.nodes->make(QStringLiteral("div"));
    box->styles.set(QStringLiteral("display"), QStringLiteral("contents"));
    box->children = std::move(built);
    return box;
}

} // namespace quorl
