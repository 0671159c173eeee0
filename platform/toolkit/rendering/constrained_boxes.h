#pragma once

// Boxes that change the constraints their child gets: extra constraints (ConstrainedBox and the
// SizedBox forms), limits under unbounded constraints, a fixed aspect ratio, a fraction of the
// available room, no constraints at all, overriding constraints, and the intrinsic size.

#include "toolkit/foundation/axis.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/single_child_box.h"

namespace tk {

// ConstrainedBox, SizedBox: the child gets the extra constraints limited to the incoming ones.
class RenderConstrainedBox final : public RenderProxyBox {
public:
    const BoxConstraints& additionalConstraints() const { return m_additional; }
    // NaN, negative or crossing values are repaired (reported).
    void setAdditionalConstraints(const BoxConstraints& constraints);
    QString typeName() const override { return QStringLiteral("RenderConstrainedBox"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    BoxConstraints m_additional;
};

// LimitedBox: limits the maximums only where the incoming constraints are unbounded.
class RenderLimitedBox final : public RenderProxyBox {
public:
    void setMaxWidth(double maxWidth);
    void setMaxHeight(double maxHeight);
    QString typeName() const override { return QStringLiteral("RenderLimitedBox"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    BoxConstraints limited(const BoxConstraints& constraints) const;

    double m_maxWidth = kInfinity;
    double m_maxHeight = kInfinity;
};

// AspectRatio: the largest size with width / height = ratio that the constraints allow.
class RenderAspectRatio final : public RenderProxyBox {
public:
    // A ratio that is not finite and positive is reported and replaced by 1.
    void setAspectRatio(double ratio);
    double aspectRatio() const { return m_ratio; }
    QString typeName() const override { return QStringLiteral("RenderAspectRatio"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    Size applyAspectRatio(const BoxConstraints& constraints) const;

    double m_ratio = 1.0;
};

// FractionallySizedBox: the child gets a fraction of the maximum room; this box is as big as
// allowed.
class RenderFractionallySizedOverflowBox final : public RenderAligningShiftedBox {
public:
    void setWidthFactor(std::optional<double> factor);
    void setHeightFactor(std::optional<double> factor);
    QString typeName() const override
    {
        return QStringLiteral("RenderFractionallySizedOverflowBox");
    }

protected:
    bool sizedByParent() const override { return true; }
    Size computeDryLayout(const BoxConstraints& constraints) override;
    void performLayout() override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    BoxConstraints childConstraints(const BoxConstraints& constraints) const;

    std::optional<double> m_widthFactor;
    std::optional<double> m_heightFactor;
};

// UnconstrainedBox: the child lays out without constraints (or keeps those of one axis) and may
// overflow this box, which is as small as the incoming constraints allow around it.
class RenderConstraintsTransformBox final : public RenderAligningShiftedBox {
public:
    // The axis whose incoming constraints the child keeps, if any.
    void setConstrainedAxis(std::optional<Axis> axis);
    void setClipBehavior(Clip clip);
    bool hasOverflow() const;
    QString typeName() const override { return QStringLiteral("RenderConstraintsTransformBox"); }
    void paint(PaintingContext& context, Offset offset) override;

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    BoxConstraints childConstraints(const BoxConstraints& constraints) const;

    std::optional<Axis> m_axis;
    Clip m_clip = Clip::none;
};

// OverflowBox: the child gets constraints that override the incoming ones where given; this box
// is as big as allowed.
class RenderConstrainedOverflowBox final : public RenderAligningShiftedBox {
public:
    void setOverrides(std::optional<double> minWidth, std::optional<double> maxWidth,
                      std::optional<double> minHeight, std::optional<double> maxHeight);
    QString typeName() const override { return QStringLiteral("RenderConstrainedOverflowBox"); }

protected:
    bool sizedByParent() const override { return true; }
    Size computeDryLayout(const BoxConstraints& constraints) override;
    void performLayout() override;

private:
    BoxConstraints childConstraints(const BoxConstraints& constraints) const;

    std::optional<double> m_minWidth, m_maxWidth, m_minHeight, m_maxHeight;
};

// IntrinsicWidth: the child is made as wide as its maximum intrinsic width (rounded up to a
// multiple of stepWidth), and optionally as high as its intrinsic height (stepHeight).
class RenderIntrinsicWidth final : public RenderProxyBox {
public:
    void setStepWidth(std::optional<double> step);
    void setStepHeight(std::optional<double> step);
    QString typeName() const override { return QStringLiteral("RenderIntrinsicWidth"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    BoxConstraints childConstraints(const BoxConstraints& constraints);

    std::optional<double> m_stepWidth;
    std::optional<double> m_stepHeight;
};

// IntrinsicHeight: the child is made as high as its maximum intrinsic height.
class RenderIntrinsicHeight final : public RenderProxyBox {
public:
    QString typeName() const override { return QStringLiteral("RenderIntrinsicHeight"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;

private:
    BoxConstraints childConstraints(const BoxConstraints& constraints);
};

} // namespace tk
