/*
 * Stores what the preview last reported and loads its saved data in coroutines that can outlast
 * the preview or the bus. Storage and collections are filled only by refreshData(), which
 * clearCollection() also ends in, and m_dataLoading admits one load at a time.
 */
#include "editing/guest_inspector_bus.h"

#include "engine/microtask_queue.h"

namespace quorl {

GuestInspectorBus::GuestInspectorBus() = default;

GuestInspectorBus::~GuestInspectorBus() = default;

void GuestInspectorBus::setData(std::vector<InspectorTreeNode> nodes,
                                std::vector<InspectorVarRow> variables,
                                std::optional<InspectorSize> rootSize)
{
    // A missing root size counts as unchanged, and the earlier one is kept.
    if (nodes == m_nodes && variables == m_variables && (!rootSize || rootSize == m_rootSize))
        return;
    m_nodes = std::move(nodes);
    m_variables = std::move(variables);
    if (rootSize)
        m_rootSize = rootSize;
    notifyListeners();
}

Task<Result<void>> GuestInspectorBus::refreshData()
{
    // A call during a running load reports success at once, without waiting for that load.
    if (!onLoadData || m_dataLoading)
        co_return Result<void>();
    m_dataLoading = true;
    notifyListeners();
    // The operation is copied: the preview panel may unbind it while the load runs.
    const auto load = onLoadData;
    auto loading = m_lifetime.guard(load());
    std::optional<Result<std::optional<SavedData>>> finished = co_await std::move(loading);
    // No result means the bus ended during the load, so no member may be touched, not even
    // m_dataLoading.
    if (!finished)
        co_return Result<void>();
    Result<std::optional<SavedData>>& loaded = *finished;
    if (!loaded) {
        // Reset before the listeners are told, so that one of them can start a new load from its
        // callback.
        m_dataLoading = false;
        notifyListeners();
        co_return tl::unexpected(std::move(loaded).error());
    }
    if (loaded->has_value()) {
        m_storage = std::move((*loaded)->storage);
        m_collections = std::move((*loaded)->collections);
        m_dataLoaded = true;
    }
    m_dataLoading = false;
    notifyListeners();
    co_return Result<void>();
}

Task<Result<void>> GuestInspectorBus::clearCollection(QString name)
{
    if (onClearCollection) {
        const auto clear = onClearCollection;
        auto clearing = m_lifetime.guard(clear(name));
        if (!co_await std::move(clearing))
            co_return Result<void>();
    }
    // Also reached when no clear operation is bound; the call is then a plain reload.
    auto refreshing = refreshData();
    co_return co_await std::move(refreshing);
}

void GuestInspectorBus::guestGone()
{
    // Must be worked out before the fields are cleared. Storage and collections need no check of
    // their own, as they are filled only together with m_dataLoaded.
    const bool visibleChange =
        m_selectedId || !m_nodes.empty() || !m_variables.empty() || m_rootSize || m_dataLoaded;
    onHighlight = nullptr;
    onClearHighlight = nullptr;
    onSetVariable = nullptr;
    onLoadData = nullptr;
    onClearCollection = nullptr;
    m_nodes.clear();
    m_variables.clear();
    m_storage.clear();
    m_collections.clear();
    m_selectedId.reset();
    m_rootSize.reset();
    m_dataLoaded = false;
    if (!visibleChange)
        return;
    scheduleMicrotask(m_lifetime.bind([this] { notifyListeners(); }));
}

} // namespace quorl
