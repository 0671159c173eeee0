#pragma once

// iOS grouped lists.
//
//   CupertinoListSection  rows on the secondary grouped background, hairline separators between
//                         them (starting where the rows' text starts), a grey header above and
//                         footer below, all on the grouped page background. `margin` insets the
//                         rows' box; with a side margin its corners are rounded.
//   CupertinoListTile     a row at least 44 high (58 with a subtitle): leading view, title over
//                         subtitle, grey additional info and a trailing view; with onTap it
//                         shows the activated background while pressed.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>
#include <vector>

namespace tk {

class CupertinoListSection final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr header{};
        ViewPtr footer{};
        std::vector<ViewPtr> children{};
        // The grouped page background when absent.
        std::optional<Color> backgroundColor{};
        std::optional<Color> separatorColor{};
        EdgeInsets margin = EdgeInsets::zero();
    };
    TK_VIEW_CLASS(CupertinoListSection)
    TK_VIEW_FACTORY(CupertinoListSection)
    explicit CupertinoListSection(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class CupertinoListTile final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr title{};
        ViewPtr subtitle{};
        ViewPtr additionalInfo{};
        ViewPtr leading{};
        ViewPtr trailing{};
        std::function<void()> onTap{};
        std::optional<EdgeInsetsGeometry> padding{};
        std::optional<Color> backgroundColor{};
        std::optional<Color> backgroundColorActivated{};
    };
    TK_VIEW_CLASS(CupertinoListTile)
    TK_VIEW_FACTORY(CupertinoListTile)
    explicit CupertinoListTile(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
