/*
 * Binds page variables to stored keys and keeps all elements that use the same key in step. The
 * builder collects the variables and picks the store; the state then records their defaults, fills
 * them from the shared tables or the store, and joins the list of variables bound to each key.
 * Later changes arrive in one write pass that updates the table, the store and the other
 * variables, in that order. The tables are shared by all these elements, so an element must leave
 * them under the same scope it joined with.
 */
#include "render/builders/data/storage_element.h"

#include "render/data/storage_controller.h"
#include "render/data/storage_tables.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/quorl_params.h"
#include "render/runtime_scope.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/layout_views.h"

#include <algorithm>

namespace quorl {

namespace {

// Parameters of the element itself; every other variable-bound parameter is a storage key.
bool isOwnParameter(const QString& name)
{
    return name == u"scope" || name == u"key";
}

// What the store keeps for a value: lists and maps as JSON text, anything else as it is.
std::optional<Value> storedForm(const Value& value)
{
    if (!value.isCollection())
        return value;
    // Encoding can fail. The caller then writes nothing, and the store keeps what it had for the
    // key.
    const Result<QString> json = encodeJson(value);
    if (!json)
        return std::nullopt;
    return Value(*json);
}

// Works on the shared tables by scoped key. "globalValue" holds the last value known for a key,
// and comparing with it is what tells a real change from an echo of one already handled.
class StorageState final : public QuorlSubscriptionsWidgetState {
public:
    void initState() override
    {
        QuorlSubscriptionsWidgetState::initState();
        const auto& subscriptions = props().subscriptions;
        // The order matters: declare() records the variable's current value as the default, so it
        // has to run before readFromStore() puts the stored value in its place.
        declare(subscriptions);
        readFromStore(subscriptions);
        join(subscriptions);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        QuorlSubscriptionsWidgetState::didUpdateView(oldView);
        const auto& old = static_cast<const QuorlStorageWidget&>(oldView).props();
        const auto& now = props();
        if (old.subscriptions == now.subscriptions && old.scopeId == now.scopeId &&
            old.store == now.store)
            return;
        // The old list and the old scope are needed here, because props() already returns the new
        // ones. A variable found in both lists is removed and then joined again.
        leave(old.subscriptions, old.scopeId);
        join(now.subscriptions);
        declare(now.subscriptions);
        readFromStore(now.subscriptions);
    }

    void dispose() override
    {
        // Leaving first takes the variables out of the shared lists, so later changes made through
        // other elements are no longer set into them.
        leave(props().subscriptions, props().scopeId);
        QuorlSubscriptionsWidgetState::dispose();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        if (props().child)
            return props().child;
        return tk::make<tk::SizedBox>({});
    }

protected:
    // The write pass: each key whose variable moved away from the last known value is stored
    // and handed to the other variables bound to it.
    void onSubscriptionsChanged() override
    {
        // The pass goes over all keys, not just the changed one. A key the store had nothing for
        // is known as null, so its non-null default counts as a change and is stored in the first
        // pass.
        QuorlStorageTables& tables = QuorlStorageTables::current();
        for (const auto& [key, variable] : props().subscriptions) {
            const QString scoped = scopedKey(key);
            const Value value = variable->value();
            const auto known = tables.globalValue.constFind(scoped);
            if (known != tables.globalValue.constEnd() && *known == value)
                continue;
            // The table is updated before the other variables are set. When that sets off a write
            // pass in their elements, it finds the value already known and stops, so a change does
            // not travel in circles.
            tables.globalValue.insert(scoped, value);
            if (props().store) {
                if (std::optional<Value> stored = storedForm(value))
                    props().store->setValue(scoped, *stored);
            }
            // A copy of the list, so elements that join or leave while the variables are being set
            // do not disturb the loop. The comparison below also skips the variable the change
            // came from.
            const QuorlStorageTables::Variables bound = tables.globalSubscriptions.value(scoped);
            for (const auto& other : bound) {
                if (other->value() != value)
                    other->setValue(value);
            }
        }
    }

private:
    const QuorlStorageWidget::Props& props() const
    {
        return static_cast<const QuorlStorageWidget&>(viewBase()).props();
    }

    // Uses the current scope. Entries made under an earlier scope have to be looked up with that
    // scope, which is why leave() takes it as a parameter.
    QString scopedKey(const QString& key) const { return quorlScopedKey(props().scopeId, key); }

    void declare(const QuorlSubscriptionsWidget::Subscriptions& subscriptions)
    {
        QuorlStorageTables& tables = QuorlStorageTables::current();
        for (const auto& [key, variable] : subscriptions) {
            tables.declaredDefaults.insert(scopedKey(key), variable->value());
            if (props().registry)
                quorlRegisterStorageKey(*props().registry, key);
        }
    }

    void readFromStore(const QuorlSubscriptionsWidget::Subscriptions& subscriptions)
    {
        QuorlStorageTables& tables = QuorlStorageTables::current();
        for (const auto& [key, variable] : subscriptions) {
            const QString scoped = scopedKey(key);
            Value value;
            // A value already in the table wins over the store: it is the newest one, and a value
            // that could not be encoded exists nowhere else. The store is asked just once per key,
            // and even a null answer is remembered.
            if (const auto known = tables.globalValue.constFind(scoped);
                known != tables.globalValue.constEnd()) {
                value = *known;
            } else {
                value = props().store ? props().store->getValue(scoped) : Value();
                // The variable's present value decides whether text is decoded. The stored text
                // [1,2] becomes a list for a variable that holds a list or map, and stays text for
                // one that holds text. Text that does not decode, or decodes to null, is kept as
                // it is.
                if (value.isString() && variable->value().isCollection()) {
                    const Result<Value> decoded = decodeJson(value.toString());
                    if (decoded && !decoded->isNull())
                        value = *decoded;
                }
                tables.globalValue.insert(scoped, value);
            }
            // Null means nothing is stored, so the variable keeps its default.
            if (!value.isNull())
                variable->setValueWithoutNotify(value);
        }
    }

    void join(const QuorlSubscriptionsWidget::Subscriptions& subscriptions)
    {
        QuorlStorageTables& tables = QuorlStorageTables::current();
        for (const auto& [key, variable] : subscriptions) {
            // Creates the list for the first element on a key. The search keeps a variable from
            // being entered twice, as it would be if two elements bound the same one.
            QuorlStorageTables::Variables& bound = tables.globalSubscriptions[scopedKey(key)];
            if (std::find(bound.begin(), bound.end(), variable) == bound.end())
                bound.push_back(variable);
        }
    }

    void leave(const QuorlSubscriptionsWidget::Subscriptions& subscriptions, const QString& scopeId)
    {
        QuorlStorageTables& tables = QuorlStorageTables::current();
        for (const auto& [key, variable] : subscriptions) {
            // Looks the key up with find() so that leaving does not create an empty entry for a
            // key that was never joined.
            const auto found = tables.globalSubscriptions.find(quorlScopedKey(scopeId, key));
            if (found == tables.globalSubscriptions.end())
                continue;
            QuorlStorageTables::Variables& bound = *found;
            bound.erase(std::remove(bound.begin(), bound.end(), variable), bound.end());
        }
    }
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlStorageWidget::createState() const
{
    return std::make_unique<StorageState>();
}

bool QuorlStorageWidget::resetDeclaredKey(const QString& key, QuorlStorageInterface* storage)
{
    return quorlResetDeclaredStorageKey(key, storage);
}

tk::ViewPtr QuorlStorageBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    QuorlSubscriptionsWidget::Subscriptions subscriptions;
    for (auto& [name, variable] : params->getSubscriptions()) {
        if (!isOwnParameter(name))
            subscriptions.emplace_back(name, std::move(variable));
    }
    std::shared_ptr<QuorlStorageInterface> storage = m_storage;
    // The storage given to the builder wins, and the host hook is the fallback. For the controller
    // below it is the other way round: the current one comes first. Without any storage host,
    // elements still share values through the tables but nothing is written.
    if (!storage)
        storage = QuorlRegister::hooks().storage;
    std::shared_ptr<QuorlStorageController> controller = QuorlStorageController::current();
    if (!controller)
        controller = m_controller;
    const bool session = params->get<QString>(Value(QStringLiteral("scope"))) == u"session";
    // The registry is the storage host even with scope:'session', and it is set just when there is
    // a controller. Any scope value other than 'session' uses the storage host.
    return tk::make<QuorlStorageWidget>(
        {.key = params->getWidgetKey(),
         .subscriptions = std::move(subscriptions),
         .child = child,
         .store = session ? std::shared_ptr<QuorlStorageInterface>(QuorlSessionStorage::instance())
                          : storage,
         .registry = controller ? storage : nullptr,
         .scopeId = params->scopeId()});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlStorageWidget)
