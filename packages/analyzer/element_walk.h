#pragma once

// Walks over the parsed element tree and plain reads of element parameters that the tree
// validators share.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AnalysisResult;
class QuorlElement;

// Depth-first, in document order, from the children of `root`: each element, then its children
// as the element hands them out. Object parameters (`#`-lines) are not children and are skipped.
void forEachTreeElement(const QuorlElement& root,
                        const std::function<void(const std::shared_ptr<QuorlElement>&)>& visit);

// The element's parent in the tree, or, for a recorded element that has left the tree (a
// one-child element replaced by its sibling group), the element its line was written under.
[[nodiscard]] const QuorlElement* lineParentOf(const AnalysisResult& result,
                                               const QuorlElement& element);

// The element that took a recorded element's place when a second child promoted it (followed
// on, should that one have been promoted too), or the element itself.
[[nodiscard]] const QuorlElement& promotedElementOf(const QuorlElement& element);

// The element that stands in the tree for a recorded element: the element itself, or, when a
// second child replaced it by its sibling group, that group (found through the children the
// parse recorded under it). Null when neither is in the tree.
[[nodiscard]] const QuorlElement* placeInTree(const AnalysisResult& result,
                                              const QuorlElement& element);

// A macro declaration, or the sibling group that replaced one: walks up the tree stop there, as
// a body's surroundings are only known at the call.
[[nodiscard]] bool isMacroDefinitionElement(const QuorlElement& element);

// Whether the element was written with the parameter, whatever its value: a literal, a raw
// `$`/`@` text or an expression.
[[nodiscard]] bool hasParamKey(const QuorlElement& element, const QString& key);

// Whether the element was written with the parameter and a value other than null.
[[nodiscard]] bool hasNonNullParam(const QuorlElement& element, const QString& key);

// The parameter as text: its literal text, or the raw `$`/`@` text kept until mount.
[[nodiscard]] std::optional<QString> paramText(const QuorlElement& element, const QString& key);

// The object parameter (`#key`) of the element, or null.
[[nodiscard]] std::shared_ptr<QuorlElement> objectParam(const QuorlElement& element,
                                                        const QString& key);

} // namespace quorl
