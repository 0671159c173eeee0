#pragma once

// CupertinoNavigationBar: the iOS top bar, 44 high below the top padding (the status area), with
// a leading view at the start, a trailing one at the end and a bold middle (the title) centred
// in the bar, or between the other two where centring would overlap them; a middle wider than
// the room left is cut with an ellipsis. A translucent background (the theme's bar colour by
// default) blurs what scrolls under it; a hairline runs along the bottom.
//
// With automaticallyImplyLeading and no leading view, a route that can go back gets a back
// button: a chevron and `previousPageTitle` when given; it pops the route. The toolkit's routes
// carry no titles, so automaticallyImplyMiddle shows nothing where no middle is given.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <optional>

namespace tk {

class CupertinoNavigationBar final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr leading{};
        ViewPtr middle{};
        ViewPtr trailing{};
        bool automaticallyImplyLeading = true;
        bool automaticallyImplyMiddle = true;
        std::optional<QString> previousPageTitle{};
        std::optional<Color> backgroundColor{};
        // The hairline along the bottom.
        bool border = true;
    };
    TK_VIEW_CLASS(CupertinoNavigationBar)
    TK_VIEW_FACTORY(CupertinoNavigationBar)
    explicit CupertinoNavigationBar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

    // The bar's background in a theme.
    [[nodiscard]] Color backgroundIn(BuildContext& context) const;
    // Whether content shows through the bar (it then reaches under it).
    [[nodiscard]] bool isOpaqueIn(BuildContext& context) const;

private:
    Props m_props;
};

} // namespace tk
