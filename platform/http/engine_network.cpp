#include "http/engine_network.h"

#include "engine/engine_context.h"

#include <QNetworkAccessManager>

namespace quorl {

namespace {

// The engine keeps the manager only weakly: the clients own it, so an engine that ends before
// its clients do never takes a manager from under their replies.
struct EngineNetworkSlot {
    std::weak_ptr<QNetworkAccessManager> manager;
};

} // namespace

std::shared_ptr<QNetworkAccessManager> engineNetworkAccess()
{
    EngineContext* engine = EngineContext::current();
    if (!engine)
        return std::make_shared<QNetworkAccessManager>();
    EngineNetworkSlot& slot = engine->slot<EngineNetworkSlot>();
    std::shared_ptr<QNetworkAccessManager> shared = slot.manager.lock();
    if (!shared) {
        shared = std::make_shared<QNetworkAccessManager>();
        slot.manager = shared;
    }
    return shared;
}

} // namespace quorl
