#pragma once

// PopupMenuButton: a button (its child, or a "more" glyph) whose menu is built by itemBuilder
// when it opens, so the items reflect the state at that moment. The menu shows over the button
// (its top-left corner at the button's) or under it, moved by `offset`, and kept inside the
// overlay; items are 48 high by default. Choosing one calls onSelected with its value; a tap
// outside calls onCanceled.
//
// Engine thread only.

#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <vector>

namespace tk {

struct PopupMenuItem {
    quorl::Value value{};
    ViewPtr child{};
    bool enabled = true;
    double height = 48;
};

enum class PopupMenuPosition { over, under };

class PopupMenuButton final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::function<std::vector<PopupMenuItem>(BuildContext&)> itemBuilder{};
        std::function<void(const quorl::Value&)> onSelected{};
        std::function<void()> onCanceled{};
        ViewPtr child{};
        PopupMenuPosition position = PopupMenuPosition::over;
        Offset offset{};
        bool enabled = true;
    };
    TK_VIEW_CLASS(PopupMenuButton)
    TK_VIEW_FACTORY(PopupMenuButton)
    explicit PopupMenuButton(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
