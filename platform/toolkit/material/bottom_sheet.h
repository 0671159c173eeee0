#pragma once

// BottomSheet: a surface for content at the bottom of a page (surfaceContainerLow, elevation 1,
// rounded top corners of 28, at most 640 wide), built where it stands: no modal route and no
// entry animation. Without an animation controller there is nothing for a drag to move, so the
// sheet ignores drags even while enableDrag holds; onClosing is kept for an owner that closes it.

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/paint.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>

namespace tk {

class BottomSheet final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void()> onClosing{};
        ViewPtr child{};
        std::optional<Color> backgroundColor{};
        std::optional<double> elevation{};
        std::optional<Color> shadowColor{};
        std::shared_ptr<const ShapeBorder> shape{};
        std::optional<Clip> clipBehavior{};
        bool enableDrag = true;
        // At most 640 wide when absent.
        std::optional<BoxConstraints> constraints{};
    };
    TK_VIEW_CLASS(BottomSheet)
    TK_VIEW_FACTORY(BottomSheet)
    explicit BottomSheet(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
