/*
 * Lays children out in one row when their total width fits the constraints, and otherwise stacks
 * them in a column. The view turns its properties into a config, and setting a changed config on
 * the render object requests a new layout. Real layout and dry layout both go through arrange,
 * which differs only in how it is told to size a child, so the two follow the same rules. The
 * intrinsic heights reuse the dry path, while the intrinsic widths are worked out directly from
 * the children.
 */
#include "toolkit/material/overflow_bar.h"

#include "toolkit/widgets/directionality.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

double nonNegativeLength(double v)
{
    // Negative, infinite and NaN lengths all become 0, so a bad spacing can't make children
    // overlap or spoil the width sums.
    return std::isfinite(v) && v > 0 ? v : 0;
}

// The leading space and the space between children for `free` room over `count` children.
std::pair<double, double> spread(MainAxisAlignment alignment, double free, std::size_t count)
{
    // The count must not be 0, since spaceAround divides by it; arrange returns early for an empty
    // bar. With 60 free over 3 children, spaceBetween gives 0 and 30, spaceAround 10 and 20,
    // spaceEvenly 15 and 15.
    const double n = double(count);
    switch (alignment) {
    case MainAxisAlignment::start:
        return {0, 0};
    case MainAxisAlignment::end:
        return {free, 0};
    case MainAxisAlignment::center:
        return {free / 2, 0};
    case MainAxisAlignment::spaceBetween:
        return {0, n > 1 ? free / (n - 1) : 0};
    case MainAxisAlignment::spaceAround:
        return {free / n / 2, free / n};
    case MainAxisAlignment::spaceEvenly:
        return {free / (n + 1), free / (n + 1)};
    }
    return {0, 0};
}

} // namespace

void RenderOverflowBar::setConfig(const Config& config)
{
    // An equal config returns early, so a rebuild that changes nothing costs no layout.
    if (config == m_config)
        return;
    m_config = config;
    markNeedsLayout();
}

double RenderOverflowBar::spacing() const
{
    return nonNegativeLength(m_config.spacing);
}

double RenderOverflowBar::overflowSpacing() const
{
    return nonNegativeLength(m_config.overflowSpacing);
}

Size RenderOverflowBar::arrange(const BoxConstraints& constraints, const Sizer& sizeOf,
                                std::vector<Offset>* offsets, bool* overflowed) const
{
    const std::vector<RenderBox*>& kids = children();
    if (kids.empty()) {
        if (overflowed)
            *overflowed = false;
        return constraints.smallest();
    }
    // Height is left unbounded so that children report their natural height; only the bar's own
    // size is constrained afterwards.
    const BoxConstraints loose{0, constraints.maxWidth, 0, kInfinity};
    std::vector<Size> sizes;
    double rowWidth = spacing() * double(kids.size() - 1);
    double rowHeight = 0;
    for (RenderBox* child : kids) {
        sizes.push_back(sizeOf(*child, loose));
        rowWidth += sizes.back().width;
        rowHeight = std::max(rowHeight, sizes.back().height);
    }
    const bool rtl = m_config.textDirection == TextDirection::rtl;
    // The small tolerance keeps rounding in the summed widths from tipping an exact fit into a
    // column. An unbounded width fits any finite row.
    const bool fits = rowWidth <= constraints.maxWidth + 1e-9;
    if (overflowed)
        *overflowed = !fits;
    if (fits) {
        // A bounded row takes the whole width offered, which is what gives the alignment free room
        // to share out.
        const double width = std::isfinite(constraints.maxWidth)
                                 ? std::max(rowWidth, constraints.maxWidth)
                                 : rowWidth;
        const Size size = constraints.constrain({width, rowHeight});
        if (offsets) {
            const auto [lead, between] =
                spread(m_config.alignment, std::max(0.0, size.width - rowWidth), kids.size());
            double x = lead;
            for (const Size& s : sizes) {
                // x runs from the start edge, so right-to-left mirrors it: in a width of 200, a 50
                // wide child at x 0 lands at 150.
                const double left = rtl ? size.width - x - s.width : x;
                offsets->push_back({left, (size.height - s.height) / 2});
                x += s.width + spacing() + between;
            }
        }
        return size;
    }
    double columnWidth = 0;
    double height = overflowSpacing() * double(kids.size() - 1);
    for (const Size& s : sizes) {
        columnWidth = std::max(columnWidth, s.width);
        height += s.height;
    }
    const Size size = constraints.constrain(
        {std::isfinite(constraints.maxWidth) ? constraints.maxWidth : columnWidth, height});
    if (offsets) {
        // Sized up front because the loop writes by child index, which runs backwards when
        // stacking up.
        offsets->resize(sizes.size());
        double y = 0;
        const bool up = m_config.overflowDirection == VerticalDirection::up;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            // Up puts the last child on top: two children 40 high with spacing 8 place the second
            // at y 0 and the first at y 48.
            const std::size_t i = up ? sizes.size() - 1 - k : k;
            const Size s = sizes[i];
            double x = 0;
            switch (m_config.overflowAlignment) {
            case OverflowBarAlignment::start:
                x = rtl ? size.width - s.width : 0;
                break;
            case OverflowBarAlignment::end:
                x = rtl ? 0 : size.width - s.width;
                break;
            case OverflowBarAlignment::center:
                x = (size.width - s.width) / 2;
                break;
            }
            (*offsets)[i] = {x, y};
            y += s.height + overflowSpacing();
        }
    }
    return size;
}

void RenderOverflowBar::performLayout()
{
    std::vector<Offset> offsets;
    const Size size = arrange(
        constraints(),
        [](RenderBox& child, const BoxConstraints& c) {
            // The bar's size depends on the child's, so the child must be laid out with its size
            // marked as used before it is read.
            child.layout(c, ParentUsesSize::Yes);
            return child.size();
        },
        &offsets, &m_overflowed);
    for (std::size_t i = 0; i < children().size() && i < offsets.size(); ++i)
        setChildOffset(*children()[i], offsets[i]);
    setSize(size);
}

Size RenderOverflowBar::computeDryLayout(const BoxConstraints& constraints)
{
    // Passing null for both outputs leaves child offsets and the stored overflow flag untouched.
    return arrange(
        constraints, [](RenderBox& child, const BoxConstraints& c) { return child.dryLayout(c); },
        nullptr, nullptr);
}

double RenderOverflowBar::computeMinIntrinsicWidth(double height)
{
    // The bar can always fall back to a column, so the widest child sets the minimum and spacing
    // doesn't count.
    double width = 0;
    for (RenderBox* child : children())
        width = std::max(width, child->minIntrinsicWidth(height));
    return width;
}

double RenderOverflowBar::computeMaxIntrinsicWidth(double height)
{
    // The empty check matters because the size is unsigned, and subtracting 1 from 0 would wrap to
    // a huge number.
    double width = children().empty() ? 0 : spacing() * double(children().size() - 1);
    for (RenderBox* child : children())
        width += child->maxIntrinsicWidth(height);
    return width;
}

double RenderOverflowBar::computeMinIntrinsicHeight(double width)
{
    // The height depends on whether the row fits this width: the tallest child if it does, the
    // stacked total if not.
    return computeDryLayout(BoxConstraints{0, width, 0, kInfinity}).height;
}

double RenderOverflowBar::computeMaxIntrinsicHeight(double width)
{
    return computeMinIntrinsicHeight(width);
}

namespace {

RenderOverflowBar::Config overflowBarConfig(BuildContext& context, const OverflowBar::Props& p)
{
    // An explicit direction wins, and the ambient one is looked up only without it.
    return {.spacing = p.spacing,
            .alignment = p.alignment,
            .overflowSpacing = p.overflowSpacing,
            .overflowAlignment = p.overflowAlignment,
            .overflowDirection = p.overflowDirection,
            .textDirection = p.textDirection ? *p.textDirection : Directionality::of(context)};
}

} // namespace

std::unique_ptr<RenderObject> OverflowBar::createRenderObject(BuildContext& context) const
{
    auto bar = std::make_unique<RenderOverflowBar>();
    bar->setConfig(overflowBarConfig(context, m_props));
    return bar;
}

void OverflowBar::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    renderObjectAs<RenderOverflowBar>(renderObject).setConfig(overflowBarConfig(context, m_props));
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::OverflowBar)
