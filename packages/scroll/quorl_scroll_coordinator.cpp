/*
 * Keeps the list of nested scroll views and decides, for a step or page asked of the root, whether
 * the root moves itself or a view hosted by its focused item. Registration marks a view as
 * delegated when it shares the root's axis; the root then drives it through the callbacks in its
 * registration. One flag, m_insideChild, tells both navigation methods whether a step belongs to
 * the child or first enters it. When a view unregisters, its last index is preserved under its id,
 * and the next entry with that id uses it up.
 */
#include "scroll/quorl_scroll_coordinator.h"
#include "scroll/scroll_log.h"

#include "base/log_sink.h"

#include "toolkit/foundation/axis.h"

#include <algorithm>
#include <atomic>

namespace quorl {

namespace {

QString axisText(tk::Axis axis)
{
    return axis == tk::Axis::vertical ? u"Axis.vertical"_qs : u"Axis.horizontal"_qs;
}

int nextIdentity()
{
    static std::atomic<int> counter{0};
    return ++counter;
}

} // namespace

QString toString(ScrollId id)
{
    return u"ScrollId(coordinator: "_qs + QString::number(id.coordinator) + u", parent: " +
           QString::number(id.parentIndex) + u")";
}

QString toString(DelegationResult result)
{
    switch (result) {
    case DelegationResult::navigated:
        return u"DelegationResult.navigated"_qs;
    case DelegationResult::enteredChild:
        return u"DelegationResult.enteredChild"_qs;
    case DelegationResult::exitedChild:
        return u"DelegationResult.exitedChild"_qs;
    case DelegationResult::notDelegated:
        break;
    }
    return u"DelegationResult.notDelegated"_qs;
}

QuorlScrollCoordinatorState::QuorlScrollCoordinatorState()
    : m_identity(nextIdentity())
{}

// --- Registrations ---

ScrollRegistrationPtr QuorlScrollCoordinatorState::registerScroll(tk::Axis axis, int depth,
                                                                  tk::FocusNodePtr focusNode,
                                                                  ScrollId id, int itemCount,
                                                                  int parentIndex)
{
    auto registration = std::make_shared<ScrollRegistration>();
    registration->id = id;
    registration->axis = axis;
    registration->parentIndex = parentIndex;
    registration->depth = depth;
    registration->focusNode = std::move(focusNode);
    registration->itemCount = itemCount;
    const bool isRoot = parentIndex == -1;
    // Looked up before the new registration is stored. While no root is registered this is null
    // and the view starts undelegated; the loop at the end of the method makes up for that once
    // the root arrives.
    const ScrollRegistration* rootBefore = root();
    registration->delegated = !isRoot && rootBefore && rootBefore->axis == axis;

    // A known id is overwritten in place rather than appended, so its position in the list, on
    // which the first match in root() and childAt() depends, stays the same.
    const auto stored = std::find_if(m_registrations.begin(), m_registrations.end(),
                                     [id](const ScrollRegistrationPtr& r) { return r->id == id; });
    if (stored != m_registrations.end())
        *stored = registration;
    else
        m_registrations.push_back(registration);
    logScroll(u"coordinator.register id="_qs + toString(id) + u" axis=" + axisText(axis) +
              u" depth=" + QString::number(depth) + u" delegated=" +
              scrollBool(registration->delegated) + u" regCount=" +
              QString::number(registrationCount()));

    const ScrollRegistration* rootNow = root();
    // A delegated view rebuilt where the root's focus stands: the root's keys go into it again.
    if (registration->delegated && rootNow && parentIndex == rootNow->lastKnownIndex &&
        m_preservedIndices.contains(id))
        m_insideChild = true;
    if (isRoot && rootNow == registration.get()) {
        // Views below registered before the root did (they build during its first layout).
        for (const ScrollRegistrationPtr& other : m_registrations) {
            if (other->parentIndex != -1 && other->axis == axis && !other->delegated)
                setDelegated(*other);
        }
    }
    return registration;
}

// Runs while registerScroll walks the list of registrations, so the callback must not add or
// remove registrations on the spot. A view delegated from the start gets no call, as its callbacks
// are filled in after registerScroll returns.
void QuorlScrollCoordinatorState::setDelegated(ScrollRegistration& registration)
{
    registration.delegated = true;
    if (registration.onDelegatedChanged)
        registration.onDelegatedChanged();
}

// Removes the view only if its own registration is still the stored one. When a new view has taken
// over the id, the late call of the old one would otherwise erase the new registration.
void QuorlScrollCoordinatorState::unregister(ScrollId id, const ScrollRegistrationPtr& registration)
{
    const auto stored = std::find_if(m_registrations.begin(), m_registrations.end(),
                                     [id](const ScrollRegistrationPtr& r) { return r->id == id; });
    if (stored == m_registrations.end() || *stored != registration) {
        logScroll(u"coordinator.unregister SKIP id="_qs + toString(id) + u" (stale caller)");
        return;
    }
    m_registrations.erase(stored);
    logScroll(u"coordinator.unregister id="_qs + toString(id) + u" lastIdx=" +
              QString::number(registration->lastKnownIndex) + u" regCount=" +
              QString::number(registrationCount()));
    // Kept for the next view under this id. If the view stood at the root's focus, the root is no
    // longer inside a child; registerScroll sets the flag again when the view returns and this
    // index is still there.
    preserve(id, registration->lastKnownIndex);
    const ScrollRegistration* rootNow = root();
    if (m_insideChild && registration->delegated && rootNow &&
        registration->parentIndex == rootNow->lastKnownIndex)
        m_insideChild = false;
}

void QuorlScrollCoordinatorState::preserve(ScrollId id, int index)
{
    if (m_preservedIndices.insert_or_assign(id, index).second)
        m_preservedOrder.push_back(id);
    // The order keeps ids that were consumed meanwhile; they are skipped as they come up.
    while (m_preservedIndices.size() > kMaxPreservedIndices && !m_preservedOrder.empty()) {
        m_preservedIndices.erase(m_preservedOrder.front());
        m_preservedOrder.pop_front();
    }
    // Consuming an index leaves its id in the queue, so views that come and go would lengthen the
    // queue while the map stays small. Past 20000 entries the ids without a preserved index are
    // swept out.
    if (m_preservedOrder.size() > 2 * kMaxPreservedIndices) {
        std::erase_if(m_preservedOrder,
                      [this](ScrollId kept) { return !m_preservedIndices.contains(kept); });
    }
}

ScrollRegistrationPtr QuorlScrollCoordinatorState::find(ScrollId id) const
{
    for (const ScrollRegistrationPtr& registration : m_registrations) {
        if (registration->id == id)
            return registration;
    }
    return nullptr;
}

ScrollRegistration* QuorlScrollCoordinatorState::root() const
{
    for (const ScrollRegistrationPtr& registration : m_registrations) {
        if (registration->parentIndex == -1)
            return registration.get();
    }
    return nullptr;
}

// The pointer does not own the registration, so the navigation methods hold a shared_ptr from
// find() while a jump runs. Index -1 matches the root itself, which is not delegated and so is not
// driven as a child.
ScrollRegistration* QuorlScrollCoordinatorState::childAt(int index) const
{
    for (const ScrollRegistrationPtr& registration : m_registrations) {
        if (registration->parentIndex == index)
            return registration.get();
    }
    return nullptr;
}

// --- Entry indexes ---

std::optional<int> QuorlScrollCoordinatorState::consumePreservedIndex(ScrollId id)
{
    const auto found = m_preservedIndices.find(id);
    if (found == m_preservedIndices.end())
        return std::nullopt;
    const int index = found->second;
    m_preservedIndices.erase(found);
    return index;
}

// The first rule that applies wins: an empty view keeps its index and leaves the preserved one
// untouched, then comes the preserved index clamped to the present items, then the edge the last
// direction comes in from. In a vertical view of 10 items a preserved 12 gives 9, a last move up
// gives 9, down gives 0, and left or right keeps the current index.
int QuorlScrollCoordinatorState::resolveEntryIndex(tk::Axis axis, int currentIndex, ScrollId id,
                                                   int itemCount)
{
    if (itemCount <= 0)
        return currentIndex;
    if (const std::optional<int> preserved = consumePreservedIndex(id))
        return std::clamp(*preserved, 0, itemCount - 1);
    if (!m_lastDirection)
        return currentIndex;
    const ScrollAxisDirection backward =
        axis == tk::Axis::vertical ? ScrollAxisDirection::up : ScrollAxisDirection::left;
    const ScrollAxisDirection forward =
        axis == tk::Axis::vertical ? ScrollAxisDirection::down : ScrollAxisDirection::right;
    if (*m_lastDirection == backward)
        return itemCount - 1;
    if (*m_lastDirection == forward)
        return 0;
    return currentIndex;
}

// Unlike resolveEntryIndex it has an answer for an empty child, namely 0. With 5 items a move down
// or right enters at 0 and a move up or left at 4, unless a preserved index comes first.
int QuorlScrollCoordinatorState::childEntryIndex(const ScrollRegistration& child,
                                                 ScrollAxisDirection direction)
{
    const int last = std::max(0, child.itemCount - 1);
    if (const std::optional<int> preserved = consumePreservedIndex(child.id))
        return std::clamp(*preserved, 0, last);
    return direction == ScrollAxisDirection::down || direction == ScrollAxisDirection::right ? 0
                                                                                             : last;
}

void QuorlScrollCoordinatorState::updateLastKnownIndex(ScrollId id, int index)
{
    if (const ScrollRegistrationPtr registration = find(id))
        registration->lastKnownIndex = index;
}

// --- The root's focus ---

bool QuorlScrollCoordinatorState::notifyParentIndexChanged(int index, bool focusPermission)
{
    // Without permission nothing changes, not even m_insideChild; the root passes false while a
    // held key runs and while it lacks the focus.
    if (!focusPermission)
        return false;
    ScrollRegistration* child = childAt(index);
    if (!child) {
        m_insideChild = false;
        return false;
    }
    if (child->delegated) {
        // The child counts as entered at once, so the next key calls its navigate() rather than
        // entering it at an edge.
        m_insideChild = true;
        return true;
    }
    const ScrollRegistration* rootNow = root();
    if (rootNow && child->axis != rootNow->axis && child->focusNode &&
        !child->focusNode->hasFocus()) {
        child->focusNode->requestFocus();
        return true;
    }
    return false;
}

// Covers the last case of notifyParentIndexChanged for a row that registers later. The root must
// hold the primary focus, so that a row does not pull it away from another view. Of several views
// in one item, the first registered qualifies.
bool QuorlScrollCoordinatorState::takesFocusWhenShown(const ScrollRegistration& registration) const
{
    const ScrollRegistration* rootNow = root();
    return rootNow && rootNow != &registration && !registration.delegated &&
           rootNow->axis != registration.axis &&
           registration.parentIndex == rootNow->lastKnownIndex && !m_heldSuppression &&
           rootNow->focusNode && rootNow->focusNode->hasPrimaryFocus() &&
           childAt(registration.parentIndex) == &registration;
}

void QuorlScrollCoordinatorState::onChildBoundary(ScrollAxisDirection direction)
{
    m_lastDirection = direction;
    m_insideChild = false;
    if (const ScrollRegistration* rootNow = root(); rootNow && rootNow->focusNode)
        rootNow->focusNode->requestFocus();
}

// --- Delegated steps and pages ---

DelegationResult QuorlScrollCoordinatorState::tryDelegatedNavigation(int parentIndex,
                                                                     ScrollAxisDirection direction)
{
    const QString head = u"coordinator.tryDelegatedNavigation pIdx="_qs +
                         QString::number(parentIndex) + u" dir=" + toString(direction) + u" → ";
    ScrollRegistration* child = childAt(parentIndex);
    // A child without jumpToIndex cannot be moved, so it is treated like none, and the flag is
    // cleared lest a later step be taken as one inside it.
    if (!child || !child->delegated || !child->jumpToIndex) {
        m_insideChild = false;
        logScroll(head + u"notDelegated (child=" + scrollBool(child != nullptr) + u", delegated=" +
                  (child ? scrollBool(child->delegated) : u"null"_qs) + u", jumpToIndex=" +
                  scrollBool(child && child->jumpToIndex) + u")");
        return DelegationResult::notDelegated;
    }
    if (m_insideChild) {
        // An empty answer means the child is at its end in this direction. A missing navigate
        // callback counts as the same, so the root can move on.
        const std::optional<int> next =
            child->navigate ? child->navigate(direction) : std::optional<int>{};
        if (!next) {
            m_insideChild = false;
            logScroll(head + u"exitedChild (was at idx=" + QString::number(child->lastKnownIndex) +
                      u")");
            return DelegationResult::exitedChild;
        }
        logScroll(head + u"navigated idx=" + QString::number(child->lastKnownIndex) + u"→" +
                  QString::number(*next));
        // The jump may end the child (a callback that rebuilds); keep it while it runs.
        const ScrollRegistrationPtr keep = find(child->id);
        child->jumpToIndex(*next);
        child->lastKnownIndex = *next;
        return DelegationResult::navigated;
    }
    // Set before the jump: if the jump ends the child, unregister() can clear the flag, and
    // setting it afterwards would bring it back.
    m_insideChild = true;
    const int entry = childEntryIndex(*child, direction);
    logScroll(head + u"enteredChild entryIdx=" + QString::number(entry) + u" itemCount=" +
              QString::number(child->itemCount));
    const ScrollRegistrationPtr keep = find(child->id);
    child->jumpToIndex(entry);
    child->lastKnownIndex = entry;
    return DelegationResult::enteredChild;
}

DelegationResult QuorlScrollCoordinatorState::tryDelegatedPageNavigation(int parentIndex,
                                                                         bool forward)
{
    const QString head = u"coordinator.tryDelegatedPageNavigation pIdx="_qs +
                         QString::number(parentIndex) + u" forward=" + scrollBool(forward) + u" → ";
    ScrollRegistration* child = childAt(parentIndex);
    if (!child || !child->delegated || !child->page)
        return DelegationResult::notDelegated;
    const ScrollRegistrationPtr keep = find(child->id);
    if (m_insideChild) {
        const int old = child->lastKnownIndex;
        // page() has no empty answer, so the same index as before means the end: a child at 7 that
        // answers 7 is left, one that answers 12 is moved there.
        const int next = child->page(forward);
        child->lastKnownIndex = next;
        if (next == old) {
            m_insideChild = false;
            logScroll(head + u"exitedChild (was at idx=" + QString::number(old) + u")");
            return DelegationResult::exitedChild;
        }
        logScroll(head + u"navigated idx=" + QString::number(old) + u"→" + QString::number(next));
        if (child->jumpToIndex)
            child->jumpToIndex(next);
        return DelegationResult::navigated;
    }
    m_insideChild = true;
    const int entry =
        childEntryIndex(*child, forward ? ScrollAxisDirection::down : ScrollAxisDirection::up);
    logScroll(head + u"enteredChild entryIdx=" + QString::number(entry));
    if (child->jumpToIndex)
        child->jumpToIndex(entry);
    child->lastKnownIndex = entry;
    return DelegationResult::enteredChild;
}

// --- The scope ---

QuorlScrollCoordinatorPtr QuorlScrollCoordinatorScope::maybeOf(const tk::BuildContext& context)
{
    const QuorlScrollCoordinatorScope* scope = context.find<QuorlScrollCoordinatorScope>();
    return scope ? scope->coordinator() : nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlScrollCoordinatorScope)
