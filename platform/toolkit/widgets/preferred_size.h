#pragma once

// Views that state the size they would like before they are laid out, so a page frame can give
// a bar its height: such a view derives from PreferredSizeView too. PreferredSize gives any view
// a preferred size.

#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/component.h"

namespace tk {

class PreferredSizeView {
public:
    virtual ~PreferredSizeView() = default;
    [[nodiscard]] virtual Size preferredSize() const = 0;
};

// The preferred size `view` states, if it states one.
[[nodiscard]] inline std::optional<Size> preferredSizeOf(const ViewPtr& view)
{
    if (const auto* sized = dynamic_cast<const PreferredSizeView*>(view.get()))
        return sized->preferredSize();
    return std::nullopt;
}

class PreferredSize final : public StatelessView, public PreferredSizeView {
public:
    struct Props {
        KeyPtr key{};
        Size preferredSize{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(PreferredSize)
    explicit PreferredSize(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    Size preferredSize() const override { return m_props.preferredSize; }
    ViewPtr build(BuildContext&) const override { return m_props.child; }

private:
    Props m_props;
};

} // namespace tk
