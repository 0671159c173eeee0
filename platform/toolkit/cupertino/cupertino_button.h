#pragma once

// CupertinoButton: an iOS-style button that fades to `pressedOpacity` while pressed instead of
// showing ink. Three styles:
//
//   plain   the content in the primary colour on no background (or on `color` when given)
//   filled  primary-contrasting content on the primary colour (or on `color`)
//   tinted  primary content on a translucent tint of the primary colour (or of `color`)
//
// Without onPressed it is disabled: its background becomes the disabled colour (see
// disabledColorOf) and its content the tertiary label colour. It is at least `minimumSize`
// square, so a finger can hit it.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <functional>
#include <optional>

namespace tk {

struct CupertinoThemeData;

enum class CupertinoButtonStyle { plain, filled, tinted };

class CupertinoButton final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void()> onPressed{};
        CupertinoButtonStyle style = CupertinoButtonStyle::plain;
        std::optional<Color> color{};
        std::optional<Color> foregroundColor{};
        // Used by the plain style only.
        std::optional<Color> disabledColor{};
        std::optional<EdgeInsetsGeometry> padding{};
        BorderRadius borderRadius = BorderRadius::circular(8);
        // The smallest width and height; NaN, infinite or negative counts as 0.
        double minimumSize = 44;
        // The opacity while pressed, 0..1.
        double pressedOpacity = 0.4;
        FocusNodePtr focusNode{};
        bool autofocus = false;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(CupertinoButton)
    TK_VIEW_FACTORY(CupertinoButton)
    explicit CupertinoButton(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    bool enabled() const { return bool(m_props.onPressed); }
    std::unique_ptr<StateBase> createState() const override;

    // The background of a disabled button: for the plain style the given disabled colour, else
    // the quaternary system fill; for filled and tinted always the tertiary system fill.
    [[nodiscard]] static Color disabledColorOf(CupertinoButtonStyle style,
                                               std::optional<Color> disabledColor,
                                               const CupertinoThemeData& theme);
    // The background a button shows (none for a plain button without a colour).
    [[nodiscard]] static std::optional<Color> backgroundOf(const Props& props,
                                                           const CupertinoThemeData& theme);

private:
    Props m_props;
};

} // namespace tk
