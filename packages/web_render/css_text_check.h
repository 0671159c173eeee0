#pragma once

// The one check of outside text on its way into a page's CSS. Every writer of CSS text that
// passes a text through from a parameter, a project file or a setting (a named colour, a "var("
// or "calc(" length, a font size, weight or family) asks `checkedCssText` first; the compiler
// runs the same check over every declaration of every node before a page is written, so a writer
// that forgot cannot break out of a declaration either.
//
// A text is refused when it holds "<" (it could close the style element), "{", "}" or ";" (they
// end the declaration or the rule and start others) or a control character. A refusal is told to
// the compile's `WebAssetHooks::onUnsafeCss`, which reports it as the warning
// "web_unsupported_value" of the element being compiled; outside a compile it is only refused.

#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace quorl {

class WebNode;

// Whether `text` may be written into CSS as it is.
[[nodiscard]] bool isSafeCssText(QStringView text);

// `text` when it may be written into CSS; else none, told to the compile's listener.
[[nodiscard]] std::optional<QString> checkedCssText(const QString& text);

// The author's message for a refused text, after the element's name: the text with its line
// breaks shown as escapes, and what became of it.
[[nodiscard]] QString unsafeCssTextMessage(const QString& text);

// Removes from `node` and the nodes below it every declaration (inline, media-query and
// container-query rules) and hover colour whose name or value fails the check, telling `refused`
// each removed text. Nodes in `checked` are passed over with everything below them, and every
// node visited is added to it, so each node of a growing tree is checked once.
void dropUnsafeDeclarations(WebNode& node, QSet<const WebNode*>& checked,
                            const std::function<void(const QString& text)>& refused);

} // namespace quorl
