#include "engine_host/port_registry.h"

#include "engine_host/port_core.h"

#include <QHash>

#include <mutex>

namespace quorl {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, PortAddress> names;
};

Registry& registry()
{
    // Never destroyed: engines on other threads may still look names up while the process ends.
    static auto* instance = new Registry();
    return *instance;
}

} // namespace

bool PortRegistry::registerPort(const PortAddress& port, const QString& name)
{
    if (!port.isValid() || port.isControlPort())
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.names.contains(name))
        return false;
    // Checked under the registry's lock: a port that closes removes its names under it too, so
    // a closed port can never end up registered.
    if (port.isClosed())
        return false;
    r.names.insert(name, port);
    return true;
}

std::optional<PortAddress> PortRegistry::lookup(const QString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.names.constFind(name);
    if (it == r.names.constEnd())
        return std::nullopt;
    return *it;
}

bool PortRegistry::remove(const QString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.names.remove(name) > 0;
}

void PortRegistry::removePort(const PortAddress& port)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.names.removeIf([&](const auto& entry) { return entry.value() == port; });
}

void PortRegistry::removeEngine(EngineId engine)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.names.removeIf([&](const auto& entry) { return entry.value().ownerEngine() == engine; });
}

} // namespace quorl
