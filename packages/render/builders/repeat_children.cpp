#include "render/builders/repeat_children.h"

#include "render/builders/builder_reads.h"
#include "render/element_register.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"

#include "toolkit/widgets/effect_views.h"

#include <cmath>
#include <unordered_map>

namespace quorl {

namespace {

// The element counts of template subtrees, per engine; an entry ends with its element.
struct TemplateSizes {
    struct Entry {
        std::weak_ptr<const QuorlElement> element;
        std::int64_t size = 0;
    };
    std::unordered_map<const QuorlElement*, Entry> sizes;
};

std::int64_t subtreeSize(const QuorlElement& element)
{
    std::int64_t size = 1;
    for (const QuorlElementRef& child : element.childElements())
        size += subtreeSize(*child);
    return size;
}

std::int64_t templateSize(const std::shared_ptr<const QuorlMacrosElement>& templateElement)
{
    auto& sizes = EngineContext::require().slot<TemplateSizes>().sizes;
    auto found = sizes.find(templateElement.get());
    if (found != sizes.end() && found->second.element.lock() == templateElement)
        return found->second.size;
    // A dead entry under a reused address is replaced; dead ones are dropped as they are met.
    std::erase_if(sizes, [](const auto& entry) { return entry.second.element.expired(); });
    const std::int64_t size = subtreeSize(*templateElement);
    sizes[templateElement.get()] = {templateElement, size};
    return size;
}

// The copies each "Repeat" gave last time, per engine: a copy at a position that still exists is
// handed out again, so the toolkit sees the same view there and builds nothing below it.
struct RepeatCopies {
    struct Entry {
        std::weak_ptr<const QuorlElement> repeat;
        std::weak_ptr<const QuorlMacrosElement> templateElement;
        std::vector<tk::ViewPtr> copies;
    };
    std::unordered_map<const QuorlElement*, Entry> byRepeat;
};

// The copies for positions 0 to count - 1, the earlier ones kept.
std::vector<tk::ViewPtr> copiesOf(const QuorlElementRef& repeat,
                                  const std::shared_ptr<const QuorlMacrosElement>& templateElement,
                                  std::int64_t count)
{
    auto& table = EngineContext::require().slot<RepeatCopies>().byRepeat;
    auto found = table.find(repeat.get());
    if (found == table.end() || found->second.repeat.lock() != repeat ||
        found->second.templateElement.lock() != templateElement) {
        std::erase_if(table, [](const auto& entry) { return entry.second.repeat.expired(); });
        found =
            table.insert_or_assign(repeat.get(), RepeatCopies::Entry{repeat, templateElement, {}})
                .first;
    }
    std::vector<tk::ViewPtr>& copies = found->second.copies;
    copies.resize(std::size_t(count));
    for (std::int64_t position = 0; position < count; ++position) {
        if (copies[std::size_t(position)])
            continue;
        ValueMap arguments;
        arguments.insert(Value(u"index"_qs), Value(position));
        copies[std::size_t(position)] = tk::make<QuorlRepeatCopy>(
            {.templateElement = templateElement, .arguments = std::move(arguments)});
    }
    return copies;
}

// The first macro template child with the id "itemBuilder", else the first one.
std::shared_ptr<const QuorlMacrosElement> templateOf(const QuorlElement& repeat)
{
    std::shared_ptr<const QuorlMacrosElement> first;
    for (const QuorlElementRef& child : repeat.childElements()) {
        if (child->kind() != QuorlElementKind::Macros)
            continue;
        auto candidate = std::static_pointer_cast<const QuorlMacrosElement>(child);
        if (child->params().value(Value(u"id"_qs)) == Value(u"itemBuilder"_qs))
            return candidate;
        if (!first)
            first = candidate;
    }
    return first;
}

// Whether `count` copies of the template fit the budget, with the counts of the enclosing
// "Repeat"s dividing the allowance.
bool withinBudget(const QuorlElement& repeat, std::int64_t count, std::int64_t size)
{
    const std::int64_t budget = repeat.root() ? repeat.root()->limits().maxExpandedElements
                                              : kQuorlDefaultLimits.maxExpandedElements;
    std::int64_t allowance = budget / std::max<std::int64_t>(size, 1);
    for (const QuorlElement* ancestor = repeat.parent(); ancestor && allowance > 0;
         ancestor = ancestor->parent()) {
        if (ancestor->name() != u"Repeat")
            continue;
        const std::int64_t outer =
            quorlRepeatCount(std::const_pointer_cast<QuorlElement>(ancestor->shared_from_this()));
        if (outer > 1)
            allowance /= outer;
    }
    return count <= allowance;
}

// Whether the copy's view has to stand directly in its parent's layout: a sliver, or a view that
// gives the parent its layout data (Expanded, Positioned), seen through macro and chain elements.
bool placesItselfInParent(const QuorlElementRef& instance)
{
    if (quorlElementIsSliver(instance))
        return true;
    for (QuorlElementRef element = instance; element; element = quorlIncludedChild(*element)) {
        const QuorlElementBuilderRef builder =
            QuorlRegister::instance().builderRef(element->name());
        if (builder && builder->has<QuorlParentDataMixin>())
            return true;
        if (element->name() != u"Macros" && element->name() != u"Chain")
            return false;
    }
    return false;
}

class MacrosInstanceState final : public tk::State<QuorlRepeatCopy> {
public:
    void initState() override { expand(); }
    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlRepeatCopy&>(oldView).props();
        if (old.templateElement != view().props().templateElement ||
            !sameArguments(old.arguments, view().props().arguments))
            expand();
    }
    tk::ViewPtr build(tk::BuildContext&) override
    {
        tk::ViewPtr shown = m_instance ? buildWidgetFromQuorlElement(m_instance) : nullptr;
        if (!shown)
            return builderReads::emptyBox();
        // Each copy keeps its own picture, so a change of one copy, or of how many there are,
        // repaints that copy alone and the parent only places the others' pictures again.
        if (m_ownPicture && !shown->isParentDataView())
            return tk::make<tk::RepaintBoundary>({.child = std::move(shown)});
        return shown;
    }

private:
    static bool sameArguments(const ValueMap& a, const ValueMap& b)
    {
        if (a.size() != b.size())
            return false;
        for (const auto& [key, value] : a) {
            if (b.value(key) != value)
                return false;
        }
        return true;
    }

    // A use of the template with the arguments, standing below the template, expanded.
    void expand()
    {
        m_instance.reset();
        const auto& templateElement = view().props().templateElement;
        if (!templateElement)
            return;
        auto use = std::make_shared<QuorlSingleElement>();
        use->setName(u"Macros"_qs);
        use->setRoot(templateElement->root());
        use->setParent(const_cast<QuorlMacrosElement*>(templateElement.get()));
        use->setDepth(templateElement->depth() + 1);
        for (const auto& [key, value] : view().props().arguments)
            use->params().insert(key, value);
        auto& definition = const_cast<QuorlMacrosElement&>(*templateElement);
        Result<std::shared_ptr<QuorlMacrosBuiltElement>> expansion =
            QuorlElementParser::createElementFromMacros(*use, definition,
                                                        templateElement->lineDepth() + 1);
        if (expansion)
            m_instance = *expansion;
        m_ownPicture = m_instance && !placesItselfInParent(m_instance);
    }

    QuorlElementRef m_instance;
    bool m_ownPicture = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlRepeatCopy::createState() const
{
    return std::make_unique<MacrosInstanceState>();
}

std::int64_t quorlRepeatCount(const QuorlElementRef& element)
{
    mountQuorlElement(*element);
    const QuorlParamsRef params = QuorlParams::fromElement(element);
    if (const std::optional<Value> count = params->get<Value>(Value(u"count"_qs));
        count && count->isNumber()) {
        const double number = count->toNumber();
        return std::isfinite(number) && number > 0 ? std::int64_t(number) : 0;
    }
    if (const std::optional<Value> values = params->get<Value>(Value(u"values"_qs));
        values && values->isList())
        return std::int64_t(values->toList()->size());
    return 0;
}

std::vector<tk::ViewPtr> quorlExpandRepeat(const QuorlElementRef& repeat)
{
    mountQuorlElement(*repeat);
    const std::shared_ptr<const QuorlMacrosElement> templateElement = templateOf(*repeat);
    if (!templateElement)
        return {builderReads::emptyBox()};
    const std::int64_t count = quorlRepeatCount(repeat);
    if (count > 0 && !withinBudget(*repeat, count, templateSize(templateElement)))
        return {builderReads::emptyBox()};
    return copiesOf(repeat, templateElement, count);
}

std::vector<tk::ViewPtr> quorlBuildChildren(const std::vector<QuorlElementRef>& children)
{
    std::vector<tk::ViewPtr> views;
    views.reserve(children.size());
    for (const QuorlElementRef& child : children) {
        if (child->name() == u"Repeat") {
            std::vector<tk::ViewPtr> copies = quorlExpandRepeat(child);
            views.insert(views.end(), std::make_move_iterator(copies.begin()),
                         std::make_move_iterator(copies.end()));
        } else if (tk::ViewPtr view = buildWidgetFromQuorlElement(child)) {
            views.push_back(std::move(view));
        }
    }
    return views;
}

tk::ViewPtr QuorlRepeatBuilder::build(const QuorlParamsRef&,
                                      const std::vector<QuorlElementRef>&) const
{
    return builderReads::emptyBox();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlRepeatCopy)
