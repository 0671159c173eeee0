#pragma once

// EditSelectionController: the one current selection of an element in an editor window (which
// surface picked it, the selected tree node, the chain of its ancestors) and the requests to
// select an element on a given surface.
//
// The studio shell creates one per window and hands it to the preview panel's overlays, the
// layers panel and the inspector. A change notifier: listeners are told synchronously after every
// change. Surfaces: the live preview's overlay publishes as "live", a board overlay as its
// artboard id, and a selection the guest preview reported itself as "". Used on the UI event
// loop.

#include "async/notifier.h"
#include "editing/inspector_records.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// A list of tree nodes shared by reference: publishing the very same list again changes nothing.
using InspectorNodeList = std::shared_ptr<const std::vector<InspectorTreeNode>>;

// One element of the selected element's ancestor chain, as the guest preview reported it.
struct SelectionChainLink {
    QString name;
    InspectorNodeSource source;
    std::optional<QString> id;

    friend bool operator==(const SelectionChainLink&, const SelectionChainLink&) = default;
};

class EditSelectionController : public ChangeNotifier {
public:
    EditSelectionController();

    // ---- The selection

    // Who published it; nothing when nothing is selected.
    const std::optional<QString>& surfaceId() const { return m_surfaceId; }
    // The nodes describing it; never null.
    const InspectorNodeList& nodes() const { return m_nodes; }
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    // The selected element and its ancestors, as the guest reported them.
    const std::vector<SelectionChainLink>& chain() const { return m_chain; }
    // The link of the chain chosen last.
    int chainIndex() const { return m_chainIndex; }

    // Publishes a selection of `surfaceId`. A surface that clears its selection (no selected id)
    // does not clear another surface's; publishing the very same list, id and surface again
    // without a chain changes nothing. A new chain, or a new id without one, starts the chain
    // over.
    void publish(const QString& surfaceId, InspectorNodeList nodes,
                 std::optional<QString> selectedId,
                 std::optional<std::vector<SelectionChainLink>> chain = std::nullopt);
    // Clears the selection (not the request).
    void reset();
    // Selects one link of the chain (an index outside it, or the link chosen already, is
    // ignored); a link without id is selected as "chain:" and the index.
    void selectChainLink(int index);

    // ---- Requests to select an element on a surface

    const std::optional<QString>& requestSurfaceId() const { return m_requestSurfaceId; }
    const std::optional<QString>& requestedId() const { return m_requestedId; }
    // Counts requests; a listener compares it with the last one it saw.
    int requestSerial() const { return m_requestSerial; }
    void requestSelect(std::optional<QString> surfaceId, std::optional<QString> elementId);

private:
    std::optional<QString> m_surfaceId;
    InspectorNodeList m_nodes;
    std::optional<QString> m_selectedId;
    std::vector<SelectionChainLink> m_chain;
    int m_chainIndex = 0;
    std::optional<QString> m_requestSurfaceId;
    std::optional<QString> m_requestedId;
    int m_requestSerial = 0;
};

} // namespace quorl
