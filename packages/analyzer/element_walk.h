#pragma once

// Walks over the parsed element tree and plain reads of element parameters that the tree
// validators share.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlElement;

// Depth-first, in document order, from the children of `root`: each element, then its children
// as the element hands them out. Object parameters (`#`-lines) are not children and are skipped.
void forEachTreeElement(const QuorlElement& root,
                        const std::function<void(const std::shared_ptr<QuorlElement>&)>& visit);

// Whether the element was written with the parameter, whatever its value: a literal, a raw
// `$`/`@` text or an expression.
[[nodiscard]] bool hasParamKey(const QuorlElement& element, const QString& key);

// The parameter as text: its literal text, or the raw `$`/`@` text kept until mount.
[[nodiscard]] std::optional<QString> paramText(const QuorlElement& element, const QString& key);

// The object parameter (`#key`) of the element, or null.
[[nodiscard]] std::shared_ptr<QuorlElement> objectParam(const QuorlElement& element,
                                                        const QString& key);

} // namespace quorl
