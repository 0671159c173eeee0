#pragma once

// SnackBar: a short message on an inverse surface, with an optional action button and close
// icon, built where it stands: there is no messenger, so it appears fully shown at once (its
// entry animation is held at the end) and stays until its owner removes it. `duration` is kept
// for an owner that times it. A fixed bar spans its width with square corners; a floating one
// stands off the edges (or takes `width`, centred) with rounded corners.
//
// persists(): whether the bar stays past its duration; by default exactly when it has an action.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/component.h"

#include "base/value.h"

#include <functional>
#include <optional>

namespace tk {

enum class SnackBarBehavior { fixed, floating };

struct SnackBarAction {
    QString label{};
    // The button does nothing when absent.
    std::function<void()> onPressed{};
    std::optional<Color> textColor{};
};

class SnackBar final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr content{};
        std::optional<SnackBarAction> action{};
        quorl::Duration duration = quorl::Duration::fromMilliseconds(4000);
        std::optional<Color> backgroundColor{};
        std::optional<double> elevation{};
        std::optional<EdgeInsetsGeometry> padding{};
        std::optional<EdgeInsetsGeometry> margin{};
        std::shared_ptr<const ShapeBorder> shape{};
        SnackBarBehavior behavior = SnackBarBehavior::fixed;
        // Floating bars only.
        std::optional<double> width{};
        bool showCloseIcon = false;
        std::optional<Color> closeIconColor{};
        // The close icon's handler; it does nothing when absent.
        std::function<void()> onClose{};
        std::optional<bool> persist{};
    };
    TK_VIEW_CLASS(SnackBar)
    TK_VIEW_FACTORY(SnackBar)
    explicit SnackBar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool persists() const { return m_props.persist.value_or(m_props.action.has_value()); }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk
