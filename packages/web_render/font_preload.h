#pragma once

// Which font files a page asks the browser to fetch early: the project's fonts of the families its
// nodes and its body text use, and the faces of the product's text font its text is drawn with.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class WebNode;
class QuorlWebAmbient;

// The first family of a CSS family list, trimmed and without quotes: "'Inter', sans-serif" gives
// "Inter".
[[nodiscard]] QString firstFontFamily(const QString& families);

// "/" and the font path, in the order of `fonts` (family -> project path), for every family that
// is the first family of some node's inline "font-family" or is the body family. Nothing when the
// project has no fonts.
[[nodiscard]] QStringList preloadFonts(const WebNode& root,
                                       const std::vector<std::pair<QString, QString>>& fonts,
                                       const std::optional<QString>& bodyFamily);

// "/" and the path of every face of the product's text font (the ambient's default faces, one file
// per weight) that the browser picks for some text of the page, in the order of the faces.
// Without a preload the browser finds a font only after the stylesheets and the layout, and the
// text shifts when it comes. A node draws with the weight its inline "font-weight" names (a theme
// variable as the theme sets it, else its fallback); "strong", "b" and "th" one step bolder than
// their parent and a Markdown text's headings as its look sets them; code in a Markdown text and
// a node of another family (and its children) not with these faces. Text whose weight the page
// gives in a way this pass cannot read asks for no face: a face fetched for nothing costs more
// than one fetched late.
[[nodiscard]] QStringList preloadTextFontFaces(const WebNode& root, const QuorlWebAmbient& ambient);

} // namespace quorl
