#pragma once

// Scroll views nested in the items of another. The outermost view (the root) owns one
// QuorlScrollCoordinatorState and puts it above its items through QuorlScrollCoordinatorScope;
// every view one level below registers with it under a ScrollId naming the root's item that hosts
// it. A nested view on the root's axis is delegated: it never takes the keyboard focus, the root's
// navigation keys move it (entering it at an edge or where it was left, leaving it at its ends).
// A nested view across the root's axis takes the focus when the root focuses its item and gives it
// back at its ends. A view nested two levels deep does not register: its item index would be one
// of a nested view's items, not of the root's, so it runs as a root of its own.
//
// The coordinator is a model without views: the root's view state owns it and lends it to the
// views below, which keep only a weak reference. UI thread only; every decision is one "[SCROLL]"
// line.

#include "scroll/scroll_animators.h"
#include "scroll/scroll_config.h"

#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/inherited.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorl {

// A registered view: its coordinator and the root's item that hosts it (-1 for the root).
struct ScrollId {
    int coordinator = 0;
    int parentIndex = -1;
    friend bool operator==(ScrollId, ScrollId) = default;
};
// "ScrollId(coordinator: 7, parent: 3)"
[[nodiscard]] QString toString(ScrollId id);

struct ScrollIdHash {
    std::size_t operator()(ScrollId id) const
    {
        return std::hash<long long>()((static_cast<long long>(id.coordinator) << 32) ^
                                      static_cast<unsigned>(id.parentIndex));
    }
};

// What one delegated step or page of the root did.
enum class DelegationResult { navigated, enteredChild, exitedChild, notDelegated };
// "DelegationResult.navigated" and so on.
[[nodiscard]] QString toString(DelegationResult result);

struct ScrollRegistration {
    ScrollId id{};
    tk::Axis axis = tk::Axis::vertical;
    int parentIndex = -1;
    // 0 for the root, 1 for every nested view.
    int depth = 0;
    tk::FocusNodePtr focusNode{};
    int lastKnownIndex = 0;
    int itemCount = 0;
    // Not the root, and on the root's axis.
    bool delegated = false;
    // The view's own moves, called by the coordinator and the root; each answers as an unmounted
    // view would once the view is gone.
    std::function<void(int index)> jumpToIndex{};
    std::function<std::optional<int>(ScrollAxisDirection)> navigate{};
    std::function<int(bool forward)> page{};
    QuorlScrollBehavior behavior = QuorlScrollBehavior::center;
    tk::Size estimatedItemSize{100, 100};
    // Main-axis centre of the view's focused item in the view's own coordinates.
    std::optional<double> focusedItemCenterInLocal{};
    // Told when `delegated` changes after registration, so that the view composes itself anew
    // (a delegated view takes neither the focus nor keys, wheel or drags).
    std::function<void()> onDelegatedChanged{};
};
using ScrollRegistrationPtr = std::shared_ptr<ScrollRegistration>;

class QuorlScrollCoordinatorState {
public:
    // The most preserved indices kept; the oldest go first (a fling over a list with a row in
    // every item would otherwise keep one for every row it ever built).
    static constexpr std::size_t kMaxPreservedIndices = 10000;

    QuorlScrollCoordinatorState();

    // Stable for the coordinator's life and shared by every view under it.
    int identity() const { return m_identity; }

    // Registrations ("register" is a keyword of the language).
    ScrollRegistrationPtr registerScroll(tk::Axis axis, int depth, tk::FocusNodePtr focusNode,
                                         ScrollId id, int itemCount, int parentIndex);
    // Ignored, with a line, when `registration` is no longer the one stored under `id`.
    void unregister(ScrollId id, const ScrollRegistrationPtr& registration);
    int registrationCount() const { return int(m_registrations.size()); }

    // The index a newly registered view focuses first.
    int resolveEntryIndex(tk::Axis axis, int currentIndex, ScrollId id, int itemCount);
    std::optional<int> consumePreservedIndex(ScrollId id);
    void updateLastKnownIndex(ScrollId id, int index);

    // The root's focused index changed; returns whether the focus went on into a nested view.
    bool notifyParentIndexChanged(int index, bool focusPermission);

    DelegationResult tryDelegatedNavigation(int parentIndex, ScrollAxisDirection direction);
    DelegationResult tryDelegatedPageNavigation(int parentIndex, bool forward);

    // Whether a nested view across the root's axis stands at the root's focused item while the
    // root holds the focus: a row built only after the root's focus reached its item (the focused
    // line is built after the step) then takes the focus, as it would have at the step.
    bool takesFocusWhenShown(const ScrollRegistration& registration) const;

    // A nested view across the root's axis reached its end: the focus goes back to the root.
    void onChildBoundary(ScrollAxisDirection direction);
    void reenterDelegation() { m_insideChild = true; }

    // The first registration with parent index -1, and the first hosted by item `index`.
    ScrollRegistration* root() const;
    ScrollRegistration* childAt(int index) const;

    std::optional<ScrollAxisDirection> lastDirection() const { return m_lastDirection; }
    void setLastDirection(ScrollAxisDirection direction) { m_lastDirection = direction; }
    bool insideChild() const { return m_insideChild; }
    bool heldSuppression() const { return m_heldSuppression; }
    void setHeldSuppression(bool on) { m_heldSuppression = on; }

private:
    ScrollRegistrationPtr find(ScrollId id) const;
    int childEntryIndex(const ScrollRegistration& child, ScrollAxisDirection direction);
    void preserve(ScrollId id, int index);
    void setDelegated(ScrollRegistration& registration);

    int m_identity;
    // In insertion order; a registration under a known id takes the old one's place.
    std::vector<ScrollRegistrationPtr> m_registrations;
    std::unordered_map<ScrollId, int, ScrollIdHash> m_preservedIndices;
    std::deque<ScrollId> m_preservedOrder;
    std::optional<ScrollAxisDirection> m_lastDirection{};
    bool m_insideChild = false;
    bool m_heldSuppression = false;
};
using QuorlScrollCoordinatorPtr = std::shared_ptr<QuorlScrollCoordinatorState>;

// Carries the coordinator to the views below the root. Replacing it tells no one: the coordinator
// lives as long as the root.
class QuorlScrollCoordinatorScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        QuorlScrollCoordinatorPtr coordinator{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlScrollCoordinatorScope)
    TK_VIEW_FACTORY(QuorlScrollCoordinatorScope)
    explicit QuorlScrollCoordinatorScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_coordinator(std::move(props.coordinator))
    {}
    const QuorlScrollCoordinatorPtr& coordinator() const { return m_coordinator; }
    bool updateShouldNotify(const tk::InheritedView&) const override { return false; }

    // The nearest coordinator above `context`, read without depending on it.
    static QuorlScrollCoordinatorPtr maybeOf(const tk::BuildContext& context);

private:
    QuorlScrollCoordinatorPtr m_coordinator;
};

} // namespace quorl
