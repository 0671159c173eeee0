#pragma once

// What holds a list of child slivers: the viewport and the sliver groups. The multi-child element
// links the render objects of its child views through this, whichever of them it builds.

#include <cstddef>
#include <vector>

namespace tk {

class RenderSliver;

class SliverContainer {
public:
    virtual ~SliverContainer() = default;

    virtual const std::vector<RenderSliver*>& children() const = 0;
    virtual void insertChild(RenderSliver& child, std::size_t index) = 0;
    virtual void removeChild(RenderSliver& child) = 0;
    // The same children in a new order.
    virtual void setChildOrder(const std::vector<RenderSliver*>& order) = 0;
};

} // namespace tk
