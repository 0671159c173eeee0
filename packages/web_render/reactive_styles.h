#pragma once

// Reactive style bindings: after a web builder built an element's node, decides how the node's
// inline styles follow the element's reactive parameters. Styles that follow page variables
// become style bindings for the page script (several slots moving parts of one style share it
// through "--s<n>" slot properties); styles that follow only the size class become media styles
// per breakpoint band; styles that follow only the enclosing layout builder's width become
// container-query styles.
//
// Every trial value written into the element or into a page variable is put back before a call
// returns, also when a rebuild throws. Compile-time only; used on the compiling engine's thread.

#include "web_render/style_probe.h"

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlSubscribeVariable;
class WebNode;

struct ReactiveStyleInputs {
    StyleProbeContext probe;
    // The ambient's size-class variable (theme.sizeClass); null without an ambient.
    std::shared_ptr<QuorlSubscribeVariable> sizeClass;
    // Size class to its smallest width.
    std::vector<std::pair<QString, double>> breakpoints;
};

// The coercion of a style binding: "color" for colour styles, else the moved style's unit, else
// "px" for lengths, else none.
[[nodiscard]] std::optional<QString> styleCoercion(const QString& styleName,
                                                   const MovedStyle& moved);

// The start and end of the part of `text` that the single hole of `templateText` covers.
[[nodiscard]] std::optional<std::pair<qsizetype, qsizetype>>
placeholderSpan(const QString& text, const QString& templateText);

// `text` with each span replaced by "var(<name>, <span text>)"; overlapping spans are skipped.
[[nodiscard]] QString
nameSpans(const QString& text,
          std::vector<std::pair<std::pair<qsizetype, qsizetype>, QString>> spans);

// Binds the reactive styles of one built node. `slotVarCount` is the page's largest count of
// slot properties; `onMediaStyles` and `onContainerStyles` are told when the node got such rules.
void bindReactiveStyles(QuorlElement& element, WebNode& node, const NodeRebuild& rebuild,
                        const ReactiveStyleInputs& inputs, int& slotVarCount);

// The node's media styles for the narrower size classes, by rebuilding it under each class.
void bindSizeClassStyles(WebNode& node, const NodeRebuild& rebuild,
                         const ReactiveStyleInputs& inputs);

// The node's container styles, by rebuilding it at widths inside and outside each threshold that
// the slots over the layout builder's width compare against.
void bindContainerStyles(const std::vector<ReactiveSlot>& slots, WebNode& node,
                         const NodeRebuild& rebuild, const OrderedTextMap& baseStyles,
                         const ReactiveStyleInputs& inputs);

} // namespace quorl
