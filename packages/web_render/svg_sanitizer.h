#pragma once

// The guard of SVG markup that comes from project files and is written into a page as it stands
// (an inline icon that paints with the text colour). Project files are outside input: an SVG can
// carry scripts, event handler attributes, `foreignObject` with arbitrary HTML, a `style` element
// that restyles the whole page, animations that rewrite links, and addresses that load from
// elsewhere. The sanitiser parses the markup as XML and writes back only elements and attributes
// it knows to be drawing-only; everything else is left out with its content. Pure function;
// thread-safe.

#include <QString>

#include <optional>

namespace quorl {

struct SvgSanitizerLimits {
    // Markup longer than this (UTF-16 code units) is refused.
    qsizetype maxChars = 262144;
    // Documents with more elements or deeper nesting are refused.
    int maxElements = 20000;
    int maxDepth = 128;
};

// The markup rebuilt from its allowed parts, starting with the root "<svg" tag (an XML
// declaration, comments, processing instructions and the document type are dropped). Kept:
// drawing, grouping, gradient, clip, mask, marker, filter and text elements with their geometry,
// presentation and accessibility attributes; "href" and "xlink:href" of an `a` through `safeUrl`,
// of any other element only when they name a fragment of the same document (or, for `image`, an
// inline "data:image/" picture); "url(...)" references only to fragments of the same document;
// styles without the properties that position or stack the drawing over the page. Left out with
// everything inside them: `script`, `style`, `foreignObject` and every element not on the list.
// Left out as attributes: every "on*" handler and every attribute not on the list. None when the
// text is not well-formed XML, its root is not an unprefixed `svg` element, or it passes the limits
// (the text that its entities expand to counts against `maxChars` as well).
[[nodiscard]] std::optional<QString> sanitizeSvg(const QString& markup,
                                                 const SvgSanitizerLimits& limits = {});

} // namespace quorl
