#pragma once

// The Material buttons, each a ButtonStyleButton with its kind's defaults (Material 3):
//
//   ElevatedButton   a raised surface-container button with primary text (elevation 1, 3 hovered)
//   FilledButton     a primary button with onPrimary text
//   OutlinedButton   a transparent button with an outline
//   TextButton       text only, with less padding
//   IconButton       a 40-pixel circle around a 24-pixel icon, with an optional tooltip; it never
//                    reports hovering
//   FloatingActionButton  a primary-container square of 56 (40 when mini) with corners of 16
//                    (12), elevation 6; with a hero tag it flies between routes
//
// All are disabled without a press handler (and, for the first four, a long-press handler).
// Their style stacks over their theme's style (ThemeData) and their defaults.

#include "toolkit/material/button_style.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/painting/paint.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <QString>

#include <functional>
#include <optional>

namespace tk {

struct ThemeData;

// The properties of the four text-labelled buttons.
struct ButtonProps {
    KeyPtr key{};
    std::function<void()> onPressed{};
    std::function<void()> onLongPress{};
    // Called with true when the mouse enters the enabled button and false when it leaves.
    std::function<void(bool)> onHover{};
    std::function<void(bool)> onFocusChange{};
    std::optional<ButtonStyle> style{};
    FocusNodePtr focusNode{};
    bool autofocus = false;
    Clip clipBehavior = Clip::none;
    ViewPtr child{};
};

#define TK_MATERIAL_BUTTON(Name)                                                                   \
    class Name final : public StatelessView {                                                      \
    public:                                                                                        \
        using Props = ButtonProps;                                                                 \
        TK_VIEW_CLASS(Name)                                                                        \
        TK_VIEW_FACTORY(Name)                                                                      \
        explicit Name(Props props)                                                                 \
            : StatelessView(props.key)                                                             \
            , m_props(std::move(props))                                                            \
        {}                                                                                         \
        const Props& props() const { return m_props; }                                             \
        ViewPtr build(BuildContext& context) const override;                                       \
        /* The kind's defaults in a theme. */                                                      \
        [[nodiscard]] static ButtonStyle defaultStyleOf(const ThemeData& theme);                   \
                                                                                                   \
    private:                                                                                       \
        Props m_props;                                                                             \
    };

TK_MATERIAL_BUTTON(ElevatedButton)
TK_MATERIAL_BUTTON(FilledButton)
TK_MATERIAL_BUTTON(OutlinedButton)
TK_MATERIAL_BUTTON(TextButton)

#undef TK_MATERIAL_BUTTON

class IconButton final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void()> onPressed{};
        // The icon.
        ViewPtr icon{};
        std::optional<double> iconSize{};
        // The icon's colour while enabled, and while disabled.
        std::optional<Color> color{};
        std::optional<Color> disabledColor{};
        // Read for older documents; the ink always fills the button's own circle.
        std::optional<double> splashRadius{};
        std::optional<QString> tooltip{};
        std::optional<EdgeInsets> padding{};
        std::optional<Color> splashColor{};
        std::optional<Color> highlightColor{};
        std::optional<Color> hoverColor{};
        std::optional<Color> focusColor{};
        std::optional<VisualDensity> visualDensity{};
        std::optional<ButtonStyle> style{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
    };
    TK_VIEW_CLASS(IconButton)
    TK_VIEW_FACTORY(IconButton)
    explicit IconButton(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;
    [[nodiscard]] static ButtonStyle defaultStyleOf(const ThemeData& theme);

private:
    Props m_props;
};

class FloatingActionButton final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void()> onPressed{};
        std::optional<QString> tooltip{};
        std::optional<Color> backgroundColor{};
        std::optional<Color> foregroundColor{};
        std::optional<double> elevation{};
        bool mini = false;
        OutlinedBorderPtr shape{};
        // Without a tag the button takes part in no hero flight.
        std::optional<QString> heroTag{};
        FocusNodePtr focusNode{};
        bool autofocus = false;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(FloatingActionButton)
    TK_VIEW_FACTORY(FloatingActionButton)
    explicit FloatingActionButton(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;
    [[nodiscard]] static ButtonStyle defaultStyleOf(const ThemeData& theme, bool mini);

private:
    Props m_props;
};

} // namespace tk
