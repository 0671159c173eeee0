#pragma once

// GuestInspectorBus: carries what the live preview reports (its element tree, its variables, its
// saved data and record collections) to the editor's panels, and the panels' requests back to the
// preview through operations that the preview panel binds while a preview runs.
//
// The editor plug-in owns one bus per window; the preview panel fills it and binds the
// operations; the layers panel and the inspector listen. Used on the window's event loop only.
// Listeners are told synchronously, except after guestGone(), which tells them in a microtask.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "editing/inspector_records.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class GuestInspectorBus : public ChangeNotifier {
public:
    struct SavedData {
        std::vector<InspectorCollectionRow> collections;
        std::vector<InspectorStorageRow> storage;
    };

    GuestInspectorBus();
    ~GuestInspectorBus() override;

    // ---- What the preview reported

    const std::vector<InspectorTreeNode>& nodes() const { return m_nodes; }
    const std::vector<InspectorVarRow>& variables() const { return m_variables; }
    const std::optional<InspectorSize>& rootSize() const { return m_rootSize; }
    // The node selected in the preview; written by the preview panel, nobody is told.
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    void setSelectedId(std::optional<QString> id) { m_selectedId = std::move(id); }
    const std::vector<InspectorStorageRow>& storage() const { return m_storage; }
    const std::vector<InspectorCollectionRow>& collections() const { return m_collections; }
    // A load of the saved data is running.
    bool dataLoading() const { return m_dataLoading; }
    // The saved data holds a finished load.
    bool dataLoaded() const { return m_dataLoaded; }

    // ---- Operations the preview panel binds while a preview runs (empty otherwise)

    std::function<Task<>(QString nodeId)> onHighlight;
    std::function<Task<>()> onClearHighlight;
    std::function<Task<>(QString name, QString value)> onSetVariable;
    // Yields the saved data, or nothing when there is no preview to ask.
    std::function<Task<Result<std::optional<SavedData>>>()> onLoadData;
    std::function<Task<>(QString collection)> onClearCollection;

    // ---- Operations

    // Replaces the tree and the variables (and the root size when one is given), unless nothing
    // differs; then tells the listeners.
    void setData(std::vector<InspectorTreeNode> nodes, std::vector<InspectorVarRow> variables,
                 std::optional<InspectorSize> rootSize);
    // Loads the saved data through onLoadData, unless nothing is bound or a load is running. A
    // failing load is passed on; the lists keep their content when the load yields nothing.
    [[nodiscard]] Task<Result<void>> refreshData();
    // Asks the preview to empty a record collection, then loads the saved data again.
    [[nodiscard]] Task<Result<void>> clearCollection(QString name);
    // The preview went away: the operations are unbound and everything it reported is
    // forgotten. Listeners are told in a microtask when anything they could see changed.
    void guestGone();

private:
    std::vector<InspectorTreeNode> m_nodes;
    std::vector<InspectorVarRow> m_variables;
    std::optional<QString> m_selectedId;
    std::optional<InspectorSize> m_rootSize;
    std::vector<InspectorStorageRow> m_storage;
    std::vector<InspectorCollectionRow> m_collections;
    bool m_dataLoading = false;
    bool m_dataLoaded = false;
    // Ends with the bus: work resumed later does not touch it.
    LifetimeToken m_lifetime;
};

} // namespace quorl
