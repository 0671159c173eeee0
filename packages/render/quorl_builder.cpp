/*
 * Turns a parsed document into a view and wraps it in the ambient theme. The state builds the
 * document's rendered element on the first build, keeps the result, and drops it when the props
 * bring a different root. The ambient scope is looked up again on each build, so it can change
 * without the document being built again.
 */
#include "render/quorl_builder.h"

#include "render/ambient_theme.h"
#include "render/element_register.h"
#include "render/pipeline.h"
#include "render/runtime_scope.h"

#include "element_parser/markup/root_element.h"

#include "toolkit/widgets/error_view.h"

namespace quorl {

namespace {

// The element a document renders: its first top-level element that is neither a macro
// definition nor an import.
QuorlElementRef renderedElementOf(const QuorlRootElement& root)
{
    for (const QuorlElementRef& element : root.children()) {
        // Null children are skipped, so the first usable element may come after them.
        if (!element)
            continue;
        const QuorlElementKind kind = element->kind();
        if (kind != QuorlElementKind::Macros && kind != QuorlElementKind::Import)
            return element;
    }
    return nullptr;
}

class QuorlBuilderState final : public tk::State<QuorlBuilder> {
public:
    void didUpdateView(const tk::View& oldView) override
    {
        // Compares pointers, not content: a root edited in place keeps its old view, and a new
        // root object is needed to show the change.
        if (static_cast<const QuorlBuilder&>(oldView).props().root != view().props().root) {
            m_built.reset();
            m_hasBuilt = false;
        }
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // A separate flag is needed because null is a valid result: a document with nothing to
        // build is remembered as such and not tried again on every rebuild.
        if (!m_hasBuilt) {
            m_built = buildFromQuorlElement(view().props().root);
            m_hasBuilt = true;
        }
        // A scope from the props wins; the runtime scope is asked only when there is none and a
        // root exists to name it.
        std::shared_ptr<QuorlAmbientScope> scope = view().props().scope;
        if (!scope && view().props().root) {
            if (auto runtime = quorlScopeOf(view().props().root->scopeId()))
                scope = runtime->ambient;
        }
        // The scope is kept alive by the props or the registered runtime scope.
        tk::ViewPtr child = m_built
                                ? m_built
                                : tk::make<tk::ErrorView>(
                                      {.message = QString::fromUtf16(kQuorlBuilderInvalidMessage)});
        return tk::make<QuorlAmbientTheme>({.child = std::move(child), .scope = scope.get()});
    }

    tk::ViewPtr buildFromQuorlElement(const std::shared_ptr<QuorlRootElement>& root) const
    {
        if (!root)
            return nullptr;
        QuorlElementRef element = renderedElementOf(*root);
        if (!element)
            return nullptr;
        return buildWidgetFromQuorlElement(element, view().props().reg);
    }

private:
    tk::ViewPtr m_built;
    bool m_hasBuilt = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlBuilder::createState() const
{
    return std::make_unique<QuorlBuilderState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlBuilder)
