#pragma once

// CircleAvatar: a circle (40 across unless a radius is given) in the primary container colour
// with its child centred in titleMedium and onPrimaryContainer. A background image fills the
// circle behind the child; a foreground image covers it. `radius` fixes the size; minRadius and
// maxRadius bound it, a bound given alone leaving the other side open.

#include "toolkit/foundation/color.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/component.h"

#include <optional>

namespace tk {

class CircleAvatar final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
        std::optional<Color> backgroundColor{};
        std::optional<Color> foregroundColor{};
        std::shared_ptr<const DecorationImage> backgroundImage{};
        std::shared_ptr<const DecorationImage> foregroundImage{};
        std::optional<double> radius{};
        std::optional<double> minRadius{};
        std::optional<double> maxRadius{};
    };
    TK_VIEW_CLASS(CircleAvatar)
    TK_VIEW_FACTORY(CircleAvatar)
    explicit CircleAvatar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
