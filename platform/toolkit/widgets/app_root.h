#pragma once

// The top of an app's view tree: the MediaQuery of the Binding's view and platform settings, the
// Localizations of the app's or the desktop's language, and the reading direction of that
// language. It follows changes of the window and the desktop settings by rebuilding itself; the
// views below rebuild only where they depend on what changed.

#include "toolkit/widgets/component.h"

namespace tk {

class AppRoot final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // A BCP 47 tag; the desktop's language when absent.
        std::optional<QString> locale{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(AppRoot)
    TK_VIEW_FACTORY(AppRoot)
    explicit AppRoot(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
