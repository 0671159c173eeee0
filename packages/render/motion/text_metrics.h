#pragma once

// How texts wrap in the preview now: each text laid out with the scene text layout at a font
// size given in the scene's own units (pixels without a scene), and its lines, line height,
// height and widest line answered in those units. Changes nothing in the preview.
//
//   measureQuorlTexts(root, 960, {"fontSize": 62}, {"Hello"})
//     -> {"units": "scene", "results": [{"text", "lines", "lineHeight", "height", "width",
//        "nearEdge"}], "fontFamily"?, "fontLoaded"?}
//
// Engine thread only.

#include "base/value.h"

#include <QStringList>

#include <optional>

namespace tk {
class RenderObject;
}

namespace quorl {

inline constexpr QStringView kFontSizeRequired =
    u"style.fontSize is required — the size decides the wrap, and a guessed one answers another "
    u"question";

[[nodiscard]] Value measureQuorlTexts(tk::RenderObject& root, std::optional<double> maxWidth,
                                      const Value& style, const QStringList& texts);

} // namespace quorl
