/*
 * Links code that wants to read or move scroll offsets with the positions that attach themselves.
 * Moves fan out to the attached positions, and each position's changes come back through a
 * subscription as the controller's own notification. Positions and subscriptions sit in two lists
 * that must stay in step.
 */
#include "toolkit/widgets/scroll_controller.h"

#include <algorithm>

namespace tk {

TargetPlatform currentTargetPlatform()
{
#if defined(Q_OS_MACOS) || defined(__APPLE__)
    return TargetPlatform::macOS;
#elif defined(_WIN32)
    return TargetPlatform::windows;
#else
    return TargetPlatform::linux;
#endif
}

ScrollController::ScrollController(double initialScrollOffset)
    : m_initialScrollOffset(std::isfinite(initialScrollOffset) ? initialScrollOffset : 0)
{}

ScrollController::~ScrollController() = default;

double ScrollController::offset() const
{
    const ScrollPosition* one = position();
    return one ? one->pixels() : m_initialScrollOffset;
}

void ScrollController::jumpTo(double value)
{
    // Moving a position runs listeners that may attach or detach, so the loop walks a copy whose
    // iterators stay valid.
    const std::vector<ScrollPosition*> positions = m_positions;
    for (ScrollPosition* p : positions)
        p->jumpTo(value);
}

void ScrollController::animateTo(double value, Duration duration, CurvePtr curve)
{
    const std::vector<ScrollPosition*> positions = m_positions;
    for (ScrollPosition* p : positions)
        p->animateTo(value, duration, curve);
}

void ScrollController::attach(ScrollPosition& position)
{
    // A second attach of the same position is ignored; otherwise one move would notify twice.
    if (std::find(m_positions.begin(), m_positions.end(), &position) != m_positions.end())
        return;
    m_positions.push_back(&position);
    m_subscriptions.push_back(position.addListener([this] { notifyListeners(); }));
}

void ScrollController::detach(ScrollPosition& position)
{
    const auto it = std::find(m_positions.begin(), m_positions.end(), &position);
    if (it == m_positions.end())
        return;
    // Subscriptions are matched to positions by index, so the same index must leave both lists.
    const auto index = it - m_positions.begin();
    m_positions.erase(it);
    m_subscriptions.erase(m_subscriptions.begin() + index);
}

ScrollController* PrimaryScrollController::of(BuildContext& context)
{
    const auto* scope = context.dependOn<PrimaryScrollController>();
    return scope ? scope->m_props.controller : nullptr;
}

bool PrimaryScrollController::shouldInherit(BuildContext& context)
{
    const auto* scope = context.find<PrimaryScrollController>();
    return scope &&
           scope->m_props.automaticallyInheritForPlatforms.contains(currentTargetPlatform());
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::PrimaryScrollController)
