/*
 * Puts stored keys back to their declared defaults on behalf of markup expressions. An expression
 * call reaches a callable in the registered map, goes through a weak reference to the controller,
 * and from there to the shared storage tables, which handle a declared key; the value of an
 * undeclared key is removed from the storage host directly. An engine slot records the current
 * controller, and a controller made on demand is also owned by that slot.
 */
#include "render/data/storage_controller.h"

#include "render/ambient_scope.h"
#include "render/data/storage_tables.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/invocable.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

// The weak reference answers current() for every controller, while the strong one is filled just
// by ensureCurrent(); a controller from a direct create() lives as long as its caller holds it.
struct StorageControllerSlot {
    std::weak_ptr<QuorlStorageController> current;
    std::shared_ptr<QuorlStorageController> owned;
};

StorageControllerSlot& storageControllerSlot()
{
    return EngineContext::require().slot<StorageControllerSlot>();
}

} // namespace

std::shared_ptr<QuorlStorageController>
QuorlStorageController::create(std::shared_ptr<QuorlStorageInterface> storage)
{
    std::shared_ptr<QuorlStorageController> controller(
        new QuorlStorageController(std::move(storage)));
    // This has to follow the construction of the shared_ptr: registerApi() calls weak_from_this(),
    // which would be empty before then and would leave both callables without effect.
    controller->registerApi();
    storageControllerSlot().current = controller;
    return controller;
}

std::shared_ptr<QuorlStorageController> QuorlStorageController::current()
{
    return storageControllerSlot().current.lock();
}

std::shared_ptr<QuorlStorageController>
QuorlStorageController::ensureCurrent(const std::shared_ptr<QuorlStorageInterface>& storage)
{
    if (auto existing = current())
        return existing;
    if (!storage)
        return nullptr;
    auto made = create(storage);
    storageControllerSlot().owned = made;
    return made;
}

void QuorlStorageController::clear(const QString& key)
{
    // The reset is tried first even without a storage host, because it also updates the session
    // store and the bound variables. The plain removal is the fallback for an undeclared key.
    if (!quorlResetDeclaredStorageKey(key, m_storage.get()) && m_storage)
        m_storage->setValue(key, Value());
}

std::int64_t QuorlStorageController::reset()
{
    if (!m_storage)
        return 0;
    const QStringList keys = quorlReadStorageKeys(*m_storage);
    for (const QString& key : keys)
        clear(key);
    return keys.size();
}

void QuorlStorageController::registerApi()
{
    // The callables outlive this call inside the ambient scope, so a strong capture would keep the
    // controller alive for as long as the API stays registered.
    const std::weak_ptr<QuorlStorageController> weakSelf = weak_from_this();
    auto api = std::make_shared<ValueMap>();
    api->insert(Value(QStringLiteral("clear")),
                Value(HostRef(std::make_shared<QuorlInvocable>(
                    [weakSelf](const ValueList& positional, const ValueMap&) -> Result<Value> {
                        auto controller = weakSelf.lock();
                        // A missing or null key is ignored silently, while an empty string or a
                        // value of another type is reported below.
                        if (!controller || positional.empty() || positional.front().isNull())
                            return Value();
                        const Value& key = positional.front();
                        if (key.isString() && !key.toString().isEmpty()) {
                            controller->clear(key.toString());
                            return Value();
                        }
                        const QString type = key.isString() ? QStringLiteral("an empty string")
                                                            : typeDisplayName(key);
                        QuorlExpressionContext::reportArgumentDegraded(
                            QStringLiteral("storage.clear"),
                            QStringLiteral("the key must be a non-empty name, got %1 — nothing "
                                           "was reset")
                                .arg(type));
                        return Value();
                    }))));
    api->insert(Value(QStringLiteral("reset")),
                Value(HostRef(std::make_shared<QuorlInvocable>(
                    [weakSelf](const ValueList&, const ValueMap&) -> Result<Value> {
                        auto controller = weakSelf.lock();
                        return controller ? Value(controller->reset()) : Value();
                    }))));
    QuorlAmbient::scope().registerApi(QStringLiteral("storage"), Value(api));
}

} // namespace quorl
