#pragma once

// The pure steps that turn theme documents into the published theme map: merging layers over a
// base document, number maps with defaults, per-size-class tokens, typography scaling, colour
// tokens, and deep equality of the results (so an unchanged theme is not published again).
//
// Documents are maps of Values as decoded from JSON; every function builds new maps and never
// changes its arguments. Thread-safe as long as the arguments are not changed meanwhile.

#include "base/value.h"
#include "base/value_map.h"

#include <QString>

namespace quorl::theme {

// The value with its lists and maps copied at every level (other values are shared).
[[nodiscard]] Value deepCopy(const Value& value);

// A new map: `base` copied deeply, then each entry of `over`; where both sides hold objects they
// are merged the same way, otherwise the entry of `over` replaces. Lists are not merged. Either
// side may be null.
[[nodiscard]] MapRef deepMerge(const ValueMap* base, const ValueMap* over);

// The numeric entries of `value` (keys as text), or `defaults` when it is not an object.
[[nodiscard]] ValueMap numMap(const Value& value, const ValueMap& defaults);

// The value of a per-class token for the size class; null for an empty object.
[[nodiscard]] Value pickClass(const ValueMap& perClass, const QString& sizeClass);

// "spacing" and "radii" tokens written per size class, resolved for the size class. Returns the
// document itself when there is nothing to resolve.
[[nodiscard]] MapRef resolvePerClass(const MapRef& document, const QString& sizeClass);

// "fontSize" and "letterSpacing" of each "textStyle" entry multiplied by the factor.
[[nodiscard]] MapRef scaleTypography(const MapRef& document, double factor);

// The colour tokens of a resolved document: its "colors" entries, then its top-level entries
// that are not reserved keys and not objects.
[[nodiscard]] MapRef colorTokens(const ValueMap& document);

// The key as text (JSON keys are text already; other keys are written out).
[[nodiscard]] QString keyText(const Value& key);

// Equal by content: maps entry by entry in order, lists item by item, everything else by Value
// equality (host objects by identity).
[[nodiscard]] bool deepEquals(const Value& a, const Value& b);

} // namespace quorl::theme
