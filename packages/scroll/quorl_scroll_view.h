#pragma once

// The focus-driven list or grid: exactly one item is focused and marked by an animated selector.
// Arrow keys move the focus one item per press and keep moving, faster and faster, while held;
// Page Up and Page Down move a page; Enter, Select and Space select. Hovering focuses the item
// under the mouse, a tap focuses and selects it, the wheel, a trackpad and drags scroll, with
// rubber-band edges and flings. Items are built lazily, only those in view.

#include "scroll/lazy_quorl_scroll.h"

#include "toolkit/widgets/component.h"

#include <functional>

namespace quorl {

class QuorlScrollView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        int itemCount = 0;
        // Builders; the view keeps one instance while the props' builders stay the same object.
        QuorlScrollBuildersRef builders{};
        ScrollConfigRef config{};
        bool autofocus = false;
        int initialIndex = 0;
        std::function<void(int index, bool hasFocus)> onIndexChanged{};
        std::function<void(int index)> onSelect{};
    };
    TK_VIEW_CLASS(QuorlScrollView)
    TK_VIEW_FACTORY(QuorlScrollView)
    explicit QuorlScrollView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
