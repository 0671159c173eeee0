/*
 * Writes the pending edits of registered documents when the engine shuts down. The first
 * registration in an engine creates the shared registry and adds one shutdown step; later ones
 * only add an entry. The step and the subscriptions hold the registry weakly, so they do nothing
 * once the engine's slot has released it.
 */
#include "code_editor/exit_flush.h"

#include "code_editor/editor_document.h"
#include "engine/engine_context.h"
#include "engine_host/hosted_engine.h"

#include <map>
#include <memory>

namespace quorl {

namespace {

struct Registered {
    // Ids are handed out in rising order, so the map runs in order of registration. The pointers
    // are not owned: a document must end its subscription before it is destroyed.
    std::map<int, EditorDocument*> documents;
    int nextId = 1;
};

// The engine's registered documents; the shutdown step shares them.
struct ExitFlushSlot {
    std::shared_ptr<Registered> registered;
};

Task<Result<void>> flushRegistered(std::weak_ptr<Registered> weak)
{
    int failed = 0;
    int lastId = 0;
    for (;;) {
        std::shared_ptr<Registered> registered = weak.lock();
        if (!registered)
            break;
        // Documents may come and go while one is written: take the next one still registered.
        const auto next = registered->documents.upper_bound(lastId);
        if (next == registered->documents.end())
            break;
        // The id is carried across the await because an iterator could dangle: if document 2
        // leaves while 1 is written, upper_bound(1) goes on to 3.
        lastId = next->first;
        auto flushing = next->second->flushAutosave();
        // Dropped before suspending, so a write in progress does not keep the registry alive.
        registered.reset();
        const bool written = co_await std::move(flushing);
        registered = weak.lock();
        if (!registered)
            break;
        // Looked up again because the document may have gone during its write. A failed flush
        // counts only if the document also reports a save error.
        const auto still = registered->documents.find(lastId);
        if (!written && still != registered->documents.end() && still->second->saveError())
            ++failed;
    }
    if (failed > 0)
        co_return fail(QStringLiteral("fs.write"),
                       QString::number(failed) +
                           QStringLiteral(" of the open documents could not be written"));
    co_return Result<void>{};
}

} // namespace

Subscription registerForExitFlush(EditorDocument& document)
{
    ExitFlushSlot& slot = EngineContext::require().slot<ExitFlushSlot>();
    if (!slot.registered) {
        slot.registered = std::make_shared<Registered>();
        EngineShutdown::current().addStep(
            QStringLiteral("code editor: unsaved edits"),
            [weak = std::weak_ptr<Registered>(slot.registered)] { return flushRegistered(weak); });
    }
    const int id = slot.registered->nextId++;
    slot.registered->documents.emplace(id, &document);
    return Subscription([weak = std::weak_ptr<Registered>(slot.registered), id] {
        if (const std::shared_ptr<Registered> registered = weak.lock())
            registered->documents.erase(id);
    });
}

} // namespace quorl
