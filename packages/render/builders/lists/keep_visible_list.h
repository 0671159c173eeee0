#pragma once

// A lazy list that keeps one item in view: whenever the keep-visible index changes, after that
// frame, the list scrolls (over 120 ms) just far enough for the item to show: its end edge when
// the index grew, its start edge when it shrank. The first build does not scroll, and an item
// that is not built at that moment (far outside the viewport and its cache area) is not scrolled
// to. The kept item carries a global key of the state's own for the whole life of the state.
//
// Engine thread only.

#include "render/builders/lists/list_templates.h"

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/widgets/scroll_views.h"

#include <optional>

namespace quorl {

class QuorlKeepVisibleListView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::int64_t keepVisible = 0;
        // None: the list has no end.
        std::optional<int> itemCount{};
        tk::ScrollViewOptions options{};
        std::optional<tk::EdgeInsetsGeometry> padding{};
        std::optional<double> itemExtent{};
        QuorlTemplateRef itemTemplate{};
    };
    TK_VIEW_CLASS(QuorlKeepVisibleListView)
    TK_VIEW_FACTORY(QuorlKeepVisibleListView)
    explicit QuorlKeepVisibleListView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

    static constexpr Duration kScrollDuration = Duration::fromMilliseconds(120);

private:
    Props m_props;
};

} // namespace quorl
