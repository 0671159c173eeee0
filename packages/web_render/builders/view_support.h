#pragma once

// What the view compilers share: nodes made with their styles in order, slots found by their
// "id", build-time truth and numbers of parameters, and pixel texts.

#include "base/value.h"
#include "web_render/web_node.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlElement;
class WebCompiler;

namespace view {

using StyleList = std::initializer_list<std::pair<const char16_t*, QString>>;

// A node of the page with the styles set in the order given and the children that exist.
[[nodiscard]] WebNode* make(WebCompiler& compiler, const char16_t* tag, StyleList styles,
                            const std::vector<WebNode*>& children = {});
// Sets (puts or replaces) or defaults (puts when absent) each style in order.
void setStyles(WebNode& node, StyleList styles);
void defaultStyles(WebNode& node, StyleList styles);
// Appends the nodes that exist.
void appendChildren(WebNode& node, const std::vector<WebNode*>& children);

// Tells the author that the control is drawn as the build found it and the visitor cannot work
// it, where the app would let them.
void warnStaticControl(WebCompiler& compiler, const QuorlElement& element);

// The children whose "id" reads as `id`, in order.
[[nodiscard]] std::vector<std::shared_ptr<QuorlElement>> childrenById(const QuorlElement& element,
                                                                      const QString& id);
// The child with that id, compiled; none when there is no such child or it gives no node.
[[nodiscard]] WebNode* slot(WebCompiler& compiler, const QuorlElement& element, const QString& id);
// The element compiled, or none without one.
[[nodiscard]] WebNode* compileOrNone(WebCompiler& compiler,
                                     const std::shared_ptr<QuorlElement>& element);
// The first child without an "id", or null.
[[nodiscard]] std::shared_ptr<QuorlElement> firstUnnamedChild(const QuorlElement& element);
// The children whose "id" is none of `ids` (children without one included), compiled in order.
[[nodiscard]] std::vector<WebNode*> compileOthers(WebCompiler& compiler,
                                                  const QuorlElement& element,
                                                  std::initializer_list<const char16_t*> ids);

// The build-time truth of the raw parameter: a variable's current value, then a bool itself and
// anything else only the text "true"; an absent parameter is false.
[[nodiscard]] bool truthyAt(const QuorlElement& element, const QString& name);
// The parameter's value as a number (a number, or a text that parses as one); none otherwise.
[[nodiscard]] std::optional<double> numberAt(const QuorlElement& element, const QString& name);
// The parameter when the element holds a plain, finite number (not a text, variable or
// expression); none otherwise.
[[nodiscard]] std::optional<double> literalNumberAt(const QuorlElement& element,
                                                    const QString& name);
// The text of the parameter's build-time value; none when absent or null.
[[nodiscard]] std::optional<QString> textAt(const QuorlElement& element, const QString& name);

// The shortest text of the number and "px" ("8px", "120.5px").
[[nodiscard]] QString px(double number);
// The shortest text of the number ("1", "0.45999999999999996").
[[nodiscard]] QString num(double number);

} // namespace view
} // namespace quorl
