#pragma once

// The item templates of the lazy lists and grids, and the views made from them.
//
// A template is a macro definition child ("@Macros id:itemBuilder index:0"); the list makes one
// instance per index it needs, as a QuorlMacrosBuilder with {"index": i}. The instance views are
// kept per template and position while the toolkit holds them, so a list that builds again (a
// reactive parameter changed, the keep-visible index moved) hands the same view to the same
// position and the toolkit leaves that item's subtree alone; the lazy sliver puts each item in a
// repaint boundary of its own, so only new items record pictures. Positions whose items were
// scrolled away and dropped are forgotten.
//
// Engine thread only; the kept views live in the engine's context.

#include "render/builder_kinds.h"

#include "toolkit/widgets/view.h"

#include <memory>
#include <vector>

namespace quorl {

class QuorlMacrosElement;

using QuorlTemplateRef = std::shared_ptr<QuorlMacrosElement>;

struct QuorlListTemplates {
    QuorlTemplateRef item;
    QuorlTemplateRef separator;
};

// The item template: the first macro definition whose written "id" is "itemBuilder", else the
// first macro definition of all. The separator template: the first whose "id" is
// "separatorBuilder" (no fallback; it may be the item template too).
[[nodiscard]] QuorlListTemplates
quorlSelectListTemplates(const std::vector<QuorlElementRef>& children);

// The instance of the template for the index, the same view while the toolkit holds it.
[[nodiscard]] tk::ViewPtr quorlTemplateInstance(const QuorlTemplateRef& templateElement, int index);

} // namespace quorl
