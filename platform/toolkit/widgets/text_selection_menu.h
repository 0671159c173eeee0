#pragma once

// The toolkit's context menu for selected text: a small panel of one-line items ("Copy",
// "Select all") shown in an overlay entry at a point, kept inside the overlay. Choosing an item
// runs it and dismisses the menu; a pointer down anywhere outside the panel dismisses it.
//
// The owner decides which items apply and removes the entry when dismissed; it also handles
// Escape, since the menu never takes focus from the text it belongs to.
//
// Engine thread only.

#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tk {

struct TextSelectionMenuItem {
    QString label;
    std::function<void()> onPressed;
};

class BuildContext;
class OverlayEntry;

// Opens the menu at `globalPosition` (root coordinates) in the overlay nearest `context`; null
// when there is no item or no overlay. The caller removes the entry when onDismiss runs.
[[nodiscard]] std::shared_ptr<OverlayEntry>
showTextSelectionMenu(BuildContext& context, Offset globalPosition,
                      std::vector<TextSelectionMenuItem> items, std::function<void()> onDismiss);

class TextSelectionMenu final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        // The menu's top-left corner in the overlay's coordinates (the pointer), moved left and up
        // as far as the menu needs to stay inside the overlay.
        Offset anchor{};
        std::vector<TextSelectionMenuItem> items{};
        std::function<void()> onDismiss{};
    };
    TK_VIEW_CLASS(TextSelectionMenu)
    TK_VIEW_FACTORY(TextSelectionMenu)
    explicit TextSelectionMenu(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
