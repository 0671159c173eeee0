#pragma once

// SelectableText: a paragraph whose text the user selects by dragging across it, or with the
// keyboard once it has focus (shift with the left and right arrows, home and end extends the
// selection; control-A selects everything). It can show a caret at the selection's moving end.
// The selection is the view's own state and is reported through onSelectionChanged.
//
// Copying (the copy intent, Control-C by default) puts the selected text on the Binding's
// clipboard; with nothing selected the intent is left to the views around. Select all is the
// select-all intent. A secondary tap (right click) or a long press opens the toolkit's selection
// menu at the pointer in the nearest overlay, with "Copy" while text is selected and "Select all"
// while not all of it is; choosing an item, a tap outside the menu, Escape or the text losing
// focus closes it.
//
// With a focus colour (its own, else the nearest SelectableTextFocusColor's), the text shows it
// while Tab (not a press) gave it the focus.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/text/text_span.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/inherited.h"

#include <functional>
#include <optional>

namespace tk {

// A range of UTF-16 offsets: `base` where the selection started, `extent` its moving end.
struct TextSelectionRange {
    int base = 0;
    int extent = 0;
    int start() const { return base < extent ? base : extent; }
    int end() const { return base < extent ? extent : base; }
    bool isCollapsed() const { return base == extent; }
    friend bool operator==(const TextSelectionRange&, const TextSelectionRange&) = default;
};

class SelectableText final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        TextSpan text{};
        std::optional<TextStyle> style{};
        std::optional<TextAlign> textAlign{};
        std::optional<int> maxLines{};
        std::optional<TextScaler> textScaler{};
        bool showCursor = false;
        double cursorWidth = 2.0;
        // A circular corner radius of the caret; square corners when absent.
        std::optional<double> cursorRadius{};
        // Black when absent.
        std::optional<Color> cursorColor{};
        // A translucent blue when absent.
        std::optional<Color> selectionColor{};
        std::function<void(const TextSelectionRange&)> onSelectionChanged{};
        // Filled behind the text (rounded) while the keyboard brought the focus to it, so that a
        // Tab onto the text shows where the keys go; a press's focus shows nothing. None: no sign.
        std::optional<Color> focusColor{};
    };
    TK_VIEW_CLASS(SelectableText)
    TK_VIEW_FACTORY(SelectableText)
    explicit SelectableText(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// The focus colour of the selectable texts below that set none of their own: a panel of many
// texts gives them all its theme's focus sign in one place.
class SelectableTextFocusColor final : public InheritedView {
public:
    struct Props {
        KeyPtr key{};
        Color color{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SelectableTextFocusColor)
    TK_VIEW_FACTORY(SelectableTextFocusColor)
    explicit SelectableTextFocusColor(Props props)
        : InheritedView(props.key, props.child)
        , m_props(std::move(props))
    {}

    // The nearest one's colour, depending on it; none without one.
    static std::optional<Color> of(BuildContext& context);
    bool updateShouldNotify(const InheritedView& oldView) const override;

private:
    Props m_props;
};

} // namespace tk
