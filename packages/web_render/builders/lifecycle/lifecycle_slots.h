#pragma once

// Content that depends on the life of the page or of its data rather than on a value:
//
// - Lifecycle wrappers: `Initializes` runs its `run:` body once when the page starts, `Subscribes`
//   at start and again whenever a variable the body reads changes. The wrapper adds no element of
//   its own: its first child stands in its place.
// - Lifecycle slots: the children of a data element with `id` "loading", "error" and "ready". When
//   the data is fetched in the browser, all three are built and the page script shows the one
//   that matches the state of the data; the built page shows the loading slot.
//
// Records for the page script go into the compiler's page state (runEffects, lifecycleToggles).
// Used by the web compiler on its engine's thread.

#include <memory>

namespace quorl {

class QuorlElement;
class QuorlSubscribeVariable;
class WebCompiler;
class WebNode;

struct LifecycleSlots {
    std::shared_ptr<QuorlElement> loading;
    std::shared_ptr<QuorlElement> error;
    std::shared_ptr<QuorlElement> ready;
};

// Records the `run:` body (warning when there is none to run) and compiles the first child.
WebNode* compileLifecycleWrapper(WebCompiler& compiler, QuorlElement& element, bool once);

// The slots of a data element by the `id` of its children (a later child with the same id wins);
// the ready slot falls back to the first child without an id. None when no child names a slot.
[[nodiscard]] std::unique_ptr<LifecycleSlots> lifecycleSlots(const QuorlElement& element);

// All three slots built into one `display: contents` box, loading shown and the others hidden,
// with the toggle the page script switches them by.
WebNode* clientLifecycleSlots(WebCompiler& compiler, const LifecycleSlots& slots,
                              const std::shared_ptr<QuorlSubscribeVariable>& loaded,
                              const std::shared_ptr<QuorlSubscribeVariable>& error);

} // namespace quorl
