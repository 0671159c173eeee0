#pragma once

// The render tree written out as JSON for tests and the inspector: per node its view, key,
// render class, kind, offset in its parent, size and constraints, then its children.

#include <QString>

namespace tk {

class RenderObject;

[[nodiscard]] QString dumpLayoutTree(const RenderObject& root);

// The render kind's name ("proxy", "clip"...).
[[nodiscard]] QString renderKindName(int kind);

} // namespace tk
