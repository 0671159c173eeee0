#pragma once

// Slot children of the overlay and dialog elements: the child with an id, every child with an
// id, every child without one, each built through the pipeline. Ids are compared as written
// (a variable is not read). Engine thread only, during builds.

#include "render/builder_kinds.h"

#include <QString>

#include <memory>
#include <vector>

namespace tk {
class ShapeBorder;
}

namespace quorl {

// The view of the first child whose id is `id`, or null (no such child, or it yields no view).
[[nodiscard]] tk::ViewPtr quorlSlotView(const std::vector<QuorlElementRef>& children,
                                        const QString& id);
// The views of the children whose id is `id`, in document order, leaving out those that yield
// no view.
[[nodiscard]] std::vector<tk::ViewPtr> quorlSlotViews(const std::vector<QuorlElementRef>& children,
                                                      const QString& id);
// The views of the children whose id is not `id`, in document order, leaving out those that
// yield no view.
[[nodiscard]] std::vector<tk::ViewPtr>
quorlViewsExceptSlot(const std::vector<QuorlElementRef>& children, const QString& id);
// Whether the child's written id is `id`.
[[nodiscard]] bool quorlHasSlotId(const QuorlElementRef& child, const QString& id);

// The outlined border under "shape", or null.
[[nodiscard]] std::shared_ptr<const tk::ShapeBorder> quorlShapeParam(const QuorlParams& params);

} // namespace quorl
