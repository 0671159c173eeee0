#pragma once

// ListWheelScrollView: a list of equally tall items drawn on the face of a cylinder seen from
// the front, the item under the middle line selected. A drag turns the wheel; after a release it
// always comes to rest with an item exactly on the middle line (after a fling, on the item
// nearest to where friction would have stopped it). The mouse wheel and the arrow keys (while
// focused) step one item; Page Up and Down step five; Home and End go to the ends of a list
// that does not loop. A looping wheel repeats its items endlessly in both directions.
//
// Items come from `itemBuilder` (or the `children` list) and are built only while they show,
// so a wheel of 100,000 items builds a dozen. `selectionOverlay` is drawn behind the middle
// band.
// The selected item is reported through onSelectedItemChanged whenever it changes, also while
// the wheel turns.
//
// The cylinder: its diameter is `diameterRatio` times the viewport's height; `squeeze` packs
// more items onto it (1: items meet their neighbours at the middle line); `perspective` is how
// strongly items further back shrink (0: not at all, at most 0.01).
//
// An item extent that is not above 0 (or NaN) shows nothing and is reported; so is a height
// the wheel cannot know (an unbounded one takes seven items).
//
// Engine thread only.

#include "toolkit/animation/animation.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include "base/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {

class ListWheelScrollViewState;

// Reads and moves the wheel it is given to. Made and kept by the wheel's owner; a controller
// outlives no wheel's use of it (the wheel detaches on dispose).
class FixedExtentScrollController {
public:
    explicit FixedExtentScrollController(int initialItem = 0)
        : m_initialItem(initialItem)
    {}
    int initialItem() const { return m_initialItem; }
    bool hasClients() const { return m_wheel != nullptr; }
    // The item under the middle line (the initial item while no wheel is attached).
    int selectedItem() const;
    void jumpToItem(int item);
    void animateToItem(int item, quorl::Duration duration, CurvePtr curve = {});

private:
    friend class ListWheelScrollViewState;
    int m_initialItem;
    ListWheelScrollViewState* m_wheel = nullptr;
};
using FixedExtentScrollControllerPtr = std::shared_ptr<FixedExtentScrollController>;

class ListWheelScrollView final : public StatefulView {
public:
    using ItemBuilder = std::function<ViewPtr(BuildContext&, int index)>;
    struct Props {
        KeyPtr key{};
        double itemExtent = 0;
        double diameterRatio = 2.0;
        double perspective = 0.003;
        double squeeze = 1.0;
        bool looping = false;
        // With itemBuilder: the number of items; otherwise the children are the items.
        int childCount = 0;
        ItemBuilder itemBuilder{};
        std::vector<ViewPtr> children{};
        FixedExtentScrollControllerPtr controller{};
        std::function<void(int index)> onSelectedItemChanged{};
        // Called with the selected item each time the wheel comes to rest on it.
        std::function<void(int index)> onSettled{};
        ViewPtr selectionOverlay{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(ListWheelScrollView)
    TK_VIEW_FACTORY(ListWheelScrollView)
    explicit ListWheelScrollView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    int itemCount() const
    {
        return m_props.itemBuilder ? std::max(0, m_props.childCount) : int(m_props.children.size());
    }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class RenderObject;
// Whether the render object is a list wheel's viewport (which clips to its bounds), for tools that
// describe a screen without pixels.
[[nodiscard]] bool isListWheelViewport(const RenderObject& object);

} // namespace tk
