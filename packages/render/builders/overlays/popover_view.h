#pragma once

// The view of a "Popover" element: its anchor in the page and, while it is wanted open, its panel
// in the nearest overlay (QuorlPopoverBuilder says what the element reads).
//
// The state owns a layer link between anchor and panel, the portal controller that shows the
// panel, and a tap group shared by the regions around anchor and panel, so that both count as
// inside. Engine thread only.

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlValueNotifier;

class QuorlPopover final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        bool fitsContentWidth = true;
        // The bound "open" (a variable or an expression), or null for a plain value.
        std::shared_ptr<QuorlValueNotifier> openBinding{};
        bool openValue = false;
        bool above = false;
        QString align{};
        bool matchAnchorWidth = false;
        tk::Offset offset{};
        std::optional<tk::BoxConstraints> constraints{};
        std::function<void()> onDismiss{};
        tk::ViewPtr content{};
        tk::ViewPtr anchor{};
    };
    TK_VIEW_CLASS(QuorlPopover)
    TK_VIEW_FACTORY(QuorlPopover)
    explicit QuorlPopover(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
