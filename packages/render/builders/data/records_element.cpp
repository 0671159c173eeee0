/*
 * Shows the records of one collection and keeps the output variables in step with the records
 * controller. The state registers a listener, then publishes the cached list at once or awaits a
 * load. Later changes reach it through onStoreChange(), which reads the cached list again. Both
 * ways meet in publish(), which filters out deleted records and writes the outputs, while
 * switchTo() selects the child to show. A request number, raised by start() and dispose(), makes
 * the answers of earlier loads stale.
 */
#include "render/builders/data/records_element.h"

#include "render/builders/element_outputs.h"
#include "render/data/records_controller.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

namespace {

// The map key that marks a record as deleted: publish() treats a record as live while its value
// here is null.
const Value kDeletedAt = Value(QStringLiteral("deletedAt"));

class RecordsState final : public tk::State<QuorlRecordsWidget> {
public:
    void initState() override
    {
        // The controller calls listeners from a copy of its list: one may run after dispose.
        m_onChange = makeQuorlListener([this, alive = anchor()] {
            if (alive.mounted())
                onStoreChange();
        });
        start();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlRecordsWidget&>(oldView).props();
        const auto& now = view().props();
        if (old.collection == now.collection && old.includeDeleted == now.includeDeleted &&
            old.controller == now.controller && old.data == now.data && old.count == now.count &&
            old.loaded == now.loaded)
            return;
        // By now view() returns the new props, so the listener has to be taken off through the old
        // controller and collection. This must come before start(), which adds the same listener
        // again; otherwise it would stay registered for the old collection, or twice for an
        // unchanged one.
        if (old.controller)
            old.controller->removeListener(old.collection, m_onChange);
        start();
        // The silent writes of start() happened during a build: readers of the count and the
        // loaded flag hear of them once the frame is done.
        postFrame([this] {
            for (const auto& output : {view().props().count, view().props().loaded}) {
                if (output)
                    output->notifyListeners();
            }
        });
    }

    void dispose() override
    {
        ++m_request;
        if (view().props().controller)
            view().props().controller->removeListener(view().props().collection, m_onChange);
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return buildLifecycleSlot(view().props().slots, m_async);
    }

private:
    enum class Write { silent, notifying };

    // Needs a controller, which build() ensures by creating the widget only when it has one. The
    // listener is added before the cache is read and the load begins, so a change during the load
    // is not missed.
    void start()
    {
        const auto& props = view().props();
        const std::uint64_t request = ++m_request;
        props.controller->addListener(props.collection, m_onChange);
        if (QuorlRecordsController::Records cached = props.controller->cached(props.collection)) {
            // A cached collection goes straight to "ready" without passing through "loading". No
            // setState() is needed, because start() runs just before the view builds, and the
            // writes are silent for the same reason.
            m_async = QuorlAsyncState::ready;
            publish(cached, Write::silent);
            return;
        }
        m_async = QuorlAsyncState::loading;
        // With nothing cached, the rows of a previous collection are replaced by an empty list, so
        // they cannot be taken for rows of the new one.
        quorlWriteSilently(props.data, Value::list());
        quorlWriteSilently(props.count, Value(0));
        quorlWriteSilently(props.loaded, Value(false));
        quorlWriteSilently(props.error, Value());
        awaitLoad(props.controller, props.collection, anchor(), this, request);
    }

    static Task<> awaitLoad(std::shared_ptr<QuorlRecordsController> controller, QString collection,
                            tk::StateAnchor anchor, RecordsState* self, std::uint64_t request)
    {
        auto loading = controller->load(collection);
        Result<QuorlRecordsController::Records> result = co_await std::move(loading);
        // The state may have been destroyed during the wait, which is why this function is static
        // and holds an anchor. The anchor must be tested first: only when it is mounted may self
        // be read. A different request number means that start() has run again since, and this
        // result is dropped.
        if (!anchor.mounted() || self->m_request != request)
            co_return;
        if (result) {
            self->publish(*result, Write::notifying);
            self->switchTo(QuorlAsyncState::ready);
            co_return;
        }
        const auto& props = self->view().props();
        write(props.error,
              Value(QStringLiteral("Records: failed to read \"%1\"").arg(props.collection)),
              Write::notifying, anchor);
        // A failed load also counts as loaded. The outputs keep what they held, normally the empty
        // list and the 0 written by start().
        write(props.loaded, Value(true), Write::notifying, anchor);
        self->switchTo(QuorlAsyncState::error);
    }

    void onStoreChange()
    {
        if (!mounted())
            return;
        const auto& props = view().props();
        QuorlRecordsController::Records list = props.controller->cached(props.collection);
        // Without a cached list there is nothing to publish yet, and the view stays as it is. With
        // one, publish() also clears an earlier error, so an element showing its "error" child
        // moves on to "ready".
        if (!list)
            return;
        publish(list, Write::notifying);
        switchTo(QuorlAsyncState::ready);
    }

    void publish(const QuorlRecordsController::Records& list, Write how)
    {
        const auto& props = view().props();
        ValueList rows;
        rows.reserve(list->size());
        for (const Value& record : *list) {
            // Of five records with two deleted, three rows are published and the count is 3; with
            // includeDeleted on, both cover all five.
            if (props.includeDeleted || record.toMap()->value(kDeletedAt).isNull())
                rows.push_back(record);
        }
        // Taken before the rows are moved into the output value, since the vector's size cannot be
        // relied on after the move.
        const auto count = std::int64_t(rows.size());
        write(props.data, Value::list(std::move(rows)), how, anchor());
        write(props.count, Value(count), how, anchor());
        write(props.error, Value(), how, anchor());
        write(props.loaded, Value(true), how, anchor());
    }

    // Notifying writes wait for the end of a frame that is being built.
    static void write(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value,
                      Write how, const tk::StateAnchor& anchor)
    {
        if (how == Write::silent)
            quorlWriteSilently(output, value);
        else
            quorlWriteFrameSafe(output, value, anchor);
    }

    // An unchanged state causes no rebuild, so a store change while "ready" is already shown
    // reaches readers through the outputs alone.
    void switchTo(QuorlAsyncState state)
    {
        if (m_async == state)
            return;
        if (!mounted()) {
            m_async = state;
            return;
        }
        setState([&] { m_async = state; });
    }

    // Compared in awaitLoad() after its wait: if a second start() raises it from 1 to 2, the load
    // that began with 1 publishes nothing.
    std::uint64_t m_request = 0;
    QuorlAsyncState m_async = QuorlAsyncState::loading;
    QuorlListener m_onChange;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlRecordsWidget::createState() const
{
    return std::make_unique<RecordsState>();
}

tk::ViewPtr QuorlRecordsBuilder::build(const QuorlParamsRef& params,
                                       const std::vector<QuorlElementRef>& children) const
{
    QuorlLifecycleSlots slots = QuorlLifecycleSlots::fromChildren(children);
    std::optional<QString> collection = params->get<QString>(Value(QStringLiteral("collection")));
    if (!collection)
        collection = params->get<QString>(Value(QStringLiteral("name")));
    // Without a collection name there is nothing to subscribe to, so the "ready" child is shown
    // and no output is written.
    if (!collection || collection->isEmpty())
        return buildLifecycleSlot(slots, QuorlAsyncState::ready);

    // The current controller wins over the one given to the builder. It is looked up at each
    // build, so when another becomes current the next build hands it to the widget, and
    // didUpdateView() moves the listener over.
    std::shared_ptr<QuorlRecordsController> controller = QuorlRecordsController::current();
    if (!controller)
        controller = m_controller;
    if (!controller)
        return buildLifecycleSlot(slots, QuorlAsyncState::ready);
    return tk::make<QuorlRecordsWidget>(
        {.key = params->getWidgetKey(),
         .collection = *collection,
         .controller = std::move(controller),
         .includeDeleted = params->getValue<bool>(Value(QStringLiteral("includeDeleted")), false),
         .data = quorlRequiredOutputVariable(*params, QStringLiteral("data")),
         .count = quorlRequiredOutputVariable(*params, QStringLiteral("count")),
         .loaded = quorlRequiredOutputVariable(*params, QStringLiteral("loaded")),
         .error = quorlRequiredOutputVariable(*params, QStringLiteral("error")),
         .slots = std::move(slots)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlRecordsWidget)
