#pragma once

// What one deep clone (a macro body copied into its expansion) carries along.

#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlFutureLoadingElement;
struct QuorlExpansionBudget;

struct CloneContext {
    // Counts every cloned element; absent for clones that no budget limits.
    std::shared_ptr<QuorlExpansionBudget> budget;
    // The copy of the element marked "child" met so far: where a macro use's child lines go.
    std::shared_ptr<QuorlElement> childMarked;
    // The last single- or multi-child element copied.
    std::shared_ptr<QuorlElement> lastContainer;

    // Macro uses copied by the clone. They are registered with their root only when the whole
    // clone succeeded, so an abandoned clone leaves no use behind that points into freed copies.
    std::vector<std::shared_ptr<QuorlFutureLoadingElement>> copiedUses;
    // How many clone() calls are running (the outermost one registers the copied uses).
    int nesting = 0;
};

} // namespace quorl
