#pragma once

// The layout of a list tile's parts: an optional leading part, the title with an optional
// subtitle under it, and an optional trailing part, in one row (mirrored right to left).
//
// The tile is at least as tall as its line count asks (one, two or three lines; dense tiles
// lower), moved by the vertical visual density, and tall enough for its text plus the minimum
// vertical padding above and below. The text block is centred vertically; the leading and
// trailing parts follow the title alignment. The leading part takes at least minLeadingWidth;
// the gap separates it and the trailing part from the text.
//
// ListTileLayout is the multi-child view the ListTile builds; its children are the present parts
// in the order leading, title, subtitle, trailing.

#include "toolkit/foundation/text_direction.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/widgets/render_object_view.h"

namespace tk {

enum class ListTileTitleAlignment { threeLine, titleHeight, top, center, bottom };

class RenderListTile final : public ContainerRenderBox {
public:
    struct Config {
        bool hasLeading = false;
        bool hasSubtitle = false;
        bool hasTrailing = false;
        bool isThreeLine = false;
        bool isDense = false;
        // Logical pixels added to the height (4 per unit of vertical visual density).
        double densityAdjustment = 0;
        double horizontalTitleGap = 16;
        double minVerticalPadding = 8;
        double minLeadingWidth = 24;
        ListTileTitleAlignment titleAlignment = ListTileTitleAlignment::threeLine;
        TextDirection textDirection = TextDirection::ltr;

        friend bool operator==(const Config&, const Config&) = default;
    };

    const Config& config() const { return m_config; }
    void setConfig(const Config& config);
    // The height the tile's line count asks for, before its content.
    double defaultHeight() const;

    RenderKind kind() const override { return RenderKind::custom; }
    QString typeName() const override { return QStringLiteral("RenderListTile"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;

private:
    struct Parts {
        RenderBox* leading = nullptr;
        RenderBox* title = nullptr;
        RenderBox* subtitle = nullptr;
        RenderBox* trailing = nullptr;
    };
    struct Placement {
        Size size;
        Offset leading, title, subtitle, trailing;
    };
    using Sizer = std::function<Size(RenderBox&, const BoxConstraints&)>;

    Parts parts() const;
    Placement place(const BoxConstraints& constraints, const Sizer& sizeOf) const;
    double sideOffset(double tileHeight, double partHeight) const;
    double widthFor(double leading, double text, double trailing) const;

    Config m_config;
};

class ListTileLayout final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        RenderListTile::Config config{};
        // Present parts only: leading, title, subtitle, trailing, as config says.
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(ListTileLayout)
};

} // namespace tk
