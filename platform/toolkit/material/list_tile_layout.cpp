/*
 * Sizes and positions the parts of a list row. The children come as a flat list, and the config's
 * flags tell which child is which part. One placement routine does the geometry and takes the way
 * to measure a child as a parameter, so real layout and dry layout share the same arithmetic; the
 * intrinsic sizes reuse its width sum or the dry layout. The view at the end creates the render
 * object and passes later configs to it.
 */
#include "toolkit/material/list_tile_layout.h"

#include "toolkit/material/material_metrics.h"

#include <algorithm>

namespace tk {

void RenderListTile::setConfig(const Config& config)
{
    // An equal config returns early, so a rebuild that changes nothing here causes no new layout.
    if (config == m_config)
        return;
    m_config = config;
    markNeedsLayout();
}

// Hands out the children in order, skipping the parts the flags rule out. With no leading part but
// a subtitle and a trailing one, children 0, 1 and 2 are title, subtitle and trailing.
RenderListTile::Parts RenderListTile::parts() const
{
    Parts p;
    std::size_t i = 0;
    // Running out of children yields null, so callers check each part before using it.
    const auto next = [&]() -> RenderBox* {
        return i < children().size() ? children()[i++] : nullptr;
    };
    if (m_config.hasLeading)
        p.leading = next();
    p.title = next();
    if (m_config.hasSubtitle)
        p.subtitle = next();
    if (m_config.hasTrailing)
        p.trailing = next();
    return p;
}

// The three-line flag is tested first and counts even without a subtitle.
double RenderListTile::defaultHeight() const
{
    double height;
    if (m_config.isThreeLine)
        height =
            m_config.isDense ? m3::kListTileDenseThreeLineHeight : m3::kListTileThreeLineHeight;
    else if (m_config.hasSubtitle)
        height = m_config.isDense ? m3::kListTileDenseTwoLineHeight : m3::kListTileTwoLineHeight;
    else
        height = m_config.isDense ? m3::kListTileDenseOneLineHeight : m3::kListTileOneLineHeight;
    // A strongly negative density could push the height below zero, hence the clamp; 50 with an
    // adjustment of -8 gives 42.
    return std::max(0.0, height + m_config.densityAdjustment);
}

// The top edge of a leading or trailing part. In a tile 80 high with a part 24 high and a minimum
// padding of 8, centred gives 28, top 8 and bottom 48.
double RenderListTile::sideOffset(double tileHeight, double partHeight) const
{
    const double centred = (tileHeight - partHeight) / 2;
    const double top = m_config.minVerticalPadding;
    switch (m_config.titleAlignment) {
    case ListTileTitleAlignment::threeLine:
        return m_config.isThreeLine ? top : centred;
    case ListTileTitleAlignment::titleHeight:
        // The comparison is strict: a tile exactly at the threshold still centres its side parts.
        return tileHeight > m3::kListTileTallThreshold ? m3::kListTileTallTopOffset : centred;
    case ListTileTitleAlignment::top:
        return top;
    case ListTileTitleAlignment::center:
        return centred;
    case ListTileTitleAlignment::bottom:
        return tileHeight - partHeight - m_config.minVerticalPadding;
    }
    return centred;
}

// Adds up the row's width, giving the leading part at least its minimum slot. With leading 24,
// minimum 40, gap 16, text 100 and trailing 30 the sum is 100 + 56 + 46 = 202.
double RenderListTile::widthFor(double leading, double text, double trailing) const
{
    double width = text;
    if (m_config.hasLeading)
        width += std::max(leading, m_config.minLeadingWidth) + m_config.horizontalTitleGap;
    if (m_config.hasTrailing)
        width += trailing + m_config.horizontalTitleGap;
    return width;
}

// Computes the tile's size and the part offsets without storing anything. The side parts are
// measured first because the text gets the width they leave: at 300 wide, with a leading slot of
// 40, a trailing part of 30 and gaps of 16, the text may take 300 - 56 - 46 = 198.
RenderListTile::Placement RenderListTile::place(const BoxConstraints& constraints,
                                                const Sizer& sizeOf) const
{
    const Parts p = parts();
    const double maxWidth = constraints.maxWidth;
    const BoxConstraints loose{0, maxWidth, 0, kInfinity};
    const Size leading = p.leading ? sizeOf(*p.leading, loose) : Size{};
    const Size trailing = p.trailing ? sizeOf(*p.trailing, loose) : Size{};
    const double textStart =
        p.leading ? std::max(leading.width, m_config.minLeadingWidth) + m_config.horizontalTitleGap
                  : 0;
    const double textEnd = p.trailing ? trailing.width + m_config.horizontalTitleGap : 0;
    // Side parts that use up the whole width leave the text 0 rather than a negative maximum.
    const double textWidth =
        std::isfinite(maxWidth) ? std::max(0.0, maxWidth - textStart - textEnd) : kInfinity;
    const BoxConstraints textConstraints{0, textWidth, 0, kInfinity};
    const Size title = p.title ? sizeOf(*p.title, textConstraints) : Size{};
    const Size subtitle = p.subtitle ? sizeOf(*p.subtitle, textConstraints) : Size{};

    const double textHeight = title.height + subtitle.height;
    // The vertical padding is added to the text alone. Text of 44 with a padding of 8 needs 60 and
    // outgrows a default of 56, whereas a side part counts with its bare height.
    const double height = std::max({defaultHeight(), textHeight + 2 * m_config.minVerticalPadding,
                                    leading.height, trailing.height});
    // A bounded tile fills the width it is offered; an unbounded one shrinks to its content, as
    // wide as the longer of title and subtitle needs.
    const double width =
        std::isfinite(maxWidth)
            ? maxWidth
            : widthFor(leading.width, std::max(title.width, subtitle.width), trailing.width);
    Placement out;
    // The constraints may change the wanted size, so the offsets below are worked out from the
    // constrained one.
    out.size = constraints.constrain({width, height});
    const double w = out.size.width;
    const double h = out.size.height;
    const bool rtl = m_config.textDirection == TextDirection::rtl;
    // Offsets are written for left to right and mirrored here. In a row 300 wide, a title 100 wide
    // starting at 56 moves to 300 - 56 - 100 = 144.
    const auto x = [&](double left, double partWidth) { return rtl ? w - left - partWidth : left; };
    // Title and subtitle are centred as one block; titleAlignment moves just the side parts.
    const double textTop = (h - textHeight) / 2;
    out.title = {x(textStart, title.width), textTop};
    out.subtitle = {x(textStart, subtitle.width), textTop + title.height};
    out.leading = {x(0, leading.width), sideOffset(h, leading.height)};
    out.trailing = {x(w - trailing.width, trailing.width), sideOffset(h, trailing.height)};
    return out;
}

void RenderListTile::performLayout()
{
    // The children's sizes feed into the tile's own size and offsets, so they are laid out with
    // ParentUsesSize::Yes.
    const Placement placement = place(constraints(), [](RenderBox& box, const BoxConstraints& c) {
        box.layout(c, ParentUsesSize::Yes);
        return box.size();
    });
    const Parts p = parts();
    if (p.leading)
        setChildOffset(*p.leading, placement.leading);
    if (p.title)
        setChildOffset(*p.title, placement.title);
    if (p.subtitle)
        setChildOffset(*p.subtitle, placement.subtitle);
    if (p.trailing)
        setChildOffset(*p.trailing, placement.trailing);
    setSize(placement.size);
}

// Measures through dryLayout, leaving the children's real layout and offsets alone; the computed
// positions are discarded.
Size RenderListTile::computeDryLayout(const BoxConstraints& constraints)
{
    return place(constraints,
                 [](RenderBox& box, const BoxConstraints& c) { return box.dryLayout(c); })
        .size;
}

// Title and subtitle are stacked, so the wider one counts; a missing part adds no width of its
// own.
double RenderListTile::computeMinIntrinsicWidth(double height)
{
    const Parts p = parts();
    const auto w = [&](RenderBox* b) { return b ? b->minIntrinsicWidth(height) : 0.0; };
    return widthFor(w(p.leading), std::max(w(p.title), w(p.subtitle)), w(p.trailing));
}

double RenderListTile::computeMaxIntrinsicWidth(double height)
{
    const Parts p = parts();
    const auto w = [&](RenderBox* b) { return b ? b->maxIntrinsicWidth(height) : 0.0; };
    return widthFor(w(p.leading), std::max(w(p.title), w(p.subtitle)), w(p.trailing));
}

// The height follows from the width, so this is a dry layout with unbounded height, and the
// maximum is the same number.
double RenderListTile::computeMinIntrinsicHeight(double width)
{
    return computeDryLayout(BoxConstraints{0, width, 0, kInfinity}).height;
}

double RenderListTile::computeMaxIntrinsicHeight(double width)
{
    return computeMinIntrinsicHeight(width);
}

// The row's baseline is the title's, moved by the title's offset: 18 inside a title placed at 20
// gives 38. The offset is set in performLayout, so that has to run first.
std::optional<double> RenderListTile::computeDistanceToActualBaseline(TextBaseline baseline)
{
    const Parts p = parts();
    if (!p.title)
        return std::nullopt;
    const std::optional<double> d = p.title->distanceToBaseline(baseline);
    return d ? std::optional<double>(*d + childOffset(*p.title).dy) : std::nullopt;
}

// The config is set before the object is handed over, so its first layout already knows the parts.
std::unique_ptr<RenderObject> ListTileLayout::createRenderObject(BuildContext&) const
{
    auto tile = std::make_unique<RenderListTile>();
    tile->setConfig(m_props.config);
    return tile;
}

// Goes through setConfig too, which decides whether the change needs a layout.
void ListTileLayout::updateRenderObject(BuildContext&, RenderObject& renderObject) const
{
    renderObjectAs<RenderListTile>(renderObject).setConfig(m_props.config);
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ListTileLayout)
