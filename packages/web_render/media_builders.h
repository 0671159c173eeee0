#pragma once

// The web builders of media: "Image" as an "img", a repeating background box, or inline SVG that
// paints with the text colour; "Icon" as a glyph of an icon font, with the glyph names a reactive
// icon may show; and the "video" tag and box that the Video element's compiler places.

#include "web_render/builder_declarations.h"
#include "web_render/web_node.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quorl {

class QuorlExpressionContext;

QUORL_DECLARE_WEB_WIDGET_BUILDER(ImageWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(IconWebBuilder);

// The binding that keeps an image's "src" current when its source follows a variable or a
// reactive expression: the browser gives a bare project path its leading "/" and passes an
// address with a scheme, a rooted path and the empty text unchanged. None for a static source.
[[nodiscard]] std::optional<Binding> imageSourceBinding(const QuorlElement& element);

// The icon names an icon name expression can give: texts of literals, both branches of a
// conditional and both sides of "??"; none when they cannot be known at build time.
[[nodiscard]] std::optional<QSet<QString>> iconNamesOf(const QuorlExpressionContext& expression);

// A glyph of an icon set as an "Icon" draws it: `size` pixels square in the text colour, its
// ligature counted among the page's icons so that the set's font is cut to hold it.
[[nodiscard]] WebNode* iconGlyph(WebNodeArena& nodes, const QString& slug, const QString& ligature,
                                 double size);
// The glyph of a built-in Material icon name ("check"), for the marks that controls draw as icons
// natively (a filter chip's check, a finished step's).
[[nodiscard]] WebNode* materialGlyph(WebNodeArena& nodes, const QString& name, double size);

namespace VideoTag {

// The "video" node of a Video element, without "src" (the caller adds its sources).
[[nodiscard]] WebNode* build(WebNodeArena& nodes, const QuorlElement& element);
// The styles of the box that holds the video.
[[nodiscard]] OrderedTextMap boxStyles(const QuorlElement& element);

} // namespace VideoTag

} // namespace quorl
