#pragma once

// The configuration of one focus-driven scroll view and the small vocabulary it shares with the
// rest of the scroll engine: how many items stand side by side (grid delegates), how offsets and
// the selector animate, how the focused item is brought into view.
//
// A ScrollConfig has no value equality: a changed configuration is a new instance, and its users
// compare instances by identity (ScrollConfigRef).

#include "base/value.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/simulation.h"
#include "toolkit/foundation/axis.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/painting/paint.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <variant>

namespace quorl {

enum class QuorlScrollBehavior { center, ensureVisible };
enum class WheelScrollMode { pixel };
enum class ScrollSlotType { item, separator, selector, underlay };

// "QuorlScrollBehavior.center" and so on: the type name, a point and the value name.
[[nodiscard]] QString toString(QuorlScrollBehavior behavior);
[[nodiscard]] QString toString(WheelScrollMode mode);
[[nodiscard]] QString toString(ScrollSlotType type);

// One item per line: a plain list.
struct SingleAxisDelegate {};
// A fixed number of items per line.
struct FixedCountDelegate {
    int crossAxisCount = 1;
};
// As many items per line as it takes for none to be wider (cross-wise) than the maximum.
struct MaxExtentDelegate {
    double maxCrossAxisExtent = std::numeric_limits<double>::max();
};
using ScrollGridDelegate = std::variant<SingleAxisDelegate, FixedCountDelegate, MaxExtentDelegate>;

struct CurvedAnimationConfig {
    const tk::Curve* curve = &tk::Curves::easeOutCubic;
    Duration duration = Duration::fromMilliseconds(300);
};
struct SpringAnimationConfig {
    double stiffness = 200;
    double damping = 25;
    double mass = 1;
    tk::Tolerance tolerance{.distance = 0.5, .time = 0.001, .velocity = 0.5};
};
using AnimationConfig = std::variant<CurvedAnimationConfig, SpringAnimationConfig>;

struct ScrollConfig {
    tk::Axis direction = tk::Axis::vertical;
    double spacing = 0;
    double crossSpacing = 0;
    tk::EdgeInsets padding{};
    ScrollGridDelegate gridDelegate = SingleAxisDelegate{};
    AnimationConfig animationConfig = CurvedAnimationConfig{};
    tk::Size estimatedItemSize{100, 100};
    bool clampEdges = true;
    tk::TextDirection textDirection = tk::TextDirection::ltr;
    tk::Clip clipBehavior = tk::Clip::hardEdge;
    Duration keyDebounce{};
    Duration heldKeyActivationDelay = Duration::fromMilliseconds(80);
    QuorlScrollBehavior defaultBehavior = QuorlScrollBehavior::center;
    double scrollWheelSensitivity = 1.0;
    WheelScrollMode wheelScrollMode = WheelScrollMode::pixel;
    bool enableDragScroll = true;
    tk::MouseCursor itemMouseCursor = tk::MouseCursor::click;
    bool keepAliveEnabled = false;
    std::optional<double> cacheExtent{};
    // Fixed: no markup parameter sets these.
    double rubberBandFactor = 0.35;
    double flingFriction = 0.135;
    CurvedAnimationConfig pageAnimationConfig{&tk::Curves::easeOutCubic,
                                              Duration::fromMilliseconds(500)};
    Duration heldPageActivationDelay = Duration::fromMilliseconds(300);
    double heldPageMinVelocity = 800;
    double heldPageMaxVelocity = 4000;
    Duration heldPageRampDuration = Duration::fromMilliseconds(400);
    std::optional<bool> shrinkWrap{};

    struct Changes;
    // A new configuration equal to this one field for field, except the values given.
    [[nodiscard]] std::shared_ptr<const ScrollConfig> copyWith(const Changes& changes) const;
    [[nodiscard]] std::shared_ptr<const ScrollConfig> copyWith() const;

    tk::Axis crossDirection() const { return tk::flipAxis(direction); }
    bool isVertical() const { return direction == tk::Axis::vertical; }
    double mainOf(tk::Size size) const { return isVertical() ? size.height : size.width; }
    double crossOf(tk::Size size) const { return isVertical() ? size.width : size.height; }
    double paddingMainStart() const { return isVertical() ? padding.top : padding.left; }
    double paddingMainEnd() const { return isVertical() ? padding.bottom : padding.right; }
    double paddingCrossStart() const { return isVertical() ? padding.left : padding.top; }
    double paddingCrossEnd() const { return isVertical() ? padding.right : padding.bottom; }
    // The cache length built beyond the viewport in the direction of travel.
    double effectiveCacheExtent() const { return cacheExtent.value_or(mainOf(estimatedItemSize)); }
};
using ScrollConfigRef = std::shared_ptr<const ScrollConfig>;

struct ScrollConfig::Changes {
    std::optional<bool> enableDragScroll{};
    std::optional<bool> shrinkWrap{};
};

// The bounds every configuration is kept within, whatever its source: the layout divides by the
// count and walks lines of the estimated size, so a zero estimate or a count of 0 would build
// every item, and a non-finite value would make every offset non-finite.
// The most items one line holds.
inline constexpr int kMaxScrollCrossAxisCount = 9999;
inline constexpr double kMinEstimatedItemExtent = 1;
inline constexpr double kMaxEstimatedItemExtent = 10000;
inline constexpr Duration kMaxScrollDuration = Duration::fromSeconds(10);

// The configuration with every value brought within those bounds; one warning line per value
// that was changed goes to `warnings`.
[[nodiscard]] ScrollConfig boundedScrollConfig(ScrollConfig config,
                                               QStringList* warnings = nullptr);

} // namespace quorl
