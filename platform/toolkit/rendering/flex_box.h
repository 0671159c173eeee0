#pragma once

// RenderFlex lays its children out in one line along the main axis (Row, Column, Flex):
//
// 1. Children without a flex factor get unbounded room on the main axis and the cross-axis room
//    (tight when the cross alignment is stretch, loose otherwise).
// 2. What is left of the main axis, less the spacing between children, is shared among flexible
//    children by their factors; a tight fit makes a child take its whole share, a loose one lets
//    it take less.
// 3. The box is as long as allowed (MainAxisSize::max on a bounded axis) or as its children
//    (MainAxisSize::min); it is as thick as its thickest child, or the baseline-aligned extent.
// 4. Free main-axis space is placed by the main-axis alignment; each child is placed on the cross
//    axis by the cross alignment. The text direction orders a horizontal main axis (and a
//    vertical cross axis), the vertical direction the other.
//
// Report and carry on: a flexible child on an unbounded main axis is laid out as if it had no
// flex; children longer than the box overflow it (reported once until they fit again) and are
// clipped only when clipBehavior asks.

#include "toolkit/foundation/axis.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/container_box.h"

namespace tk {

enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class MainAxisSize { min, max };
enum class CrossAxisAlignment { start, end, center, stretch, baseline };
// How a flexible child fills its share: all of it (tight) or at most all of it (loose).
enum class FlexFit { tight, loose };

class FlexParentData : public BoxParentData {
public:
    // 0 = not flexible.
    int flex = 0;
    FlexFit fit = FlexFit::tight;
};

class RenderFlex final : public ContainerRenderBox {
public:
    struct Config {
        Axis direction = Axis::horizontal;
        MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
        MainAxisSize mainAxisSize = MainAxisSize::max;
        CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
        TextDirection textDirection = TextDirection::ltr;
        VerticalDirection verticalDirection = VerticalDirection::down;
        // Needed by CrossAxisAlignment::baseline; alphabetic when absent.
        std::optional<TextBaseline> textBaseline{};
        Clip clipBehavior = Clip::none;
        // Room between neighbouring children; NaN or negative counts as 0.
        double spacing = 0;

        friend bool operator==(const Config&, const Config&) = default;
    };

    const Config& config() const { return m_config; }
    void setConfig(const Config& config);
    // How far the children overflow the box on the main axis (0 when they fit).
    double overflow() const { return m_overflow; }

    void paint(PaintingContext& context, Offset offset) override;
    RenderKind kind() const override { return RenderKind::flex; }
    QString typeName() const override { return QStringLiteral("RenderFlex"); }

protected:
    void setupParentData(RenderObject& child) override;
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;

private:
    struct Sizes;
    using ChildLayouter = std::function<Size(RenderBox&, const BoxConstraints&)>;

    Sizes computeSizes(const BoxConstraints& constraints, const ChildLayouter& layoutChild,
                       bool withBaselines);
    double intrinsicSize(Axis sizingDirection, double extent,
                         const std::function<double(RenderBox&, double)>& childSize);
    int effectiveFlex(const RenderBox& child, bool mainAxisBounded);
    double mainSize(Size s) const;
    double crossSize(Size s) const;
    double spacing() const;
    void reportOverflow();

    Config m_config;
    double m_overflow = 0;
    bool m_overflowReported = false;
    bool m_unboundedFlexReported = false;
};

// The flex parent data of a child of a flex box.
[[nodiscard]] FlexParentData* flexParentData(const RenderObject& child);

} // namespace tk
