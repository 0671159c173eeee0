#pragma once

// Finding what a global key names in the current Binding's tree: a global key stores no element,
// so any part of the system can make the key again (GlobalValueKey(u"form")) and look it up.

#include "toolkit/widgets/component.h"

namespace tk {

// The element currently registered under `key` in the current engine, or null.
[[nodiscard]] Element* currentElementOf(const KeyPtr& key);

// The state of type S of that element, or null.
template <class S> [[nodiscard]] S* currentStateOf(const KeyPtr& key)
{
    auto* element = dynamic_cast<StatefulElement*>(currentElementOf(key));
    return element ? dynamic_cast<S*>(&element->state()) : nullptr;
}

} // namespace tk
