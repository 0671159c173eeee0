#pragma once

// The view a "Dialog" element with an id becomes: it declares the dialog with the navigator
// controller at every build and shows nothing in its place (an empty box). The declared builder
// makes the toolkit's Dialog around the current child, inside an action scope that forwards
// QuorlActionIntent (and only it) to the declaring element's context while that is mounted;
// afterwards such actions are dropped. Leaving the tree forgets the name.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

namespace quorl {

class QuorlDeclaredDialog final : public tk::StatefulView {
public:
    struct Props {
        // Ties the state to its element: siblings matched by position would otherwise hand one
        // dialog's state (and its declaration) to another.
        tk::KeyPtr key{};
        QString id{};
        // The runtime scope of the declaring document.
        QString scopeId{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlDeclaredDialog)
    TK_VIEW_FACTORY(QuorlDeclaredDialog)
    explicit QuorlDeclaredDialog(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
