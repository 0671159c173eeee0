/*
 * Carries a changed view's data to the elements that depend on it. On an update the old view is
 * compared with the new one, and the dependents concerned are told before the child is rebuilt.
 * Each inherited element records its dependents by address, so unmounting has to cut those ties
 * from both sides.
 */
#include "toolkit/widgets/inherited.h"

namespace tk {

void ProxyElement::update(ViewPtr newView)
{
    // Held here because the base update replaces the stored view, while updated() still needs the
    // old one to compare with.
    const ViewPtr oldView = viewPtr();
    Element::update(std::move(newView));
    updated(static_cast<const ProxyView&>(*oldView));
    m_dirty = true;
    rebuild();
}

std::unique_ptr<Element> InheritedView::createElement() const
{
    return std::make_unique<InheritedElement>(shared_from_this());
}

void InheritedElement::updateInheritance()
{
    const std::shared_ptr<const InheritedMap>& above =
        parent() ? parent()->inheritedMap() : std::shared_ptr<const InheritedMap>();
    // The entry for this view class overwrites an outer one in the copy, so descendants find the
    // nearest; the parent's map keeps its own.
    auto map = above ? std::make_shared<InheritedMap>(*above) : std::make_shared<InheritedMap>();
    (*map)[&view().viewClass()] = this;
    setInheritedMap(std::move(map));
}

void InheritedElement::addDependent(Element& dependent, Aspects aspects)
{
    // A repeated call merges: aspects 1 and then 2 leave 3.
    auto [it, inserted] = m_dependents.try_emplace(&dependent, aspects);
    if (inserted)
        return;
    // Depending on everything (0) absorbs any aspect set.
    if (it->second != 0)
        it->second = aspects == 0 ? 0 : (it->second | aspects);
}

void InheritedElement::removeDependent(Element& dependent)
{
    m_dependents.erase(&dependent);
}

void InheritedElement::updated(const ProxyView& oldView)
{
    const auto& now = static_cast<const InheritedView&>(view());
    const auto& old = static_cast<const InheritedView&>(oldView);
    if (!now.updateShouldNotify(old))
        return;
    // Copied: a dependent may change the set while being told.
    const auto dependents = m_dependents;
    for (const auto& [dependent, aspects] : dependents) {
        if (aspects == 0 || now.updateShouldNotifyDependent(old, aspects))
            dependent->didChangeDependencies();
    }
}

void InheritedElement::unmount()
{
    for (const auto& [dependent, aspects] : m_dependents)
        dependent->removeDependency(*this);
    m_dependents.clear();
    ProxyElement::unmount();
}

} // namespace tk
