#pragma once

// The view of the "Markdown" element: Markdown text parsed into blocks, one view per block in a
// column that takes the least height. Headings, paragraphs, quotes, list items (bullets,
// numbers, task boxes), rules, tables and code blocks; code in the markup language is coloured
// when the host installed a code highlighter, and a code block may carry a copy button.
//
// Links are shown (in the accent colour, underlined) but do nothing when pressed.
//
// A host that draws a screen's Markdown elements (which cannot be handed a builder) gives them
// its code blocks through a QuorlMarkdownCodeBlocks above them.

#include "toolkit/foundation/color.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/inherited.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

using QuorlCodeBlockBuilder =
    std::function<tk::ViewPtr(const QString& language, const QString& code)>;

// Draws the fenced code blocks of every Markdown view below it that was given no builder of its
// own.
class QuorlMarkdownCodeBlocks final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        QuorlCodeBlockBuilder builder{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlMarkdownCodeBlocks)
    TK_VIEW_FACTORY(QuorlMarkdownCodeBlocks)
    explicit QuorlMarkdownCodeBlocks(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_builder(std::move(props.builder))
    {}

    // The builder of the nearest scope, or none outside one.
    [[nodiscard]] static QuorlCodeBlockBuilder of(tk::BuildContext& context);

    // A builder is a function: the scope's dependents rebuild only when it goes or comes.
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        return bool(static_cast<const QuorlMarkdownCodeBlocks&>(old).m_builder) != bool(m_builder);
    }

private:
    QuorlCodeBlockBuilder m_builder;
};

// Keeps what it built while its text and everything its look reads stay the same, so a rebuild of
// its parent (a Markdown element drawn again from its load memo) reuses the blocks instead of
// parsing and building them again.
class QuorlMarkdownWidget final : public tk::StatefulView {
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
        // when it names none) and the code. Absent: the nearest QuorlMarkdownCodeBlocks's.
        QuorlCodeBlockBuilder codeBlockBuilder{};
    };
    TK_VIEW_CLASS(QuorlMarkdownWidget)
    TK_VIEW_FACTORY(QuorlMarkdownWidget)
    explicit QuorlMarkdownWidget(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The factor of the base font size for a heading level (levels outside 1 to 6 clamped).
[[nodiscard]] double quorlMarkdownHeadingScale(int level);

} // namespace quorl
