#pragma once

// RenderWrap lays its children out in runs: along the main axis while they fit, then in a new run
// further along the cross axis (Wrap). Children get the main-axis room loosely and no cross-axis
// limit. Alignment places children within a run, runAlignment places the runs within the box and
// crossAxisAlignment places each child within its run's thickness.

#include "toolkit/foundation/axis.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/container_box.h"

namespace tk {

enum class WrapAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class WrapCrossAlignment { start, end, center };

class RenderWrap final : public ContainerRenderBox {
public:
    struct Config {
        Axis direction = Axis::horizontal;
        WrapAlignment alignment = WrapAlignment::start;
        // Between children of a run, and between runs; NaN or negative counts as 0.
        double spacing = 0;
        WrapAlignment runAlignment = WrapAlignment::start;
        double runSpacing = 0;
        WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
        TextDirection textDirection = TextDirection::ltr;
        VerticalDirection verticalDirection = VerticalDirection::down;
        Clip clipBehavior = Clip::none;

        friend bool operator==(const Config&, const Config&) = default;
    };

    const Config& config() const { return m_config; }
    void setConfig(const Config& config);

    void paint(PaintingContext& context, Offset offset) override;
    RenderKind kind() const override { return RenderKind::wrap; }
    QString typeName() const override { return QStringLiteral("RenderWrap"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    struct Run {
        double mainExtent = 0;
        double crossExtent = 0;
        std::vector<RenderBox*> children;
    };
    using ChildLayouter = std::function<Size(RenderBox&, const BoxConstraints&)>;

    std::vector<Run> breakRuns(const BoxConstraints& constraints, const ChildLayouter& layoutChild,
                               std::vector<Size>* childSizes);
    Size sizeOfRuns(const std::vector<Run>& runs, const BoxConstraints& constraints) const;
    double spacing() const;
    double runSpacing() const;

    Config m_config;
    bool m_hasOverflow = false;
};

} // namespace tk
