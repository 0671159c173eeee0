#pragma once

// The live state of the choice controls (chips, segmented and toggle buttons): a control is a
// button whose "aria-pressed" tells whether it is selected, and whose look follows the markup's
// selection when that follows a variable. A click calls the control's handler with the value the
// choice gives, read from the clicked control, as the app calls it.

#include "base/value.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {
class WebNode;
}

namespace quorl::view {

// The property values of a selected and an unselected control.
struct ChoiceLook {
    QString property;
    QString selected;
    QString unselected;
};

// Binds each look of `node` to the `live` selection; the property "aria-pressed" is an
// attribute, the others are styles.
void bindChoiceLooks(WebNode& node, const Value& live, const QString& test,
                     const std::vector<ChoiceLook>& looks);

// Makes `node` a button of the page (not a submit button) with the pointer of a control.
void makeChoiceButton(WebNode& node);

// Makes `node` a toggle button showing `selectedNow`. With a `live` selection (a variable or a reactive
// expression) the pressed state and the looks follow it: `test` is a script condition in which
// "$1" stands for the selection's value.
void makeChoiceControl(WebNode& node, bool selectedNow, const std::optional<Value>& live,
                       const QString& test, const std::vector<ChoiceLook>& looks);

// Binds a click of `node` to `handler` (a callback or a variable holding one); its first
// argument is what `argumentKind` names (see callbackArgsJs).
void bindChoiceClick(WebNode& node, const Value& handler, const QString& argumentKind);

// The script condition that the selection "$1" holds `value`: as the whole trimmed text, or, for
// several selections, as one of its comma-separated parts.
[[nodiscard]] QString selectionHoldsJs(const QString& value, bool several);

} // namespace quorl::view
