#pragma once

// HomeBackendPicker: the agent back-end picker beside the home screen's prompt. It shows only
// when the window's agent is the back-end router with at least two back-ends (else a box of no
// size). A choice is logged to the agent ("Home backend picker: " + old → new), saved as the
// person's choice for the next start, also when it is the active one, and then makes the router
// switch to it. Engine thread only.

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

class HomeBackendPicker final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(HomeBackendPicker)
    TK_VIEW_FACTORY(HomeBackendPicker)
    explicit HomeBackendPicker(Props props)
        : tk::StatefulView(props.key)
    {}
    std::unique_ptr<tk::StateBase> createState() const override;
};

} // namespace quorl
