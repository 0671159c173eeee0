#pragma once

// Where the expression function action(...) goes. Its handlers are kept per rendered tree: each
// document renders in a runtime scope (its root's scope id, or none), and an action called from a
// document's expression reaches only the handlers added for that same scope, newest first, until
// one handles it. A project rendered inside the editor's own engine therefore never reaches the
// editor's own commands, as long as the host renders it in a scope of its own.
//
// install() registers the renderer's "action" function (QuorlActionFunction, which ignores calls
// made while a frame is built) with the router as its one handler; QuorlRegister::registerDefault
// calls it. QuorlActions views add and remove their handlers here while they are mounted.
//
// Per engine; used on the engine's thread only.

#include <QString>

#include <cstdint>
#include <functional>

namespace quorl {

class QuorlActionRouter {
public:
    // Takes the action text; returns whether it handled it.
    using Handler = std::function<bool(const QString& action)>;
    using HandlerId = std::int64_t;

    // Registers the "action" function and the router (once per engine; later calls do nothing).
    static void install();

    // Adds a handler for the documents of the scope (an empty id: documents in no scope).
    static HandlerId addHandler(const QString& scopeId, Handler handler);
    static void removeHandler(HandlerId id);

    // Offers the action to the scope's handlers, newest first; returns whether one handled it.
    static bool dispatch(const QString& scopeId, const QString& action);
    // The scope id of the document whose expression is calling a function now; empty when the
    // caller is not part of a document or its document renders in no scope.
    [[nodiscard]] static QString callerScopeId();
};

} // namespace quorl
