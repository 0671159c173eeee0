#pragma once

// Ids of Markdown headings, so that links such as "#getting-started" reach them: the anchor of a
// heading text, and the settling that makes the headings' ids unique on the page and keeps them
// clear of every other id (the page's own, the compiler's "r<n>" ids, the analytics tags').

#include <QString>

namespace quorl {

class WebNode;

// "Getting Started!" gives "getting-started", "Привет, мир" gives "привет-мир".
[[nodiscard]] QString markdownHeadingAnchor(const QString& text);

// Renames Markdown heading ids that repeat or collide: "intro", "intro-2", "intro-3".
void settleMarkdownAnchors(WebNode& root);

} // namespace quorl
