#pragma once

// A focusable control in one view: focus, hover, shortcuts and actions together, telling its owner
// when to show a focus highlight (focused, enabled, and the last input was keys or a mouse) and a
// hover highlight (hovered and enabled, same input rule).

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/shortcuts.h"

namespace tk {

class FocusableActionDetector final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        bool enabled = true;
        FocusNodePtr focusNode{};
        bool autofocus = false;
        bool descendantsAreFocusable = true;
        std::vector<ShortcutBinding> shortcuts{};
        ActionMap actions{};
        std::function<void(bool)> onShowFocusHighlight{};
        std::function<void(bool)> onShowHoverHighlight{};
        std::function<void(bool)> onFocusChange{};
        MouseCursor mouseCursor = MouseCursor::defer;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(FocusableActionDetector)
    TK_VIEW_FACTORY(FocusableActionDetector)
    explicit FocusableActionDetector(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
