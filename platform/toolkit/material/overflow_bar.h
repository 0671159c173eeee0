#pragma once

// OverflowBar: its children in a row, `spacing` apart and placed by `alignment`, when they fit
// the width; otherwise one under the other, `overflowSpacing` apart, each placed across by
// `overflowAlignment` (the end by default, as dialog actions stack). The row is as tall as its
// tallest child, which the others are centred on.

#include "toolkit/foundation/text_direction.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/flex_box.h"
#include "toolkit/widgets/render_object_view.h"

namespace tk {

enum class OverflowBarAlignment { start, end, center };

class RenderOverflowBar final : public ContainerRenderBox {
public:
    struct Config {
        double spacing = 0;
        MainAxisAlignment alignment = MainAxisAlignment::start;
        double overflowSpacing = 0;
        OverflowBarAlignment overflowAlignment = OverflowBarAlignment::start;
        VerticalDirection overflowDirection = VerticalDirection::down;
        TextDirection textDirection = TextDirection::ltr;

        friend bool operator==(const Config&, const Config&) = default;
    };

    const Config& config() const { return m_config; }
    void setConfig(const Config& config);
    // After layout: whether the children overflowed into a column.
    bool overflowed() const { return m_overflowed; }

    RenderKind kind() const override { return RenderKind::custom; }
    QString typeName() const override { return QStringLiteral("RenderOverflowBar"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    using Sizer = std::function<Size(RenderBox&, const BoxConstraints&)>;
    // Sizes the children and returns the bar's size and each child's offset.
    Size arrange(const BoxConstraints& constraints, const Sizer& sizeOf,
                 std::vector<Offset>* offsets, bool* overflowed) const;
    double spacing() const;
    double overflowSpacing() const;

    Config m_config;
    bool m_overflowed = false;
};

class OverflowBar final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        double spacing = 0;
        MainAxisAlignment alignment = MainAxisAlignment::start;
        double overflowSpacing = 0;
        OverflowBarAlignment overflowAlignment = OverflowBarAlignment::start;
        VerticalDirection overflowDirection = VerticalDirection::down;
        // The ambient Directionality when absent.
        std::optional<TextDirection> textDirection{};
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(OverflowBar)
};

} // namespace tk
