/*
 * Holds the current selection and the latest selection request, and tells the listeners after each
 * change to either. publish() replaces the selection, while selectChainLink() moves within the
 * chain that an earlier publish() delivered. requestSelect() only records the wish and leaves the
 * selection as it is.
 */
#include "editing/edit_selection_controller.h"

namespace quorl {

namespace {

const InspectorNodeList& emptyNodeList()
{
    // One shared instance, so two publishes without nodes compare equal by pointer and count as no
    // change.
    static const InspectorNodeList empty = std::make_shared<std::vector<InspectorTreeNode>>();
    return empty;
}

} // namespace

EditSelectionController::EditSelectionController()
    : m_nodes(emptyNodeList())
{}

void EditSelectionController::publish(const QString& surfaceId, InspectorNodeList nodes,
                                      std::optional<QString> selectedId,
                                      std::optional<std::vector<SelectionChainLink>> chain)
{
    if (!nodes)
        nodes = emptyNodeList();
    if (!selectedId && m_surfaceId && *m_surfaceId != surfaceId)
        return;
    // Lists are compared by pointer: a new list with equal content still reaches the listeners.
    if (!chain && m_surfaceId == surfaceId && m_selectedId == selectedId && m_nodes == nodes)
        return;
    if (chain) {
        m_chain = std::move(*chain);
        m_chainIndex = 0;
    } else if (selectedId != m_selectedId) {
        // The old chain described another element; with an unchanged id, new nodes keep the chain
        // and its index.
        m_chain.clear();
        m_chainIndex = 0;
    }
    m_surfaceId = surfaceId;
    m_nodes = std::move(nodes);
    m_selectedId = std::move(selectedId);
    notifyListeners();
}

void EditSelectionController::reset()
{
    if (!m_surfaceId && !m_selectedId && m_nodes->empty() && m_chain.empty())
        return;
    m_surfaceId.reset();
    m_selectedId.reset();
    m_nodes = emptyNodeList();
    m_chain.clear();
    m_chainIndex = 0;
    notifyListeners();
}

void EditSelectionController::selectChainLink(int index)
{
    if (index < 0 || std::size_t(index) >= m_chain.size() || index == m_chainIndex)
        return;
    const SelectionChainLink& link = m_chain[std::size_t(index)];
    const QString id = link.id.value_or(QStringLiteral("chain:") + QString::number(index));
    InspectorTreeNode node;
    node.id = id;
    node.name = link.name;
    node.source = link.source;
    m_selectedId = id;
    // The chain and the surface stay, so another link can be chosen afterwards.
    m_nodes = std::make_shared<std::vector<InspectorTreeNode>>(1, std::move(node));
    m_chainIndex = index;
    notifyListeners();
}

void EditSelectionController::requestSelect(std::optional<QString> surfaceId,
                                            std::optional<QString> elementId)
{
    m_requestSurfaceId = std::move(surfaceId);
    m_requestedId = std::move(elementId);
    // Grows even when the same element is requested twice, which lets a listener tell the repeat
    // from a request it has handled.
    ++m_requestSerial;
    notifyListeners();
}

} // namespace quorl
