#pragma once

// The recorded picture of a repaint boundary. A display list refers to the layer, not to the
// picture, so when the boundary repaints it replaces the layer's picture and the display lists
// around it stay valid without being recorded again.
//
// Owned jointly (shared_ptr) by the boundary's render object and the display lists that draw it.

#include <memory>

namespace tk {

class DisplayList;

class PictureLayer {
public:
    const std::shared_ptr<const DisplayList>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<const DisplayList> picture) { m_picture = std::move(picture); }

private:
    std::shared_ptr<const DisplayList> m_picture;
};

} // namespace tk
