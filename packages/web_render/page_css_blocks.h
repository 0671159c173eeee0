#pragma once

// The fixed CSS blocks a page carries only when it uses them: the static form controls, text
// fields, buttons, the look of Markdown texts and the spin, progress and fade-in animations. A
// block is picked when its mark (a class or keyframes name) occurs anywhere in the page's HTML,
// script or own rules.

#include <QString>

namespace quorl {

// The needed blocks, in their fixed order; each rule on its own line.
[[nodiscard]] QString pageCssBlocks(const QString& html, const QString& script,
                                    const QString& pageCss);

} // namespace quorl
