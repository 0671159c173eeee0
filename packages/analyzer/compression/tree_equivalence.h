#pragma once

// canonicalTreeDump: an element subtree in a normalised text in which the order of named
// parameters, the indentation, comments and blank lines no longer matter, so that two trees are
// equivalent exactly when their dumps are equal. Expressions are written by their tokens, so trees
// that differ inside an expression differ.

#include <QString>

namespace quorl {

class QuorlElement;

// Aliases of a packed document are looked up on the element's own root.
[[nodiscard]] QString canonicalTreeDump(const QuorlElement& element);

} // namespace quorl
