#pragma once

// QuorlStorageController: the ambient "storage" API of markup expressions, which puts what the
// project's "Storage" elements declared back to their declared defaults without touching the rest
// of the key-value store (session tokens, the chosen theme and locale live there too).
//
//   storage.clear('draft')   the key's declared default again; an undeclared key's value removed
//   storage.reset()          clear() for every key of the registry; answers how many there are
//
// Ownership: one per engine that has a storage host, made on first use of the register and kept
// in the engine's context. Engine thread only.

#include "base/value.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace quorl {

class QuorlStorageInterface;

class QuorlStorageController : public std::enable_shared_from_this<QuorlStorageController> {
public:
    // A controller over the storage host, registered under "storage" in the engine's default
    // ambient scope and made the engine's current one.
    [[nodiscard]] static std::shared_ptr<QuorlStorageController>
    create(std::shared_ptr<QuorlStorageInterface> storage);
    [[nodiscard]] static std::shared_ptr<QuorlStorageController> current();
    // current(), made over `storage` first when there is none and the storage is given.
    static std::shared_ptr<QuorlStorageController>
    ensureCurrent(const std::shared_ptr<QuorlStorageInterface>& storage);

    const std::shared_ptr<QuorlStorageInterface>& storage() const { return m_storage; }

    // The declared default again, or, for a key no element declared, its stored value removed.
    void clear(const QString& key);
    // clear() for every registered key, in registry order; the registry's length.
    std::int64_t reset();

private:
    explicit QuorlStorageController(std::shared_ptr<QuorlStorageInterface> storage)
        : m_storage(std::move(storage))
    {}
    void registerApi();

    std::shared_ptr<QuorlStorageInterface> m_storage;
};

} // namespace quorl
