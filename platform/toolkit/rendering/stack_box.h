#pragma once

// RenderStack paints its children on top of each other, the first at the bottom (Stack).
//
// Children without a position are laid out first, by `fit`: loosely (loose), tightly at the
// biggest size (expand) or with the stack's own constraints (passthrough); the stack is as big as
// the biggest of them (at least the minimum constraints), or as big as allowed when none exists.
// Positioned children are then laid out against the stack's size: an edge pair (left and right)
// fixes the width, as does `width`; an unfixed side is loose. A child placed by no edge on an
// axis is placed by `alignment`. Content reaching outside the stack is clipped unless
// clipBehavior is none.
//
// RenderIndexedStack lays out every child the same way but paints and hit-tests only the one at
// `index`; an index outside the children shows none.

#include "toolkit/foundation/alignment.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/container_box.h"

namespace tk {

enum class StackFit { loose, expand, passthrough };

class StackParentData : public BoxParentData {
public:
    std::optional<double> left, top, right, bottom, width, height;

    bool isPositioned() const { return left || top || right || bottom || width || height; }
    friend bool operator==(const StackParentData& a, const StackParentData& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
               a.width == b.width && a.height == b.height;
    }
};

class RenderStack : public ContainerRenderBox {
public:
    struct Config {
        AlignmentGeometry alignment = AlignmentDirectional::topStart();
        TextDirection textDirection = TextDirection::ltr;
        StackFit fit = StackFit::loose;
        Clip clipBehavior = Clip::hardEdge;

        friend bool operator==(const Config&, const Config&) = default;
    };

    const Config& config() const { return m_config; }
    void setConfig(const Config& config);
    bool hasVisualOverflow() const { return m_hasVisualOverflow; }

    void paint(PaintingContext& context, Offset offset) override;
    RenderKind kind() const override { return RenderKind::stack; }
    QString typeName() const override { return QStringLiteral("RenderStack"); }

protected:
    void setupParentData(RenderObject& child) override;
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    // Paints the children that show (all of them here).
    virtual void paintStack(PaintingContext& context, Offset offset);

private:
    using ChildLayouter = std::function<Size(RenderBox&, const BoxConstraints&)>;
    Size computeSize(const BoxConstraints& constraints, const ChildLayouter& layoutChild);
    double maxChildIntrinsic(const std::function<double(RenderBox&)>& childSize);

    Config m_config;
    bool m_hasVisualOverflow = false;
};

class RenderIndexedStack final : public RenderStack {
public:
    std::optional<int> index() const { return m_index; }
    // No index, or one outside the children, shows nothing.
    void setIndex(std::optional<int> index);
    // The child that shows, if any.
    RenderBox* shownChild() const;
    QString typeName() const override { return QStringLiteral("RenderIndexedStack"); }

protected:
    void paintStack(PaintingContext& context, Offset offset) override;
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;

private:
    std::optional<int> m_index = 0;
};

[[nodiscard]] StackParentData* stackParentData(const RenderObject& child);

} // namespace tk
