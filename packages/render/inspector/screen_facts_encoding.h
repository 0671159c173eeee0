#pragma once

// The screen facts as their wire document, version 1: short keys, integers rounded half away
// from zero, rectangles as [left, top, right, bottom], colours as "#RRGGBB" or "#AARRGGBB", flag
// letters in "f". screen_facts_v1.schema.json beside this file is the contract of every writer
// and reader.
//
// A top node other than the first has no node before it to hang under; it carries "p": -1, which
// readers take as "no parent".
//
// Engine thread only, with the node list of the current frame.

#include "render/inspector/screen_facts.h"

#include "base/value.h"

namespace quorl {

inline constexpr int kScreenFactsVersion = 1;
// Texts longer than this many UTF-16 code units are cut and end with "…".
inline constexpr int kScreenFactsTextLimit = 120;
// Contrast ratios below this are written.
inline constexpr double kScreenFactsContrastLimit = 4.5;

// The document as a map in key order, from nodes that collectScreenFacts gave for `root`.
[[nodiscard]] Value encodeScreenFacts(const std::vector<ScreenNode>& nodes,
                                      const tk::RenderObject& root);

// "#RRGGBB" for an opaque colour, else "#AARRGGBB".
[[nodiscard]] QString screenFactsHex(const FactColor& color);
// Rounded to the nearest integer, halves away from zero.
[[nodiscard]] std::int64_t roundHalfAway(double value);
// Fixed-point with one fractional digit, read back.
[[nodiscard]] double oneDecimal(double value);

} // namespace quorl
