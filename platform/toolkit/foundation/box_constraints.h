#pragma once

// The constraints a parent box gives a child: the child picks a size with
// minWidth <= width <= maxWidth and minHeight <= height <= maxHeight. A maximum may be infinite
// (unbounded); minimums are finite. Every operation here is total: bad input (NaN, negatives,
// crossing bounds) never produces undefined results, and sanitized() repairs constraints that
// come from documents.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"

#include <optional>

class QString;

namespace tk {

struct BoxConstraints {
    double minWidth = 0;
    double maxWidth = kInfinity;
    double minHeight = 0;
    double maxHeight = kInfinity;

    // Exactly this size.
    static BoxConstraints tight(Size size)
    {
        return {size.width, size.width, size.height, size.height};
    }
    // Exactly the given sides; an absent side is unconstrained.
    static BoxConstraints tightFor(std::optional<double> width = {},
                                   std::optional<double> height = {});
    // Exactly the given sides where they are finite; infinite sides are unconstrained.
    static BoxConstraints tightForFinite(double width = kInfinity, double height = kInfinity);
    // Any size up to this one.
    static BoxConstraints loose(Size size) { return {0, size.width, 0, size.height}; }
    // As big as possible: the given sides, or infinite ones.
    static BoxConstraints expand(std::optional<double> width = {},
                                 std::optional<double> height = {});

    bool hasBoundedWidth() const { return maxWidth < kInfinity; }
    bool hasBoundedHeight() const { return maxHeight < kInfinity; }
    bool hasInfiniteWidth() const { return minWidth >= kInfinity; }
    bool hasInfiniteHeight() const { return minHeight >= kInfinity; }
    bool hasTightWidth() const { return minWidth >= maxWidth; }
    bool hasTightHeight() const { return minHeight >= maxHeight; }
    bool isTight() const { return hasTightWidth() && hasTightHeight(); }
    // Non-negative minimums, maximums at least the minimums, nothing NaN. Minimums may be
    // infinite (SizedBox.expand asks for infinite room), but constraints applied to a box must
    // also have finite minimums (hasFiniteMinimums()).
    bool isNormalized() const;
    bool hasFiniteMinimums() const { return minWidth < kInfinity && minHeight < kInfinity; }

    Size biggest() const { return {constrainWidth(kInfinity), constrainHeight(kInfinity)}; }
    Size smallest() const { return {constrainWidth(0), constrainHeight(0)}; }

    double constrainWidth(double width) const;
    double constrainHeight(double height) const;
    Size constrain(Size size) const
    {
        return {constrainWidth(size.width), constrainHeight(size.height)};
    }
    // The largest size within the constraints with the aspect ratio of `size`, used where a box
    // has a preferred shape (images); falls back to constrain() when no such size exists.
    Size constrainSizeAndAttemptToPreserveAspectRatio(Size size) const;

    // These constraints limited to `other`: each bound clamped into other's range.
    BoxConstraints enforce(const BoxConstraints& other) const;
    // Room left inside the insets; never negative.
    BoxConstraints deflate(const EdgeInsets& insets) const;
    // The same maximums with zero minimums.
    BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
    // The given sides made tight, limited to these constraints.
    BoxConstraints tighten(std::optional<double> width = {},
                           std::optional<double> height = {}) const;
    BoxConstraints widthConstraints() const { return {minWidth, maxWidth, 0, kInfinity}; }
    BoxConstraints heightConstraints() const { return {0, kInfinity, minHeight, maxHeight}; }
    BoxConstraints flipped() const { return {minHeight, maxHeight, minWidth, maxWidth}; }
    BoxConstraints normalize() const;

    // Repairs values that documents can produce: a NaN or negative minimum becomes 0; a NaN or
    // negative maximum becomes infinite; a maximum below its minimum becomes the minimum. Equal
    // to *this when isNormalized().
    BoxConstraints sanitized() const;

    QString toString() const;

    friend constexpr bool operator==(const BoxConstraints&, const BoxConstraints&) = default;
};

} // namespace tk
