#pragma once

// Moves the keyboard focus from pane to pane of a window, F6 forward and Shift+F6 back, as desktop
// applications do. Tab belongs to the pane that has the focus (the code editor indents with it),
// so the panes themselves are reached this way. The views of each pane sit under the pane's own
// focus node (`wrap`); entering a pane gives the focus back to what had it there when the pane
// was left, else to the pane's entry (the code editor's text, for one), else to the pane's first
// node that Tab would reach outside the panes nested in it (those are stops of their own, as the
// right panel's tabs are). A pane with nothing to focus is passed over.
//
// Lives in the state of the view that lays the panes out; used on the engine's thread.

#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/view.h"

#include "async/subscription.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class PaneFocusRing {
public:
    // One pane as shown now, in the order the person sees them (left to right, top to bottom).
    struct Stop {
        QString name;
        // Focuses the pane's own entry; false when it has none now.
        std::function<bool()> enter{};
    };

    // The pane's focus node; made on the first ask and kept, so the pane keeps its focus across
    // rebuilds. It does not take part in Tab traversal itself.
    const tk::FocusNodePtr& nodeFor(const QString& name);
    // `child` under the pane's focus node, as a traversal group in the order of its views.
    tk::ViewPtr wrap(const QString& name, tk::ViewPtr child);

    // Focuses the pane `step` places from the one that has the focus now (wrapping around). With
    // no pane focused (a dialog closed over a view that has gone, a click on nothing that takes
    // the focus) it counts from the pane entered last, as the person last saw the focus there;
    // before any, the first one forward or the last one back. The index of the pane that took
    // the focus (the focus itself moves at the end of the frame), none when none could.
    std::optional<int> move(const std::vector<Stop>& shown, int step);

    // The shown pane that holds the primary focus (the innermost, where panes nest), or -1.
    int focusedIndex(const std::vector<Stop>& shown) const;

    // Focuses the first text input of the pane `name` in the order Tab walks it (a chat's message
    // field below its other controls); false when it shows none. A stop's entry.
    bool focusFirstTextInput(const QString& name);

private:
    // The pane's nodes that Tab would reach, outside the panes nested in it, in Tab's order.
    std::vector<tk::FocusNode*> traversableInOrder(const tk::FocusNodePtr& pane) const;
    bool enter(const Stop& stop);
    // Where `move` counts from when no shown pane holds the focus.
    int startWithoutFocus(const std::vector<Stop>& shown, int step) const;
    // Keeps `m_lastEntered` on the innermost pane the focus came to, by key or by pointer.
    void noteFocusChange(const QString& name);
    // Whether the node lies in another pane nested in `pane`.
    bool inInnerPane(const tk::FocusNode& node, const tk::FocusNodePtr& pane) const;

    std::map<QString, tk::FocusNodePtr> m_nodes;
    // What had the focus in each pane when the ring last moved away from it.
    std::map<QString, std::weak_ptr<tk::FocusNode>> m_left;
    // The innermost pane that last held the focus, however it came there.
    QString m_lastEntered;
    std::vector<quorl::Subscription> m_listening;
};

} // namespace quorl
