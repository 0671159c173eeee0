#pragma once

// Divider and VerticalDivider: a line of `thickness` across the middle of a box `space` thick
// (16 by default), inset by `indent` at the start and `endIndent` at the end, in the theme's
// divider colour unless given. A Divider spans the width it is given; a VerticalDivider the
// height.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <optional>

namespace tk {

struct DividerProps {
    KeyPtr key{};
    // The thickness of the box (height of a Divider, width of a VerticalDivider).
    std::optional<double> space{};
    std::optional<double> thickness{};
    std::optional<double> indent{};
    std::optional<double> endIndent{};
    std::optional<Color> color{};
};

class Divider final : public StatelessView {
public:
    using Props = DividerProps;
    TK_VIEW_CLASS(Divider)
    TK_VIEW_FACTORY(Divider)
    explicit Divider(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class VerticalDivider final : public StatelessView {
public:
    using Props = DividerProps;
    TK_VIEW_CLASS(VerticalDivider)
    TK_VIEW_FACTORY(VerticalDivider)
    explicit VerticalDivider(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
