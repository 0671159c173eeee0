#pragma once

// A theme document read from a project file, made safe to compose before any page uses it: what
// cannot be used is left out, so the default applies in its place, and each omission is described
// with the key it concerns ("colors.hero: ..."). The rest of the document is kept, so a file with
// one mistake still gives its theme, never an empty one.
//
// Left out: a file that is no JSON object (all of it); "colors", "textStyle", "typography" (and
// its "textStyles" with their entries), "spacing" or "radii" that are no objects; a colour token
// that is no colour; a "fontFamily" that is no text; a "fontWeight" number outside 100 to 900;
// the colour tokens past kMaxThemeColors. Pure; thread-safe.

#include "base/value.h"

#include <QString>
#include <QStringList>

namespace quorl {

// More colour tokens than any real theme holds: the rest of such a file is left out.
inline constexpr int kMaxThemeColors = 2000;

struct ThemeDocumentCheck {
    // Never null; an empty map when nothing could be used.
    MapRef document;
    // "key: what was wrong and what is used instead", in document order.
    QStringList problems;
};

[[nodiscard]] ThemeDocumentCheck checkThemeDocument(const Value& document);

} // namespace quorl
