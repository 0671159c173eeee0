#pragma once

// Material progress indicators. With a `value` (0..1, limited; NaN counts as 0) they show that
// much progress; without one they are indeterminate and run their looping animation (which
// stands still under a disabled TickerMode).
//
//   LinearProgressIndicator    a bar: the track, and the progress from the start edge (the
//                              reading direction decides which); indeterminate, two bars chase
//                              each other across the track every 1.8 s
//   CircularProgressIndicator  a ring of `strokeWidth`, at least 36 × 36: an arc clockwise from
//                              the top; indeterminate, an arc that grows, shrinks and turns
//
// Colours default to the theme's primary colour for the progress, the secondary container for
// the linear track, and no track for the ring.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/widgets/component.h"

#include <optional>

namespace tk {

class LinearProgressIndicator final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<double> value{};
        std::optional<Color> color{};
        std::optional<Color> backgroundColor{};
        std::optional<double> minHeight{}; // 4 when absent
        std::optional<BorderRadius> borderRadius{};
    };
    TK_VIEW_CLASS(LinearProgressIndicator)
    TK_VIEW_FACTORY(LinearProgressIndicator)
    explicit LinearProgressIndicator(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class CircularProgressIndicator final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<double> value{};
        std::optional<Color> color{};
        std::optional<Color> backgroundColor{};
        double strokeWidth = 4.0;
    };
    TK_VIEW_CLASS(CircularProgressIndicator)
    TK_VIEW_FACTORY(CircularProgressIndicator)
    explicit CircularProgressIndicator(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
