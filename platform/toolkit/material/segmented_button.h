#pragma once

// SegmentedButton: a row of two to five outlined segments, each with a label and/or an icon, of
// which one (or, with multiSelectionEnabled, several) are selected. Selected segments are filled
// with the secondary container colour and show a check mark. A tap asks onSelectionChanged for
// the new selection; the owner keeps the selection. Unless emptySelectionAllowed, the last
// selected segment cannot be deselected. Without onSelectionChanged the segments are disabled.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <optional>
#include <vector>

namespace tk {

struct ButtonSegment {
    quorl::Value value{};
    ViewPtr icon{};
    std::optional<QString> label{};
    // Shown in place of `label` when set.
    ViewPtr labelView{};
    bool enabled = true;
};

class SegmentedButton final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<ButtonSegment> segments{};
        std::vector<quorl::Value> selected{};
        std::function<void(const std::vector<quorl::Value>&)> onSelectionChanged{};
        bool multiSelectionEnabled = false;
        bool emptySelectionAllowed = false;
        bool showSelectedIcon = true;
    };
    TK_VIEW_CLASS(SegmentedButton)
    TK_VIEW_FACTORY(SegmentedButton)
    explicit SegmentedButton(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

    // The selection after a tap on the segment with `value`.
    [[nodiscard]] std::vector<quorl::Value> selectionAfterTap(const quorl::Value& value) const;

private:
    Props m_props;
};

} // namespace tk
