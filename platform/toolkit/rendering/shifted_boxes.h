#pragma once

// Boxes that place their one child at an offset: padding, alignment (Align, Center), a baseline,
// and a layout computed by a delegate.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/rendering/single_child_box.h"

#include <memory>

namespace tk {

// Insets its child; negative or NaN insets count as zero (reported).
class RenderPadding final : public RenderShiftedBox {
public:
    const EdgeInsetsGeometry& padding() const { return m_padding; }
    void setPadding(const EdgeInsetsGeometry& padding);
    void setTextDirection(TextDirection direction);
    QString typeName() const override { return QStringLiteral("RenderPadding"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    EdgeInsets resolved() const;

    EdgeInsetsGeometry m_padding;
    TextDirection m_textDirection = TextDirection::ltr;
};

// Align and Center: the child may be any size up to the constraints; this box is as big as
// possible, or the child's size times a factor when a factor is given or the axis is unbounded.
class RenderPositionedBox final : public RenderAligningShiftedBox {
public:
    void setWidthFactor(std::optional<double> factor);
    void setHeightFactor(std::optional<double> factor);
    QString typeName() const override { return QStringLiteral("RenderPositionedBox"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    Size sizeFor(const BoxConstraints& constraints, std::optional<Size> childSize) const;

    std::optional<double> m_widthFactor;
    std::optional<double> m_heightFactor;
};

// Places the child so that its baseline lies `baseline` pixels below the top of this box; a
// child without a baseline is treated as having it at its bottom.
class RenderBaselineBox final : public RenderShiftedBox {
public:
    void setBaseline(double baseline);
    void setBaselineType(TextBaseline type);
    QString typeName() const override { return QStringLiteral("RenderBaseline"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    double m_baseline = 0;
    TextBaseline m_type = TextBaseline::alphabetic;
};

// Decides the size of a CustomSingleChildLayout, the child's constraints and its position.
class SingleChildLayoutDelegate {
public:
    virtual ~SingleChildLayoutDelegate();
    virtual Size getSize(const BoxConstraints& constraints) { return constraints.biggest(); }
    virtual BoxConstraints getConstraintsForChild(const BoxConstraints& constraints)
    {
        return constraints;
    }
    virtual Offset getPositionForChild(Size size, Size childSize)
    {
        (void)size;
        (void)childSize;
        return {};
    }
    // Whether a new delegate lays out differently from `old` (a delegate of the same kind).
    virtual bool shouldRelayout(const SingleChildLayoutDelegate& old) const = 0;
};

class RenderCustomSingleChildLayoutBox final : public RenderShiftedBox {
public:
    void setDelegate(std::shared_ptr<SingleChildLayoutDelegate> delegate);
    QString typeName() const override { return QStringLiteral("RenderCustomSingleChildLayoutBox"); }

protected:
    bool sizedByParent() const override { return true; }
    Size computeDryLayout(const BoxConstraints& constraints) override;
    void performLayout() override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    std::shared_ptr<SingleChildLayoutDelegate> m_delegate;
};

} // namespace tk
