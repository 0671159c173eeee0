/*
 * Publishes the key-value entries and collections held by a guest inspector bus as the outputs of
 * a data element. The builder asks its getter for the bus at each build and hands it to the view
 * as a prop; the state watches that bus, fetches once after its first frame and writes whatever
 * savedDataOutputs makes of it. That function keeps no state and also accepts a null bus, so the
 * rows can be computed without any view.
 */
#include "editor_builders/saved_data.h"

#include "editor_builders/data_element.h"

#include "editing/guest_inspector_bus.h"
#include "render/quorl_params.h"

namespace quorl {

namespace {

class SavedDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config;
        std::shared_ptr<GuestInspectorBus> bus;
    };
    TK_VIEW_CLASS(SavedDataView)
    explicit SavedDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class SavedDataState final : public EditorDataState<SavedDataView> {
public:
    void initState() override
    {
        EditorDataState<SavedDataView>::initState();
        // Waits for the end of the frame, so the bus is not asked to load while the tree is still
        // being built.
        postFrame([this] { fetchOnce(); });
    }

private:
    void fetchOnce()
    {
        const std::shared_ptr<GuestInspectorBus>& bus = view().props().bus;
        // A bus that has loaded or is loading is left alone, so an element created later on the
        // same bus starts no second fetch.
        if (!bus || bus->dataLoaded() || bus->dataLoading())
            return;
        // The bus keeps its rows on failure; the element has nothing to add.
        (void)bus->refreshData();
    }
    void watchServices(EditorWatches& watches) override
    {
        if (view().props().bus)
            watches.add(*view().props().bus);
    }
    bool servicesDiffer(const SavedDataView& old) const override
    {
        // Compares the pointers, not the contents: another bus object counts as a change even if
        // it holds equal rows.
        return old.props().bus != view().props().bus;
    }
    void publish(EditorDataWriter& out) override
    {
        for (const auto& [key, value] : savedDataOutputs(view().props().bus.get()))
            out.write(key, value);
    }
    QuorlAsyncState slotState() const override
    {
        const GuestInspectorBus* bus = view().props().bus.get();
        // Without onLoadData no first fetch can finish, so the slot reads ready instead of staying
        // on loading. The slot also reads loading before the fetch has started, as dataLoading is
        // not consulted here.
        if (!bus || bus->dataLoaded() || !bus->onLoadData)
            return QuorlAsyncState::ready;
        return QuorlAsyncState::loading;
    }
};

std::unique_ptr<tk::StateBase> SavedDataView::createState() const
{
    return std::make_unique<SavedDataState>();
}

class SavedDataBuilder final : public EditorDataBuilder {
public:
    explicit SavedDataBuilder(GuestInspectorBusGetter bus)
        : EditorDataBuilder(u"SavedData"_qs)
        , m_bus(std::move(bus))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        static const std::vector<QString> keys(savedDataKeys().begin(), savedDataKeys().end());
        return tk::make<SavedDataView>(
            {.config = configOf(*params, children, keys), .bus = m_bus ? m_bus() : nullptr});
    }

private:
    GuestInspectorBusGetter m_bus;
};

} // namespace

QuorlElementBuilderRef makeSavedDataBuilder(GuestInspectorBusGetter bus)
{
    return std::make_shared<SavedDataBuilder>(std::move(bus));
}

const QStringList& savedDataKeys()
{
    // Keep these in step with the keys and order of savedDataOutputs, since the builder declares
    // its outputs from this list.
    static const QStringList keys = {u"storage"_qs, u"collections"_qs, u"count"_qs,
                                     u"loading"_qs, u"loaded"_qs,      u"available"_qs,
                                     u"reloadAction"_qs};
    return keys;
}

DataOutputs savedDataOutputs(const GuestInspectorBus* bus)
{
    std::vector<Value> storage;
    std::vector<Value> collections;
    if (bus) {
        for (const InspectorStorageRow& row : bus->storage())
            storage.push_back(editorRow({{u"key", Value(row.key)}, {u"value", Value(row.value)}}));
        for (const InspectorCollectionRow& row : bus->collections())
            collections.push_back(
                editorRow({{u"name", Value(row.name)},
                         {u"count", Value(row.count)},
                         {u"clearAction", Value(u"design:data:clear:"_qs + row.name)}}));
    }
    // Taken before the lists are moved out below. It adds collections, not their records: 3
    // storage entries and 2 collections of 10 records each give 5. A null bus gives 0, empty lists
    // and false flags, while reloadAction is still written.
    const auto count = std::int64_t(storage.size() + collections.size());
    return {
        {u"storage"_qs, editorList(std::move(storage))},
        {u"collections"_qs, editorList(std::move(collections))},
        {u"count"_qs, Value(count)},
        {u"loading"_qs, Value(bus && bus->dataLoading())},
        {u"loaded"_qs, Value(bus && bus->dataLoaded())},
        {u"available"_qs, Value(bus && bool(bus->onLoadData))},
        {u"reloadAction"_qs, Value(u"design:data:reload"_qs)},
    };
}

} // namespace quorl
