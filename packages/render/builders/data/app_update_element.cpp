/*
 * Publishes the status of an app update source into output variables and shows the children's
 * ready slot. The builder gathers the source, the slots and the output variables into the widget's
 * properties. The widget's state subscribes to the source and writes the full set of outputs:
 * silently at the start, then with notification at each event or change of source. Two of the
 * outputs are actions through which markup can start a check or an apply.
 */
#include "render/builders/data/app_update_element.h"

#include "render/builders/element_outputs.h"
#include "render/host_interfaces.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

namespace {

Value optionalText(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

Value optionalNumber(const std::optional<std::int64_t>& number)
{
    return number ? Value(*number) : Value();
}

// An action that starts the source's operation without waiting for it.
Value sourceAction(std::weak_ptr<QuorlAppUpdateInterface> source,
                   Task<> (QuorlAppUpdateInterface::*operation)())
{
    // Holds the source weakly, so an action stored in a variable does not keep it alive. Once the
    // source is gone the action does nothing and returns null. While the operation is being
    // started, the locked pointer keeps the source in place.
    auto action = std::make_shared<QuorlCallbackVariable>(
        QStringList{},
        std::vector<QuorlCallbackVariable::Handler>{
            [source, operation](const MapRef&) -> Result<Value> {
                if (std::shared_ptr<QuorlAppUpdateInterface> running = source.lock())
                    (void)((*running).*operation)();
                return Value();
            }});
    return Value(std::static_pointer_cast<HostObject>(action));
}

// Holds at most one subscription, which belongs to the source in the current properties.
class AppUpdateState final : public tk::State<QuorlAppUpdateWidget> {
public:
    void initState() override
    {
        listen(view().props().source);
        // The first write is the silent one: the slot is built after it and finds the values
        // already in place.
        publish(false);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlAppUpdateWidget&>(oldView).props();
        // Comparing the pointers avoids a new subscription and a notified write at each rebuild
        // that brings the same source.
        if (old.source == view().props().source)
            return;
        listen(view().props().source);
        publish(true);
    }

    void dispose() override { m_subscription = {}; }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // The slot does not depend on the update's progress. That reaches the markup through the
        // "state" output.
        return buildLifecycleSlot(view().props().slots, QuorlAsyncState::ready);
    }

private:
    void listen(const std::shared_ptr<QuorlAppUpdateInterface>& source)
    {
        // Dropped before the new source is looked at, so changing to a null source ends the old
        // subscription as well.
        m_subscription = {};
        if (source) {
            // The callback uses a bare this, so the anchor has to confirm that the state is still
            // mounted before publish touches it.
            m_subscription = source->addListener([this, alive = anchor()] {
                if (alive.mounted())
                    publish(true);
            });
        }
    }

    void publish(bool notify)
    {
        const std::shared_ptr<QuorlAppUpdateInterface>& source = view().props().source;
        const QuorlAppUpdateStatus status = source ? source->status() : QuorlAppUpdateStatus{};
        // "pending" is derived from the pending revision's id and not from its number. "apply" is
        // null unless the source can apply at this moment, while "check" needs only a source. The
        // keys have to match outputNames, since a name without an entry here would be written as
        // null.
        const QHash<QString, Value> values = {
            {u"revision"_qs, optionalNumber(status.revision)},
            {u"revisionId"_qs, optionalText(status.revisionId)},
            {u"installedAt"_qs, optionalText(status.installedAt)},
            {u"pending"_qs, Value(status.pendingRevisionId.has_value())},
            {u"pendingRevision"_qs, optionalNumber(status.pendingRevision)},
            {u"pendingRevisionId"_qs, optionalText(status.pendingRevisionId)},
            {u"state"_qs, optionalText(status.state)},
            {u"checkedAt"_qs, optionalText(status.checkedAt)},
            {u"apply"_qs, source && source->canApply()
                              ? sourceAction(source, &QuorlAppUpdateInterface::apply)
                              : Value()},
            {u"check"_qs, source ? sourceAction(source, &QuorlAppUpdateInterface::check) : Value()},
        };
        for (const auto& [name, output] : view().props().outputs) {
            // An output without a variable is skipped.
            if (!output)
                continue;
            if (notify)
                quorlWriteFrameSafe(output, values.value(name), anchor());
            else
                quorlWriteSilently(output, values.value(name));
        }
    }

    Subscription m_subscription;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlAppUpdateWidget::createState() const
{
    return std::make_unique<AppUpdateState>();
}

const std::vector<QString>& QuorlAppUpdateBuilder::outputNames()
{
    static const std::vector<QString> names = {
        u"revision"_qs,          u"revisionId"_qs, u"installedAt"_qs, u"pending"_qs,
        u"pendingRevision"_qs,   u"pendingRevisionId"_qs, u"state"_qs, u"checkedAt"_qs,
        u"apply"_qs,             u"check"_qs,
    };
    return names;
}

tk::ViewPtr QuorlAppUpdateBuilder::build(const QuorlParamsRef& params,
                                         const std::vector<QuorlElementRef>& children) const
{
    // The source is fetched anew at each build. While m_source returns the same pointer the state
    // keeps its subscription, and another pointer makes it subscribe again. Without m_source the
    // widget still works and publishes a default status with null actions.
    QuorlAppUpdateWidget::Props props{.key = params->getWidgetKey(),
                                      .source = m_source ? m_source() : nullptr,
                                      .slots = QuorlLifecycleSlots::fromChildren(children)};
    for (const QString& name : outputNames())
        props.outputs.emplace_back(name, quorlRequiredOutputVariable(*params, name));
    return tk::make<QuorlAppUpdateWidget>(std::move(props));
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlAppUpdateWidget)
