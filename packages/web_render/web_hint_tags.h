#pragma once

// The element names a web hint may give a node ("#web tag:section"). Only flow and phrasing
// elements that hold ordinary markup are allowed: an element that changes how the browser parses
// what follows it (`script`, `style`, `plaintext`, `xmp`, `textarea`, `title`, `template`,
// `noscript`), embeds another document (`iframe`, `object`, `embed`) or changes the document's
// head (`base`, `link`, `meta`) would turn the rest of the page into something else.

#include <QStringView>

namespace quorl {

// Whether `tag` (compared without regard to letter case) may be chosen by a web hint.
[[nodiscard]] bool isAllowedHintTag(QStringView tag);

} // namespace quorl
