#pragma once

// "Storage": keeps page variables across runs. Every parameter bound to a variable names a
// storage key; the variable is filled from storage when the element mounts (silently), and each
// change is written back from a microtask. Elements bound to the same key share one value: a
// change through one sets the variables of the others. With scope:'session' the values live in
// the engine's in-memory session store instead of the storage host.
//
//   @draft:''
//   @tabs:[]
//   Storage draft:$draft openTabs:$tabs
//     Column ...
//
// Lists and maps are stored as JSON text and read back into list or map variables. Keys written
// by content of another runtime scope are scoped (quorlScopedKey). The element shows its child
// unchanged; without one, a box that takes the smallest size its parent allows.
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/subscriptions_view.h"

#include <memory>

namespace quorl {

class QuorlStorageController;
class QuorlStorageInterface;

class QuorlStorageBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    QuorlStorageBuilder(std::shared_ptr<QuorlStorageInterface> storage,
                        std::shared_ptr<QuorlStorageController> controller)
        : m_storage(std::move(storage))
        , m_controller(std::move(controller))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

private:
    std::shared_ptr<QuorlStorageInterface> m_storage;
    std::shared_ptr<QuorlStorageController> m_controller;
};

class QuorlStorageWidget final : public QuorlSubscriptionsWidget {
public:
    struct Props {
        tk::KeyPtr key{};
        Subscriptions subscriptions{};
        tk::ViewPtr child{};
        // Where the values go: the session store or the storage host.
        std::shared_ptr<QuorlStorageInterface> store{};
        // Holds the key registry; null: keys are not registered.
        std::shared_ptr<QuorlStorageInterface> registry{};
        QString scopeId;
    };
    TK_VIEW_CLASS(QuorlStorageWidget)
    TK_VIEW_FACTORY(QuorlStorageWidget)
    explicit QuorlStorageWidget(Props props)
        : QuorlSubscriptionsWidget(props.key, props.subscriptions)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

    // Puts a declared key back to its declared default; false when no element declared it.
    static bool resetDeclaredKey(const QString& key, QuorlStorageInterface* storage);

private:
    Props m_props;
};

} // namespace quorl
