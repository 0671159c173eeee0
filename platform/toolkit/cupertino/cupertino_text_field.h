#pragma once

// CupertinoTextField: the iOS-style text input, an EditableText in a rounded light border with a
// grey placeholder that shows while the field is empty, padding inside the border and optional
// prefix and suffix views. The caret takes the theme's primary colour.
//
// Engine thread only.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/widgets/editable_text.h"

#include <optional>

namespace tk {

class CupertinoTextField final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        EditableText::Props editable{};
        QString placeholder{};
        std::optional<TextStyle> placeholderStyle{};
        EdgeInsets padding = EdgeInsets::all(7);
        // Absent: the default rounded light-grey border; `showBorder` false: none.
        std::optional<Color> borderColor{};
        bool showBorder = true;
        double borderRadius = 5;
        std::optional<Color> backgroundColor{};
        ViewPtr prefix{};
        ViewPtr suffix{};
        bool enabled = true;
    };
    TK_VIEW_CLASS(CupertinoTextField)
    TK_VIEW_FACTORY(CupertinoTextField)
    explicit CupertinoTextField(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
