#pragma once

// SVG markup of project files for inlining into a page (so the drawing can paint with the text
// colour): read through the compile's asset text reader, sanitised, and made to fill its box.

#include <QString>

#include <optional>

namespace quorl {

// The sanitised markup of a project ".svg" asset; none without a text reader, for anything but a
// project asset ending in ".svg" (any case), for a text that does not start (after white space)
// with "<svg" or "<?xml", and for markup the sanitiser refuses.
[[nodiscard]] std::optional<QString> svgMarkup(const std::optional<QString>& source);

// The markup with its first "svg" tag scaling to its box: when that tag has a "viewBox", its
// width and height attributes are replaced by width="100%" height="100%"; else unchanged.
[[nodiscard]] QString sizedSvg(const QString& markup);

} // namespace quorl
