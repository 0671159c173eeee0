#pragma once

// Hands the studio's edit selection controller to the views below it (the layers and inspector
// data elements find it here). Views that read it rebuild when another controller is handed in.
//
// Engine thread only.

#include "toolkit/widgets/inherited.h"

#include <memory>

namespace quorl {

class EditSelectionController;

class EditSelectionScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<EditSelectionController> controller{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(EditSelectionScope)
    TK_VIEW_FACTORY(EditSelectionScope)
    explicit EditSelectionScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_controller(std::move(props.controller))
    {}

    // The controller of the nearest scope (a dependent lookup), or null outside one.
    [[nodiscard]] static std::shared_ptr<EditSelectionController> of(tk::BuildContext& context);

    const std::shared_ptr<EditSelectionController>& controller() const { return m_controller; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        return static_cast<const EditSelectionScope&>(old).m_controller != m_controller;
    }

private:
    std::shared_ptr<EditSelectionController> m_controller;
};

} // namespace quorl
