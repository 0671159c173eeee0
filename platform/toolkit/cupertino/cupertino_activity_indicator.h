#pragma once

// CupertinoActivityIndicator: the iOS spinner, eight spokes around a centre whose opacity fades
// from the leading spoke backwards, turning once a second while `animating`. It is a square of
// twice its radius; a NaN, infinite or negative radius counts as the default 10.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <optional>

namespace tk {

class CupertinoActivityIndicator final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        bool animating = true;
        double radius = 10;
        // The spokes' colour; the system's dark grey (light grey in the dark) when absent.
        std::optional<Color> color{};
    };
    TK_VIEW_CLASS(CupertinoActivityIndicator)
    TK_VIEW_FACTORY(CupertinoActivityIndicator)
    explicit CupertinoActivityIndicator(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The opacity of spoke `spoke` (0 at the top, clockwise) when the highlight has gone
    // `turn` (0..1) of the way round.
    [[nodiscard]] static double spokeOpacity(int spoke, double turn);

private:
    Props m_props;
};

} // namespace tk
