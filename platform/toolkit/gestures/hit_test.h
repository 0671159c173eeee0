#pragma once

// Hit testing: the path of targets under a pointer, deepest first, each with the transform from
// root coordinates to its own. A target that is destroyed while a path still names it (a render
// object removed between pointer down and up) is skipped, never called.

#include "async/lifetime.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/gestures/pointer_event.h"

#include <memory>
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
    Matrix4 currentTransform() const
    {
        return m_transforms.empty() ? Matrix4() : m_transforms.back();
    }

    std::vector<HitTestEntry> m_path;
    std::vector<Matrix4> m_transforms;
};

// Sends the event to every live entry of the path, deepest first, with its local position.
void dispatchToPath(const PointerEvent& event, const std::vector<HitTestEntry>& path);

} // namespace tk
