/*
 * Builds the hit-test path and delivers events along it. Pushed levels wait in m_pending until add
 * needs a transform; currentTransform then moves them into m_transforms, so the current depth is
 * the size of both together. Each entry keeps its own copy of the transform, which later pops
 * leave alone.
 */
#include "toolkit/gestures/hit_test.h"

#include "toolkit/foundation/issues.h"

namespace tk {

HitTestTarget::~HitTestTarget() = default;

void HitTestResult::add(HitTestTarget& target)
{
    m_path.push_back({&target, target.lifetime(), currentTransform()});
}

void HitTestResult::pushTransform(const Matrix4& parentToChild)
{
    m_pending.push_back({parentToChild, {}});
}

void HitTestResult::pushOffset(Offset childOffsetInParent)
{
    m_pending.push_back({std::nullopt, childOffsetInParent});
}

void HitTestResult::popTransform()
{
    // Pending levels are the innermost ones, so they go first; a pop with no level left does
    // nothing.
    if (!m_pending.empty())
        m_pending.pop_back();
    else if (!m_transforms.empty())
        m_transforms.pop_back();
}

Matrix4 HitTestResult::currentTransform()
{
    for (const PendingTransform& part : m_pending) {
        const Matrix4 local = part.parentToChild ? *part.parentToChild
                                                 : Matrix4::translation(-part.offset.dx,
                                                                        -part.offset.dy);
        const Matrix4 outer = m_transforms.empty() ? Matrix4() : m_transforms.back();
        // The outer transform applies first: after offsets (10, 20) and (5, 5), the root point
        // (20, 30) becomes (5, 5).
        m_transforms.push_back(local * outer);
    }
    m_pending.clear();
    return m_transforms.empty() ? Matrix4() : m_transforms.back();
}

void dispatchToPath(const PointerEvent& event, const std::vector<HitTestEntry>& path)
{
    for (const HitTestEntry& entry : path) {
        // Checked right before each call, as an earlier handler may have destroyed this target.
        if (!entry.targetLifetime.alive())
            continue;
        PointerEvent local = event;
        local.localPosition = entry.transform.transformPoint(event.position);
        guarded(QStringLiteral("a pointer event handler"),
                [&] { entry.target->handleEvent(local, entry); });
    }
}

} // namespace tk
