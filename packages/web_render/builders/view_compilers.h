#pragma once

// The view compilers of composite elements: page frames and bars, scroll views and lists, list
// tiles and chips, popovers, navigation bars, dialogs, selection composites, steppers, tabs and
// tables. Unlike a builder of the register, a view compiler drives the page compile itself: it
// compiles the element's slots and template copies, reads the page's scroll context and registers
// client lists. The element dispatch asks this table after the compiler's own compilers and before
// the builder register.
//
// Each compiler takes the element and returns one node or none; none of them throws for bad
// input: missing slots are skipped and unreadable values fall back to their defaults.

#include <QHash>
#include <QString>

namespace quorl {

class QuorlElement;
class WebCompiler;
class WebNode;

using ViewCompiler = WebNode* (*)(WebCompiler& compiler, QuorlElement& element);

// The view compiler of each element name.
[[nodiscard]] const QHash<QString, ViewCompiler>& viewCompilers();

} // namespace quorl
