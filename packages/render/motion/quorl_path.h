#pragma once

// Path data of the SVG kind ("M0 0 L1 1 C ... Z") turned into a painter path, every point mapped
// from scene units through the component's coordinate space. The commands are M, L, H, V, C, Q,
// A and Z, upper case absolute and lower case relative; other letters are dropped, missing
// numbers read as 0 and stray numbers are skipped, so any text gives a path (maybe empty).
//
//   QPainterPath path = parseQuorlPath(u"M0 0 L1 1 2 0"_qs, space);   // two lines

#include "render/motion/coord_space.h"

#include <QPainterPath>
#include <QString>

#include <variant>
#include <vector>

namespace quorl {

// A command letter or a number of path data.
using QuorlPathToken = std::variant<QChar, double>;

[[nodiscard]] std::vector<QuorlPathToken> tokenizeQuorlPath(const QString& data);

// Paths of more tokens than this are cut at the limit: path data is a document's, and every
// paint parses it again.
inline constexpr std::size_t kQuorlPathTokenLimit = 200000;

// The fill rule is left at the painter's default (winding); callers set it.
[[nodiscard]] QPainterPath parseQuorlPath(const QString& data, const QuorlCoordSpace& space);

} // namespace quorl
