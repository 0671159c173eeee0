#pragma once

// The recorded picture of a repaint boundary. A display list refers to the layer, not to the
// picture, so when the boundary repaints it replaces the layer's picture and the display lists
// around it stay valid without being recorded again.
//
// Owned jointly (shared_ptr) by the boundary's render object and the display lists that draw it.

#include "toolkit/foundation/geometry.h"

#include <memory>
#include <optional>

namespace tk {

class DisplayList;

class PictureLayer {
public:
    const std::shared_ptr<const DisplayList>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<const DisplayList> picture) { m_picture = std::move(picture); }

    // The bounds the list that draws this layer recorded with the draw, in the layer's own
    // coordinates: the rasteriser leaves out what the picture draws beyond them.
    const std::optional<Rect>& drawnBounds() const { return m_drawnBounds; }
    void setDrawnBounds(Rect bounds) { m_drawnBounds = bounds; }

private:
    std::shared_ptr<const DisplayList> m_picture;
    std::optional<Rect> m_drawnBounds;
};

} // namespace tk
