#pragma once

// The name badges over the preview: one for the selection, one for the hover, each with the
// element's name and size. A badge of an element without a tag of its own (a scene component)
// also draws the outline frame that a tag would paint.
//
// Engine thread only.

#include "render/inspector/screen_facts.h"

#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/view.h"

#include <QString>

#include <optional>
#include <vector>

namespace tk {
class RenderBox;
} // namespace tk

namespace quorl {

class GuestInspector;
class QuorlElement;

struct PreviewBadge {
    // The overlay draws the outline frame itself.
    bool frame = false;
    QString label;
    // In content-root coordinates.
    tk::Rect rect;
    friend bool operator==(const PreviewBadge&, const PreviewBadge&) = default;
};

// "name · W × H" for the selection ("W × H" without a name); the name alone for the hover.
[[nodiscard]] QString badgeLabel(const QString& name, bool selection, tk::Size size);

// The badge of an element; none before the first frame or when it has no place on screen.
[[nodiscard]] std::optional<PreviewBadge> badgeOf(const QuorlElement& element, bool selection,
                                                  const GuestInspector& inspector,
                                                  const std::vector<ScreenNode>& nodes,
                                                  const tk::RenderBox* contentRoot);

// The view of one badge, measures multiplied by `scale` so that they keep their size on screen;
// none when there is nothing to draw.
[[nodiscard]] tk::ViewPtr badgeOverlay(const PreviewBadge& badge, bool selection, double scale);

} // namespace quorl
