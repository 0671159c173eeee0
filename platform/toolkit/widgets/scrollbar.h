#pragma once

// Scrollbar: a scroll bar over the scroll view below it. It follows the scroll notifications
// of its direct scroll view: the thumb shows while the view scrolls and fades out 600 ms after
// it stops (over 300 ms), unless the thumb is always visible. Dragging the thumb (any pointer,
// the mouse included) scrolls the view. The side follows the scroll direction unless given.
//
// Scroll views on the desktop get one automatically; a Scrollbar written around a scroll view
// replaces that automatic one.

#include "toolkit/rendering/scrollbar_box.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/ticker_provider.h"

#include <optional>

namespace tk {

class Scrollbar final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        std::optional<bool> thumbVisibility{};
        std::optional<bool> trackVisibility{};
        std::optional<double> thickness{};
        std::optional<double> radius{};
        std::optional<ScrollbarSide> scrollbarOrientation{};
        std::optional<bool> interactive{};
    };
    TK_VIEW_CLASS(Scrollbar)
    TK_VIEW_FACTORY(Scrollbar)
    explicit Scrollbar(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    static constexpr Duration kTimeToFade = Duration::fromMilliseconds(600);
    static constexpr Duration kFadeDuration = Duration::fromMilliseconds(300);

private:
    Props m_props;
};

// Marks a subtree whose scroll views get no automatic scroll bar (a Scrollbar is around them).
class NoAutomaticScrollbar final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(NoAutomaticScrollbar)
    TK_VIEW_FACTORY(NoAutomaticScrollbar)
    explicit NoAutomaticScrollbar(Props props)
        : InheritedView(props.key, props.child)
    {}
    bool updateShouldNotify(const InheritedView&) const override { return false; }
};

} // namespace tk
