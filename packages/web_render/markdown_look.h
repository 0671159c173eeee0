#pragma once

// The look of Markdown texts on the web, written once as page rules instead of on every block:
// headings, paragraphs, lists, quotes, rules, tables, links and code. The Markdown builder writes
// on its nodes only what the element sets itself (a link colour, a code theme, nested items).

#include <QString>
#include <QStringView>

namespace quorl {

class WebNode;

// The class of a Markdown text's box: the look's rules select the blocks under it.
inline constexpr QStringView kMarkdownClass = u"quorl-md";

// The weight the look gives a Markdown text's headings.
inline constexpr int kMarkdownHeadingWeight = 700;

// The font of code, inline and in blocks.
inline constexpr QStringView kMarkdownMonospace =
    u"ui-monospace, SFMono-Regular, Menlo, Consolas, monospace";

// The rules a page needs: none without a "quorl-md" text, else those of the tags its HTML
// holds, and all of them when its script holds one.
[[nodiscard]] QString markdownLookCss(QStringView html, QStringView script);

// A code block's value of a look property: its own, else the look of a block without a theme.
[[nodiscard]] QString markdownCodeBlockLook(const WebNode& pre, QStringView property);

} // namespace quorl
