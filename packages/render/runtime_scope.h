#pragma once

// Runtime scopes: per-surface settings of rendered documents, keyed by a scope id that the
// document's root carries (QuorlRootElement::scopeId) and every element's parameters repeat
// (QuorlParams::scopeId). A host that renders a surface in its own scope registers a
// QuorlRuntimeScope under the id (QuorlRegister::scopes()), sets the id on the parsed document's
// root, and sets the root's variable resolver to the scope's ambient resolve.
//
// A scope routes data loading (its loader, else the dataLoader hook) and keys shared caches and
// stores (quorlScopedKey). It also holds the flags that belong to one surface rather than to the
// engine: passing unknown elements through (the editor's artboard) and the inspector registry (the
// preview). Action handlers are kept per scope too (action_router.h).
//
// Documents in no scope share the engine's unscoped surface settings (quorlUnscopedSurface()).
//
// Per engine; used on the engine's thread only.

#include <QHash>
#include <QString>

#include <memory>

namespace quorl {

class QuorlAmbientScope;
class QuorlDataLoaderInterface;
class QuorlInspectorRegistry;

struct QuorlRuntimeScope {
    QString id;
    std::shared_ptr<QuorlDataLoaderInterface> dataLoader;
    std::shared_ptr<QuorlAmbientScope> ambient;

    // ---- Surface flags
    // An element with no builder renders its single child (an empty box otherwise) instead of the
    // unknown-element error.
    bool passThroughUnknownElements = false;
    // Where rendered boxes register their elements for picking; none: views are not tagged.
    std::shared_ptr<QuorlInspectorRegistry> inspector;
};

// The scope registered under the id, or null for an empty or unknown id.
[[nodiscard]] std::shared_ptr<QuorlRuntimeScope> quorlScopeOf(const QString& scopeId);

// `key` when the scope id is empty; otherwise the scope id, U+0000 and the key. Caches and stores
// shared between surfaces key their entries with it.
[[nodiscard]] QString quorlScopedKey(const QString& scopeId, const QString& key);

// The surface settings of the documents that render in no scope.
[[nodiscard]] QuorlRuntimeScope& quorlUnscopedSurface();

// The surface settings of a document of the scope id: its registered scope; the unscoped surface
// for an empty id; null for an id nobody registered (every flag off).
[[nodiscard]] const QuorlRuntimeScope* quorlSurfaceOf(const QString& scopeId);

// The data loader of a document of the scope id: the scope's own, else the dataLoader hook.
[[nodiscard]] std::shared_ptr<QuorlDataLoaderInterface> quorlDataLoaderFor(const QString& scopeId);

} // namespace quorl
