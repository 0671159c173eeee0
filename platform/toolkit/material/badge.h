#pragma once

// Badge: a small mark over a corner of its child (the top end by default), in the scheme's
// error colours: a dot of smallSize without a label, or a pill of largeSize height around a
// short label (a count). The pill is as wide as its label and at least as wide as it is tall.
// `offset` moves the mark from its aligned place; a hidden label hides the whole mark.

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"

#include <optional>

namespace tk {

class Badge final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        // No label: the small dot.
        ViewPtr label{};
        bool isLabelVisible = true;
        std::optional<Color> backgroundColor{};
        std::optional<Color> textColor{};
        // Merged over labelSmall in the text colour.
        std::optional<TextStyle> textStyle{};
        // 4 on the left and right when absent.
        std::optional<EdgeInsetsGeometry> padding{};
        std::optional<double> smallSize{};
        std::optional<double> largeSize{};
        // The top end of the child when absent.
        std::optional<AlignmentGeometry> alignment{};
        Offset offset{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Badge)
    TK_VIEW_FACTORY(Badge)
    explicit Badge(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

    // A badge labelled with the decimal digits of `count`.
    [[nodiscard]] static ViewPtr count(int64_t count, Props props);

private:
    ViewPtr mark(BuildContext& context) const;

    Props m_props;
};

} // namespace tk
