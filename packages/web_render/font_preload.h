#pragma once

// Which of the project's font files a page asks the browser to fetch early: the fonts of the
// families its nodes and its body text use.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class WebNode;

// The first family of a CSS family list, trimmed and without quotes: "'Inter', sans-serif" gives
// "Inter".
[[nodiscard]] QString firstFontFamily(const QString& families);

// "/" and the font path, in the order of `fonts` (family -> project path), for every family that
// is the first family of some node's inline "font-family" or is the body family. Nothing when the
// project has no fonts.
[[nodiscard]] QStringList preloadFonts(const WebNode& root,
                                       const std::vector<std::pair<QString, QString>>& fonts,
                                       const std::optional<QString>& bodyFamily);

} // namespace quorl
