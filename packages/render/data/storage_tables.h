#pragma once

// What the "Storage" elements of one engine share: the session store, the tables of last known
// values, bound variables and declared defaults per storage key, and the key registry.
//
// Keys in the tables are scoped keys (quorlScopedKey: the key itself in the project's own
// runtime, the scope id, U+0000 and the key inside another runtime scope), so two surfaces never
// share a value. The key registry, kept in the storage host under "#quorl/storageKeys" as a JSON
// array, lists the plain keys any element ever declared; entries are added, never removed.
//
// Per engine (engine-context slots); engine thread only.

#include "render/host_interfaces.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable;

// The in-memory store behind Storage scope:'session': lasts as long as the engine. Values are
// kept as given; null removes the key.
class QuorlSessionStorage final : public QuorlStorageInterface {
public:
    // The engine's one session store.
    [[nodiscard]] static const std::shared_ptr<QuorlSessionStorage>& instance();

    [[nodiscard]] Value getValue(const QString& key) override { return m_values.value(key); }
    void setValue(const QString& key, const Value& value) override;

private:
    QHash<QString, Value> m_values;
};

struct QuorlStorageTables {
    using Variables = std::vector<std::shared_ptr<QuorlSubscribeVariable>>;

    // The last known value of each scoped key (null values included once read).
    QHash<QString, Value> globalValue;
    // The variables the mounted elements bind to each scoped key, each once.
    QHash<QString, Variables> globalSubscriptions;
    // The bound variable's value when an element declared the scoped key.
    QHash<QString, Value> declaredDefaults;

    // The engine's tables.
    [[nodiscard]] static QuorlStorageTables& current();
};

// The registry key of the storage host.
inline const QString kQuorlStorageKeysKey = QStringLiteral("#quorl/storageKeys");

// The registered keys: the text items of the JSON array under the registry key; anything
// unusable reads as an empty registry.
[[nodiscard]] QStringList quorlReadStorageKeys(QuorlStorageInterface& storage);
// Adds the key to the registry unless it is there.
void quorlRegisterStorageKey(QuorlStorageInterface& storage, const QString& key);

// Puts a declared key (of the project's own runtime) back to its declared default: removes its
// value from `storage` and from the session store and sets every bound variable to the default.
// False when no element declared the key.
bool quorlResetDeclaredStorageKey(const QString& key, QuorlStorageInterface* storage);

} // namespace quorl
