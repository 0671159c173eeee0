#pragma once

// Chips: compact elements for a choice, a filter, an entry or an action. RawChip draws them all:
// a 32-pixel outlined pill with 8-pixel corners holding an optional leading avatar (replaced by
// a checkmark while a chip that shows one is selected), the label, and a delete icon with a
// "Delete" tooltip when onDeleted is given. A selected chip fills with secondaryContainer; a
// pressed one rises to its press elevation. The five kinds set what a tap does:
//
//   Chip        no tap; optional delete
//   ActionChip  onPressed
//   ChoiceChip  onSelected(!selected), no checkmark
//   FilterChip  onSelected(!selected), a checkmark while selected
//   InputChip   onSelected(!selected) when given, else onPressed; optional delete
//
// A chip never changes `selected` itself: the owner does, from onSelected.

#include "toolkit/material/visual_density.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>

namespace tk {

// The looks every chip kind shares.
struct ChipStyle {
    std::optional<Color> backgroundColor{};
    std::optional<Color> selectedColor{};
    std::optional<Color> disabledColor{};
    std::optional<Color> shadowColor{};
    std::optional<Color> surfaceTintColor{};
    std::optional<Color> checkmarkColor{};
    std::shared_ptr<const OutlinedBorder> shape{};
    std::optional<BorderSide> side{};
    std::optional<EdgeInsetsGeometry> padding{};
    std::optional<EdgeInsetsGeometry> labelPadding{};
    std::optional<double> elevation{};
    std::optional<double> pressElevation{};
    std::optional<VisualDensity> visualDensity{};
    std::optional<TextStyle> labelStyle{};
};

class RawChip final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr avatar{};
        ViewPtr label{};
        // A close icon when absent; shown only with onDeleted.
        ViewPtr deleteIcon{};
        std::function<void()> onDeleted{};
        std::function<void(bool)> onSelected{};
        std::function<void()> onPressed{};
        bool selected = false;
        bool showCheckmark = true;
        // Disabled chips show their disabled colour and do not react.
        bool isEnabled = true;
        ChipStyle style{};
    };
    TK_VIEW_CLASS(RawChip)
    TK_VIEW_FACTORY(RawChip)
    explicit RawChip(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

#define TK_CHIP_KIND(Name, ...)                                                                    \
    class Name final : public StatelessView {                                                      \
    public:                                                                                        \
        struct Props {                                                                             \
            KeyPtr key{};                                                                          \
            ViewPtr avatar{};                                                                      \
            ViewPtr label{};                                                                       \
            __VA_ARGS__                                                                            \
            ChipStyle style{};                                                                     \
        };                                                                                         \
        TK_VIEW_CLASS(Name)                                                                        \
        TK_VIEW_FACTORY(Name)                                                                      \
        explicit Name(Props props)                                                                 \
            : StatelessView(props.key)                                                             \
            , m_props(std::move(props))                                                            \
        {}                                                                                         \
        const Props& props() const { return m_props; }                                             \
        ViewPtr build(BuildContext& context) const override;                                       \
                                                                                                   \
    private:                                                                                       \
        Props m_props;                                                                             \
    };

TK_CHIP_KIND(Chip, ViewPtr deleteIcon{}; std::function<void()> onDeleted{};)
TK_CHIP_KIND(ActionChip, std::function<void()> onPressed{};)
TK_CHIP_KIND(ChoiceChip, bool selected = false; std::function<void(bool)> onSelected{};)
TK_CHIP_KIND(FilterChip, bool selected = false; std::function<void(bool)> onSelected{};)
TK_CHIP_KIND(InputChip, ViewPtr deleteIcon{}; std::function<void()> onDeleted{};
             std::function<void(bool)> onSelected{}; std::function<void()> onPressed{};
             bool selected = false;)

#undef TK_CHIP_KIND

} // namespace tk
