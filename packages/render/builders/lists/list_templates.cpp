#include "render/builders/lists/list_templates.h"

#include "render/quorl_macros_builder.h"

#include "element_parser/markup/element_kinds.h"
#include "engine/engine_context.h"

#include <unordered_map>

namespace quorl {

namespace {

bool macroRoleIs(const QuorlElementRef& element, const char16_t* id)
{
    return element->params().value(Value(u"id"_qs)) == Value(QString::fromUtf16(id));
}

// The instance views handed out, per template and index, per engine. Weak: a view lives as long
// as the toolkit holds it (the item is built), so an endless list keeps only what is on screen.
struct TemplateInstances {
    struct Entry {
        std::weak_ptr<const QuorlMacrosElement> templateElement;
        std::unordered_map<int, std::weak_ptr<const tk::View>> byIndex;
        // The number of entries after the last sweep of expired ones.
        std::size_t sweptSize = 0;
    };
    std::unordered_map<const QuorlMacrosElement*, Entry> byTemplate;
};

TemplateInstances::Entry& entryOf(const QuorlTemplateRef& templateElement)
{
    auto& table = EngineContext::require().slot<TemplateInstances>().byTemplate;
    auto found = table.find(templateElement.get());
    if (found != table.end() && found->second.templateElement.lock() == templateElement)
        return found->second;
    // A dead entry under a reused address is replaced; dead ones are dropped as they are met.
    std::erase_if(table, [](const auto& entry) { return entry.second.templateElement.expired(); });
    return table
        .insert_or_assign(templateElement.get(), TemplateInstances::Entry{templateElement, {}, 0})
        .first->second;
}

void sweepExpired(TemplateInstances::Entry& entry)
{
    // Amortised: sweep when the table has doubled since the last sweep.
    if (entry.byIndex.size() < 64 || entry.byIndex.size() < 2 * entry.sweptSize)
        return;
    std::erase_if(entry.byIndex, [](const auto& item) { return item.second.expired(); });
    entry.sweptSize = entry.byIndex.size();
}

} // namespace

QuorlListTemplates quorlSelectListTemplates(const std::vector<QuorlElementRef>& children)
{
    QuorlListTemplates templates;
    QuorlTemplateRef first;
    for (const QuorlElementRef& child : children) {
        if (child->kind() != QuorlElementKind::Macros)
            continue;
        auto definition = std::static_pointer_cast<QuorlMacrosElement>(child);
        if (!first)
            first = definition;
        if (!templates.item && macroRoleIs(child, u"itemBuilder"))
            templates.item = definition;
        if (!templates.separator && macroRoleIs(child, u"separatorBuilder"))
            templates.separator = definition;
    }
    if (!templates.item)
        templates.item = first;
    return templates;
}

tk::ViewPtr quorlTemplateInstance(const QuorlTemplateRef& templateElement, int index)
{
    if (!templateElement)
        return nullptr;
    TemplateInstances::Entry& entry = entryOf(templateElement);
    std::weak_ptr<const tk::View>& kept = entry.byIndex[index];
    if (tk::ViewPtr view = kept.lock())
        return view;
    tk::ViewPtr view = tk::make<QuorlMacrosBuilder>(
        {.macroTemplate = templateElement, .params = {{u"index"_qs, Value(std::int64_t(index))}}});
    kept = view;
    sweepExpired(entry);
    return view;
}

} // namespace quorl
