#pragma once

// Lays its subtree out as if the window were `designWidth` wide and scales it to the window's
// width: an interface drawn for a 1440-wide design keeps its proportions in any window. The
// views below see the design size in their MediaQuery (the height scaled alike), so what they
// ask of the screen matches what they are laid out in. Without a design width, or with one that
// is not positive, the child is laid out as it is.
//
// A plain view; engine thread, like every view.

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/media_query.h"

#include <optional>

namespace quorl {

// The screen metrics of a window scaled by `scale` (window width / design width), in design
// units: the size and the insets divided by it, the device pixel ratio multiplied by it.
[[nodiscard]] tk::MediaQueryData scaleViewMediaQueryData(const tk::MediaQueryData& metrics,
                                                         double scale);

// The scale the engine's scope last laid its content out at; none without a design width or
// after a reset.
[[nodiscard]] std::optional<double> currentDesignScale();
// Forgets the recorded scale (another document is shown; its scope records its own).
void resetAllViewScaling();

class DesignScaleScope final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::optional<double> designWidth{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(DesignScaleScope)
    TK_VIEW_FACTORY(DesignScaleScope)
    explicit DesignScaleScope(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}

    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace quorl
