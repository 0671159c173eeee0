#pragma once

// ScreenButton: a control of the studio's native screens that the keyboard reaches. Tab stops on
// it, Enter and Space press it as a tap does, and while it has the focus a ring in the theme's
// focus colour is drawn over the child (over its own fill, which would hide ink beneath it).
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <functional>

namespace quorl {

class ScreenButton final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::ViewPtr child{};
        std::function<void()> onTap{};
        // The corner radius of the ring and of the pressed highlight.
        double radius = 8;
    };
    TK_VIEW_CLASS(ScreenButton)
    TK_VIEW_FACTORY(ScreenButton)
    explicit ScreenButton(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

[[nodiscard]] tk::ViewPtr screenButton(tk::ViewPtr child, std::function<void()> onTap,
                                       double radius = 8);

} // namespace quorl
