#pragma once

// QuorlBuilder: a view that renders a parsed markup document inside a native view tree, under
// the document's ambient theme. The screen loader, the editor's chrome and chat surfaces, and
// QuorlMacrosBuilder use it.
//
// The document's first top-level element that is neither a macro definition nor an import is
// built through the element-to-view pipeline with the given register (the engine's one register
// when none is given). The built view is kept while the root stays the same object, so a rebuild
// of the host does not build the document again. A document with nothing to build shows the
// toolkit's error view with "Invalid component building in QuorlBuilder".
//
// The ambient scope is the given one, else the one of the runtime scope the document renders in.
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

class QuorlAmbientScope;
class QuorlRegister;
class QuorlRootElement;

inline constexpr const char16_t* kQuorlBuilderInvalidMessage =
    u"Invalid component building in QuorlBuilder";

class QuorlBuilder final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlRootElement> root{};
        // Null: the engine's register.
        std::shared_ptr<const QuorlRegister> reg{};
        std::shared_ptr<QuorlAmbientScope> scope{};
    };
    TK_VIEW_CLASS(QuorlBuilder)
    TK_VIEW_FACTORY(QuorlBuilder)
    explicit QuorlBuilder(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
