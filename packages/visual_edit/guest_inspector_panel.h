#pragma once

// GuestInspectorPanel: the workspace panel beside the live preview that shows the running app's
// state through the GuestInspectorBus: its @-variables, each editable in place (the typed text
// is sent back when the field is submitted or loses focus, and a value arriving while the user
// types never overwrites the field), and the data the app saved (storage entries and record
// collections with their sizes), which can be read again and, per collection, cleared.
//
// The bus belongs to the window and outlives the view; its operations do nothing while no
// preview is bound. Engine thread only.

#include "toolkit/widgets/component.h"

#include <functional>

namespace quorl {

class GuestInspectorBus;

class GuestInspectorPanel final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        GuestInspectorBus* bus = nullptr;
    };
    TK_VIEW_CLASS(GuestInspectorPanel)
    TK_VIEW_FACTORY(GuestInspectorPanel)
    explicit GuestInspectorPanel(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Builds the inspector panel over a window's bus, for the panels that place it.
using GuestInspectorPanelFactory = std::function<tk::ViewPtr(GuestInspectorBus& bus)>;
[[nodiscard]] GuestInspectorPanelFactory guestInspectorPanelFactory();

} // namespace quorl
