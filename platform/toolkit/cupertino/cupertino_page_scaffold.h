#pragma once

// CupertinoPageScaffold: an iOS page, its content on the theme's page background under an
// optional navigation bar. Under an opaque bar the content starts below the bar; under a
// translucent one it reaches under the bar (so the bar blurs it) and its MediaQuery's top
// padding grows by the bar's height, so scroll views and safe areas keep their first lines
// clear of it. With resizeToAvoidBottomInset the content also ends above the bottom insets
// (an on-screen keyboard).
//
// Engine thread only.

#include "toolkit/cupertino/cupertino_navigation_bar.h"
#include "toolkit/widgets/component.h"

#include <optional>

namespace tk {

class CupertinoPageScaffold final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::shared_ptr<const CupertinoNavigationBar> navigationBar{};
        std::optional<Color> backgroundColor{};
        bool resizeToAvoidBottomInset = true;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(CupertinoPageScaffold)
    TK_VIEW_FACTORY(CupertinoPageScaffold)
    explicit CupertinoPageScaffold(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
