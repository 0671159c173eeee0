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
    m_transforms.push_back(parentToChild * currentTransform());
}

void HitTestResult::pushOffset(Offset childOffsetInParent)
{
    pushTransform(Matrix4::translation(-childOffsetInParent.dx, -childOffsetInParent.dy));
}

void HitTestResult::popTransform()
{
    if (!m_transforms.empty())
        m_transforms.pop_back();
}

void dispatchToPath(const PointerEvent& event, const std::vector<HitTestEntry>& path)
{
    for (const HitTestEntry& entry : path) {
        if (!entry.targetLifetime.alive())
            continue;
        PointerEvent local = event;
        local.localPosition = entry.transform.transformPoint(event.position);
        guarded(QStringLiteral("a pointer event handler"),
                [&] { entry.target->handleEvent(local, entry); });
    }
}

} // namespace tk
