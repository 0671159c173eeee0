#pragma once

// The box protocol, in full:
//
// 1. Constraints go down. A parent calls child.layout(constraints, parentUsesSize). The child must
//    choose a size within the constraints (minWidth <= width <= maxWidth, the same for height).
// 2. Sizes come up. The child stores its size with setSize() in performLayout() (or
//    performResize() when sizedByParent(): its size then depends on the constraints alone).
//    If the parent reads the child's size, it passes parentUsesSize = Yes; then a change of the
//    child's layout relays out the parent too.
// 3. The parent places the child: it writes the child's offset into the child's BoxParentData,
//    and paints and hit-tests the child at that offset.
//
// Relayout boundaries: a box is its own boundary when its parent ignores its size, when it is
// sized by its parent, when its constraints are tight, or when it is the root; markNeedsLayout()
// stops there. Layout returns at once when the box is clean and the constraints are unchanged.
//
// Speculative queries do not lay anything out and are cached until markNeedsLayout(): intrinsic
// sizes (minIntrinsicWidth(height) ... maxIntrinsicHeight(width)), dryLayout(constraints) and
// distanceToBaseline(). Subclasses override the protected compute...() functions.
//
// Robustness instead of assertions: constraints that are not normalised (NaN, negative, crossing)
// are repaired and a size that is non-finite, negative or outside the constraints is corrected to
// a sane one; each is reported once per box (IssueKind::Layout), and layout carries on.

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/text_baseline.h"
#include "toolkit/rendering/render_object.h"

#include <map>
#include <memory>
#include <optional>

namespace tk {

enum class ParentUsesSize { No, Yes };

class BoxParentData : public ParentData {
public:
    // Where the child's top-left corner lies in the parent's coordinates.
    Offset offset;
};

class RenderBox;

// A hit-test result for boxes: entries carry the transform from root to box coordinates.
class BoxHitTestResult : public HitTestResult {
public:
    // Tests a child placed at `offset`; `position` is in the parent's coordinates.
    bool addWithPaintOffset(Offset offset, Offset position,
                            const std::function<bool(BoxHitTestResult&, Offset)>& hitTest);
    // Tests a child painted through `transform` (parent to child is its inverse); a singular
    // transform hits nothing.
    bool addWithPaintTransform(const Matrix4& transform, Offset position,
                               const std::function<bool(BoxHitTestResult&, Offset)>& hitTest);
};

class RenderBox : public RenderObject {
public:
    RenderBox();
    ~RenderBox() override;

    const RenderBox* asRenderBox() const final { return this; }

    // Layout
    void layout(const BoxConstraints& constraints,
                ParentUsesSize parentUsesSize = ParentUsesSize::No);
    const BoxConstraints& constraints() const { return m_constraints; }
    bool hasSize() const { return m_hasSize; }
    Size size() const { return m_size; }
    // True when the size depends only on the constraints (performResize() computes it).
    virtual bool sizedByParent() const { return false; }

    // Speculative layout, cached
    double minIntrinsicWidth(double height);
    double maxIntrinsicWidth(double height);
    double minIntrinsicHeight(double width);
    double maxIntrinsicHeight(double width);
    Size dryLayout(const BoxConstraints& constraints);
    // The distance from the top of the box to the baseline, if the box has one.
    std::optional<double> distanceToBaseline(TextBaseline baseline);

    // Hit testing: children first, then the box itself. `position` is in this box's coordinates.
    virtual bool hitTest(BoxHitTestResult& result, Offset position);
    // Whether a hit test may find this box, or what it paints, outside its own size. Boxes test
    // their size first, as hitTest() does; those that paint their child elsewhere (transforms,
    // translations, followers of a leader) say so here.
    virtual bool hitsOutsideSize() const { return false; }
    // Whether a hit test at `position` (in this box's coordinates) can find anything: a parent
    // passes over the children it cannot hit without testing them.
    bool mayBeHitAt(Offset position) const
    {
        return hitsOutsideSize() || (m_hasSize && m_size.contains(position));
    }

    // Position of this box in the root's coordinates (through parent offsets and transforms).
    Matrix4 transformToRoot() const;
    // How a child's coordinates map to this box's (its offset; transforms add to it).
    virtual void applyPaintTransform(const RenderBox& child, Matrix4& transform) const;
    void applyChildPaintTransform(const RenderObject& child, Matrix4& transform) const override;

    Rect paintBounds() const override { return Rect::fromOffsetAndSize({}, m_size); }

protected:
    // Subclasses
    virtual void performResize();
    void performLayout() override;
    virtual Size computeDryLayout(const BoxConstraints& constraints);
    virtual double computeMinIntrinsicWidth(double height);
    virtual double computeMaxIntrinsicWidth(double height);
    virtual double computeMinIntrinsicHeight(double width);
    virtual double computeMaxIntrinsicHeight(double width);
    virtual std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline);
    virtual bool hitTestSelf(Offset position);
    virtual bool hitTestChildren(BoxHitTestResult& result, Offset position);

    // Stores the size chosen in performLayout(), corrected (and reported once) when it is not
    // finite, negative or outside the constraints.
    void setSize(Size size);
    void setupParentData(RenderObject& child) override;
    static BoxParentData& boxParentData(const RenderBox& child);

    bool clearLayoutCaches() override;
    void useFailureSize() override;

private:
    enum class IntrinsicKind { minWidth, maxWidth, minHeight, maxHeight };
    struct Caches;

    double cachedIntrinsic(IntrinsicKind kind, double argument);
    Caches& caches();

    BoxConstraints m_constraints;
    Size m_size;
    bool m_hasSize = false;
    bool m_sizeReported = false;
    bool m_constraintsReported = false;
    std::unique_ptr<Caches> m_caches;
};

} // namespace tk
