#pragma once

// GuestTreeView: the workspace panel that outlines the running app's rendered element tree (the
// nodes the preview publishes on the GuestInspectorBus), indented and collapsible. Tapping a row
// or moving with the arrow keys highlights that element in the preview and makes it the bus's
// selection; a selection made elsewhere moves the cursor to its row and scrolls it into view.
// Its state and keys are GuestTreeModel's.
//
// The bus belongs to the window and outlives the view. Engine thread only.

#include "toolkit/widgets/component.h"

namespace quorl {

class GuestInspectorBus;

class GuestTreeView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        GuestInspectorBus* bus = nullptr;
    };
    TK_VIEW_CLASS(GuestTreeView)
    TK_VIEW_FACTORY(GuestTreeView)
    explicit GuestTreeView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
