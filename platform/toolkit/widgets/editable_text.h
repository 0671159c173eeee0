#pragma once

// EditableText: the toolkit's basic text input. It shows a TextEditingController's value with a
// RenderEditable, takes the keyboard through a focus node, and edits the value the way desktop
// text fields do:
//
// - Keys (after the focus node's own key handler, which sees every key first): arrows move by
//   grapheme cluster, Ctrl+arrows by word, Home/End to the line's edges, Shift extends; Backspace
//   and Delete remove the selection or a grapheme (Ctrl: a word); Ctrl+Z undoes, Ctrl+Shift+Z and
//   Ctrl+Y redo; Enter inserts a line break in a multi-line field and submits a one-line one
//   (numpad Enter the same; the two stay distinct keys for handlers before the field).
// - Copy, Cut, Paste and Select all are actions for the shortcut system's intents (Ctrl+C...)
//   and items of the context menu a right click opens; the clipboard is the Binding's.
//   Obscured text is never copied or cut.
// - Text: typed text no key handler consumed and the input method's pre-edit and commit arrive
//   through EditableTextClient::handleTextInput; the pre-edit is the composing range.
// - Pointer: a tap places the caret, Shift+tap extends, a double tap selects a word, a drag
//   selects.
//
// The field's onChanged runs for the user's edits only, never for writes through the
// controller. Undo keeps 100 steps; typing within a second joins a step. maxLength counts
// grapheme clusters. Keyboard type, capitalisation, smart punctuation, autocorrect,
// suggestions, personalised learning, autofill hints and restoration ids are kept for the
// platform and have no effect on the desktop.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/gestures/pointer_event.h"
#include "toolkit/painting/paint.h"
#include "toolkit/services/text_editing.h"
#include "toolkit/services/text_input_options.h"
#include "toolkit/text/text_box_styles.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace tk {

class TextEditingController;

class EditableText final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        // Owned by the caller; the field makes its own when absent.
        TextEditingController* controller = nullptr;
        // Owned by the caller (its key handler runs before the field's); the field makes its own
        // when absent.
        FocusNodePtr focusNode{};
        // Over the ambient default text style.
        TextStyle style{};
        StrutStyle strutStyle{};
        TextAlign textAlign = TextAlign::start;
        std::optional<TextDirection> textDirection{};
        std::optional<TextScaler> textScaler{};
        // -1 top, 0 centre, 1 bottom, for text shorter than the field.
        double textAlignVertical = -1;
        bool readOnly = false;
        bool obscureText = false;
        QString obscuringCharacter = QStringLiteral("\u2022");
        bool autofocus = false;
        // Whether the caret shows while focused; true unless read-only when absent.
        std::optional<bool> showCursor{};
        // None: unlimited. minLines above maxLines is taken as maxLines.
        std::optional<int> maxLines = 1;
        std::optional<int> minLines{};
        bool expands = false;
        // In grapheme clusters; none, 0 or negative: no limit.
        std::optional<int> maxLength{};
        MaxLengthEnforcement maxLengthEnforcement = MaxLengthEnforcement::enforced;
        double cursorWidth = 2.0;
        std::optional<double> cursorHeight{};
        std::optional<double> cursorRadius{};
        Color cursorColor = Color(0xFF000000);
        bool cursorOpacityAnimates = false;
        Color selectionColor = Color(0x663399FF);
        BoxHeightStyle selectionHeightStyle = BoxHeightStyle::tight;
        BoxWidthStyle selectionWidthStyle = BoxWidthStyle::tight;
        // Selection by pointer and the context menu; also off for read-only obscured text.
        bool enableInteractiveSelection = true;
        bool selectAllOnFocus = false;
        // Room kept around the caret when an enclosing scrollable brings it into view.
        EdgeInsets scrollPadding = EdgeInsets::all(20);
        Clip clipBehavior = Clip::hardEdge;
        std::optional<MouseCursor> mouseCursor{};
        // Kept for the platform's text input; no effect on the desktop.
        TextInputType keyboardType{};
        std::optional<TextInputAction> textInputAction{};
        TextCapitalization textCapitalization = TextCapitalization::none;
        bool autocorrect = true;
        SmartDashesType smartDashesType = SmartDashesType::enabled;
        SmartQuotesType smartQuotesType = SmartQuotesType::enabled;
        bool enableSuggestions = true;
        bool enableIMEPersonalizedLearning = true;
        QStringList autofillHints{};
        QString restorationId{};
        // Callbacks
        std::function<void(const QString&)> onChanged{};
        std::function<void(const QString&)> onSubmitted{};
        std::function<void()> onEditingComplete{};
        std::function<void()> onTap{};
        std::function<void(const PointerEvent&)> onTapOutside{};
        std::function<void(int base, int extent)> onSelectionChanged{};
    };
    TK_VIEW_CLASS(EditableText)
    TK_VIEW_FACTORY(EditableText)
    explicit EditableText(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The largest paste the field takes (UTF-16 units); longer clipboard text is cut there and
    // reported, since shaping megabytes of text would stall the frame.
    static constexpr int kMaxPasteLength = 1 << 16;

private:
    Props m_props;
};

} // namespace tk
