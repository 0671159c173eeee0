/*
 * Marks the hovered and the selected element on top of the content. badgeOf turns an element into
 * a label and a rectangle in the content root's coordinates, taking them from the element's tagged
 * render box or, if it has none, from the screen nodes. badgeOverlay then turns that result into a
 * layer that lets pointer events through. Either step may yield nothing, and callers have to test
 * for that.
 */
#include "preview/preview_badges.h"

#include "render/inspector/guest_inspector.h"
#include "render/inspector/render_mapping.h"
#include "render/inspector/screen_facts_encoding.h"

#include "element_parser/markup/element.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

const tk::Color kSelectionBadge(0xFF2196F3);
const tk::Color kHoverBadge(0xB32196F3);
const tk::Color kBadgeText(0xFFFFFFFF);

// Rounds to whole numbers for display only: 100.7 by 40.2 reads "101 × 40".
QString sizeText(tk::Size size)
{
    return QString::number(roundHalfAway(size.width)) + u" \u00d7 "_qs +
           QString::number(roundHalfAway(size.height));
}

} // namespace

// Hovering shows the bare name, which may be empty. A selection adds the size: "card" at 120 by 40
// gives "card · 120 × 40", and without a name just the size.
QString badgeLabel(const QString& name, bool selection, tk::Size size)
{
    if (!selection)
        return name;
    return name.isEmpty() ? sizeText(size) : name + u" \u00b7 "_qs + sizeText(size);
}

std::optional<PreviewBadge> badgeOf(const QuorlElement& element, bool selection,
                                    const GuestInspector& inspector,
                                    const std::vector<ScreenNode>& nodes,
                                    const tk::RenderBox* contentRoot)
{
    if (!contentRoot)
        return std::nullopt;
    const QString name = element.hasName() ? element.name() : QString();
    const std::vector<tk::RenderBox*> tags = inspector.tagsOf(element);
    if (tags.empty()) {
        for (const ScreenNode& node : nodes) {
            // Compared by address, so an equal-looking element elsewhere in the tree does not
            // match.
            if (node.element.get() != &element)
                continue;
            // Painted bounds are preferred over the plain rectangle. The first matching node
            // decides: if it has neither, there is no badge and the search ends.
            const std::optional<tk::Rect> rect =
                node.paintedBounds ? node.paintedBounds : node.rect;
            if (!rect)
                return std::nullopt;
            // The leading true asks for a frame around the rectangle; a tagged element below gets
            // only its label.
            return PreviewBadge{true, badgeLabel(name, selection, rect->size()), *rect};
        }
        return std::nullopt;
    }
    tk::RenderBox* tag = inspector.firstTag(element);
    if (!tag)
        return std::nullopt;
    const std::optional<tk::Rect> rect = boundsInAncestor(*tag, *contentRoot);
    if (!rect)
        return std::nullopt;
    // The label uses the box's own size while the rectangle is measured in the content root, so
    // the two may differ when the content is scaled.
    return PreviewBadge{false, badgeLabel(name, selection, tag->size()), *rect};
}

tk::ViewPtr badgeOverlay(const PreviewBadge& badge, bool selection, double scale)
{
    if (badge.label.isEmpty() && !badge.frame)
        return nullptr;
    // Zero, a negative scale or NaN falls back to 1, so the badge keeps a usable size.
    const double s = scale > 0 ? scale : 1;
    const tk::Color colour = selection ? kSelectionBadge : kHoverBadge;
    std::vector<tk::ViewPtr> layers;
    if (badge.frame) {
        // Growing by half the border's width puts the outer edge just outside the element: with s
        // 1, left 10 and right 50 become 9 and 51, under a border 2 wide.
        const tk::Rect outer = badge.rect.inflate(s);
        layers.push_back(tk::make<tk::Positioned>(
            {.left = outer.left,
             .top = outer.top,
             .width = outer.width(),
             .height = outer.height(),
             .child = tk::make<tk::DecoratedBox>(
                 {.decoration = tk::BoxDecoration::make(
                      {.border = tk::Border::all({.color = colour, .width = 2 * s})})})}));
    }
    if (!badge.label.isEmpty()) {
        // The label goes above the element if there is room: with s 1, top 40 gives 23. Top 10
        // would give -7, so the label moves inside, to 11.
        double top = badge.rect.top - 16 * s - 1;
        if (top < 0)
            top = badge.rect.top + 1;
        layers.push_back(tk::make<tk::Positioned>(
            {.left = badge.rect.left,
             .top = top,
             .child = tk::make<tk::ColoredBox>(
                 {.color = colour,
                  .child = tk::make<tk::Padding>(
                      {.padding = tk::EdgeInsets::symmetric(4 * s, 2 * s),
                       .child = tk::make<tk::Text>({.data = badge.label,
                                                    .style = tk::TextStyle{.color = kBadgeText,
                                                                           .fontSize = 10 * s,
                                                                           .height = 1.0},
                                                    .softWrap = false})})})}));
    }
    // Pointer events pass through to the layers below, and with clipping off a label wider than
    // the remaining space is not cut by this stack.
    return tk::Positioned::fill(tk::make<tk::IgnorePointer>(
        {.child = tk::make<tk::Stack>(
             {.clipBehavior = tk::Clip::none, .children = std::move(layers)})}));
}

} // namespace quorl
