#pragma once

// Heroes: a view marked with a tag in two routes flies from its place in one to its place in the
// other when the navigator moves between them. On a push the flight follows the new route's
// entrance; on a pop, the popped route's exit. During the flight both heroes keep their room
// but are not painted, and the destination's child is shown in the navigator's overlay, moving
// and resizing from the source's rectangle to the destination's. Tags are texts; a tag used by
// two heroes of one route flies the first one.
//
// The navigator runs the flights itself (HeroController); heroes only need to be in the pages
// of modal routes. Used on the engine's thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>
#include <vector>

namespace tk {

class ModalRoute;
class NavigatorState;
class Route;
class HeroState;

class Hero final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        QString tag{};
        // The empty box when absent.
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Hero)
    TK_VIEW_FACTORY(Hero)
    explicit Hero(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// Starts the flights between two routes; owned by a navigator.
class HeroController {
public:
    explicit HeroController(NavigatorState& navigator);
    ~HeroController();

    // `to` was pushed over `from` (flights start after `to`'s first frame).
    void didPush(Route& to, Route* from);
    // `from` was popped, uncovering `to`.
    void didPop(Route& from, Route* to);

private:
    struct Flight;
    void startFlights(ModalRoute& fromRoute, ModalRoute& toRoute, bool push);

    NavigatorState& m_navigator;
    std::vector<std::shared_ptr<Flight>> m_flights;
};

} // namespace tk
