#pragma once

// How far a viewport has scrolled, as the viewport sees it. The scroll position of a scrollable
// implements it; a fixed offset serves viewports that never scroll. The viewport tells the offset
// its own extent and the extent of its content after each layout; when the offset does not accept
// them (it moved to stay in range), the viewport lays out again. It listens for changes and lays
// out again when the pixels move.
//
// Used on the engine's thread only.

#include "toolkit/rendering/sliver.h"

#include "async/notifier.h"

namespace tk {

class ViewportOffset : public quorl::ChangeNotifier {
public:
    ~ViewportOffset() override;

    virtual double pixels() const = 0;
    virtual bool hasPixels() const { return true; }
    // The viewport's main-axis extent; false when the offset changed in response.
    virtual bool applyViewportDimension(double viewportDimension) = 0;
    // The range the offset may take; false when the offset changed in response.
    virtual bool applyContentDimensions(double minScrollExtent, double maxScrollExtent) = 0;
    // Moves the offset without notifying, during layout (a sliver corrected an estimate).
    virtual void correctBy(double correction) = 0;
    virtual ScrollDirection userScrollDirection() const { return ScrollDirection::idle; }
};

class FixedViewportOffset final : public ViewportOffset {
public:
    explicit FixedViewportOffset(double pixels = 0)
        : m_pixels(pixels)
    {}
    double pixels() const override { return m_pixels; }
    bool applyViewportDimension(double) override { return true; }
    bool applyContentDimensions(double, double) override { return true; }
    void correctBy(double correction) override { m_pixels += correction; }

private:
    double m_pixels;
};

} // namespace tk
