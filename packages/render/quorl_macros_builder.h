#pragma once

// QuorlMacrosBuilder: one macro definition instantiated as a view, with arguments supplied by
// native code (a list's item template with its index, the application shell around the routed
// content, a focus flag of a scroll view).
//
// An argument whose value is a variable (a QuorlSubscribeVariable held in the Value) is reactive:
// the instance gets a variable of its own, initialised with that value, and a later view whose
// arguments differ only in the values of reactive ones updates the instance in place: the new
// values are written into the instance's variables once, after the frame, the last value of each
// winning. Any other change (another definition, child name, set of argument names, a plain value
// that changed, an argument that turned reactive or plain) builds a new instance.
//
// The instance renders through QuorlBuilder with the engine's one register. Engine thread only.

#include "base/value.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlMacrosElement;

using QuorlMacroArguments = std::vector<std::pair<QString, Value>>;

class QuorlMacrosBuilder final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlMacrosElement> macroTemplate{};
        // The call's named arguments, in order.
        QuorlMacroArguments params{};
        // When set, an empty element of this name is added as the instance's content.
        std::optional<QString> childName{};
    };
    TK_VIEW_CLASS(QuorlMacrosBuilder)
    TK_VIEW_FACTORY(QuorlMacrosBuilder)
    explicit QuorlMacrosBuilder(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
