/*
 * Keeps the per-engine state behind storage keys and performs the reset of a declared key.
 * Registering a key reads the JSON list from the storage host, appends to it and writes it back,
 * so the host holds the only copy of that list. A reset looks the key up in the declared defaults,
 * then clears both stores, updates the last known value and finally notifies the bound variables.
 */
#include "render/data/storage_tables.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

struct SessionSlot {
    std::shared_ptr<QuorlSessionStorage> storage = std::make_shared<QuorlSessionStorage>();
};

} // namespace

const std::shared_ptr<QuorlSessionStorage>& QuorlSessionStorage::instance()
{
    return EngineContext::require().slot<SessionSlot>().storage;
}

void QuorlSessionStorage::setValue(const QString& key, const Value& value)
{
    if (value.isNull())
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

QuorlStorageTables& QuorlStorageTables::current()
{
    return EngineContext::require().slot<QuorlStorageTables>();
}

QStringList quorlReadStorageKeys(QuorlStorageInterface& storage)
{
    const Value stored = storage.getValue(kQuorlStorageKeysKey);
    if (!stored.isString() || stored.toString().isEmpty())
        return {};
    const Result<Value> decoded = decodeJson(stored.toString());
    if (!decoded || !decoded->isList())
        return {};
    QStringList keys;
    // Items that are not text are skipped one by one, so ["a", 1, "b"] reads as a and b.
    for (const Value& item : *decoded->toList()) {
        if (item.isString())
            keys << item.toString();
    }
    return keys;
}

void quorlRegisterStorageKey(QuorlStorageInterface& storage, const QString& key)
{
    QStringList keys = quorlReadStorageKeys(storage);
    if (keys.contains(key))
        return;
    keys << key;
    ValueList items;
    items.reserve(std::size_t(keys.size()));
    for (const QString& each : std::as_const(keys))
        items.push_back(Value(each));
    // When encoding fails nothing is written, and the earlier registry stays in place.
    if (const Result<QString> json = encodeJson(Value::list(std::move(items))))
        storage.setValue(kQuorlStorageKeysKey, Value(*json));
}

bool quorlResetDeclaredStorageKey(const QString& key, QuorlStorageInterface* storage)
{
    QuorlStorageTables& tables = QuorlStorageTables::current();
    const auto declared = tables.declaredDefaults.constFind(key);
    if (declared == tables.declaredDefaults.constEnd())
        return false;
    // Copied out of the table, so the default no longer depends on the iterator once storage calls
    // and variable listeners run.
    const Value defaultValue = *declared;
    if (storage)
        storage->setValue(key, Value());
    QuorlSessionStorage::instance()->setValue(key, Value());
    // Written before the variables change, so a listener that looks here already finds the
    // default.
    tables.globalValue.insert(key, defaultValue);
    // A copy: a listener may mount or unmount elements bound to the key.
    const QuorlStorageTables::Variables bound = tables.globalSubscriptions.value(key);
    for (const auto& variable : bound) {
        // A variable that already holds the default is left alone, which spares its listeners a
        // change without effect.
        if (variable->value() != defaultValue)
            variable->setValue(defaultValue);
    }
    return true;
}

} // namespace quorl
