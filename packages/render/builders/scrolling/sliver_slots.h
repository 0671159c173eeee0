#pragma once

// Where slivers and ordinary views meet: the slivers of a viewport or a sliver group, and the
// single child of an element whose child must be a sliver (SliverPadding) or must be an ordinary
// view (SliverToBoxAdapter).
//
// Whether a child element is a sliver is decided against the engine's one register, the one
// that builds the document (plug-in builders included).
//
// Engine thread only (runs during builds).

#include "render/builder_kinds.h"

#include <vector>

namespace quorl {

// The views of the child elements in order as slivers: a child without a view is left out, one
// that is not a sliver is put into a box-to-sliver adapter.
[[nodiscard]] std::vector<tk::ViewPtr>
quorlBuildSlivers(const std::vector<QuorlElementRef>& children);

// The child where a sliver must stand: an ordinary view is put into a box-to-sliver adapter (and
// reported); null stays null.
[[nodiscard]] tk::ViewPtr quorlSliverChild(const tk::ViewPtr& child, const QString& elementName);

// The child where an ordinary view must stand: a sliver is replaced by a box whose layout fails
// with a contained layout error (reported, and shown as the failure placeholder); null stays null.
[[nodiscard]] tk::ViewPtr quorlBoxChild(const tk::ViewPtr& child, const QString& elementName);

} // namespace quorl
