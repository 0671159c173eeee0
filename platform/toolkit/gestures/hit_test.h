#pragma once

// Hit testing: the path of targets under a pointer, deepest first, each with the transform from
// root coordinates to its own. A target that is destroyed while a path still names it (a render
// object removed between pointer down and up) is skipped, never called.

#include "async/lifetime.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/gestures/pointer_event.h"

#include <memory>
#include <optional>
#include <vector>

namespace tk {

struct HitTestEntry;

class HitTestTarget {
public:
    HitTestTarget() = default;
    virtual ~HitTestTarget();
    HitTestTarget(const HitTestTarget&) = delete;
    HitTestTarget& operator=(const HitTestTarget&) = delete;

    // `event.localPosition` is already in this target's coordinates.
    virtual void handleEvent(const PointerEvent& event, const HitTestEntry& entry) = 0;

    // Ends when the target is destroyed.
    quorl::LifetimeWatch lifetime() const { return m_lifetime.watch(); }

private:
    quorl::LifetimeToken m_lifetime;
};

struct HitTestEntry {
    HitTestTarget* target = nullptr;
    quorl::LifetimeWatch targetLifetime;
    // Root coordinates to the target's.
    Matrix4 transform;
};

class HitTestResult {
public:
    const std::vector<HitTestEntry>& path() const { return m_path; }
    void add(HitTestTarget& target);

    // Transforms from the parent's coordinates to a child's, for the entries added meanwhile.
    void pushTransform(const Matrix4& parentToChild);
    void pushOffset(Offset childOffsetInParent);
    void popTransform();

private:
    // A transform pushed and not yet combined with those before it: a hit test walks past many
    // children that add no entry, so the product is formed only when an entry needs it.
    struct PendingTransform {
        std::optional<Matrix4> parentToChild; // none: a translation by -offset
        Offset offset;
    };

    Matrix4 currentTransform();

    std::vector<HitTestEntry> m_path;
    // The transforms from the root to each pushed level, as far as they were needed.
    std::vector<Matrix4> m_transforms;
    // The levels pushed after those, innermost last.
    std::vector<PendingTransform> m_pending;
};

// Sends the event to every live entry of the path, deepest first, with its local position.
void dispatchToPath(const PointerEvent& event, const std::vector<HitTestEntry>& path);

} // namespace tk
