#pragma once

// The view of the "Markdown" element: Markdown text parsed into blocks, one view per block in a
// column that takes the least height. Headings, paragraphs, quotes, list items (bullets,
// numbers, task boxes), rules, tables and code blocks; code in the markup language is coloured
// when the host installed a code highlighter, and a code block may carry a copy button.
//
// Links are shown (in the accent colour, underlined) but do nothing when pressed.

#include "toolkit/foundation/color.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class QuorlMarkdownWidget final : public tk::StatelessView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString text{};
        // The ambient default text style when absent.
        std::optional<tk::TextStyle> style{};
        // The theme's primary colour when absent.
        std::optional<tk::Color> linkColor{};
        bool selectable = false;
        // Every code block gets a copy button (else only those whose fence says "live").
        bool copyable = false;
        // Draws fenced code blocks in place of the built-in view: the fence's language (empty
        // when it names none) and the code.
        std::function<tk::ViewPtr(const QString& language, const QString& code)> codeBlockBuilder{};
    };
    TK_VIEW_CLASS(QuorlMarkdownWidget)
    TK_VIEW_FACTORY(QuorlMarkdownWidget)
    explicit QuorlMarkdownWidget(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    tk::ViewPtr build(tk::BuildContext& context) const override;

private:
    Props m_props;
};

// The factor of the base font size for a heading level (levels outside 1 to 6 clamped).
[[nodiscard]] double quorlMarkdownHeadingScale(int level);

} // namespace quorl
