#pragma once

// Pictures an agent asks for instead of watching the preview: a contact sheet (a grid of whole
// frames, each captioned with its moment) and a motion strip (one row of frames cropped to a
// region, optionally followed by an "onion" cell where all of them lie over each other, earlier
// ones fainter). Both answer PNG bytes, or nothing for no frames; a frame that is no image fails
// the whole picture with a "preview.frame" error.
//
// Free functions; thread-safe (they only touch their own images).

#include "base/result.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace quorl {

// One captured frame and its caption ("2s", "1.25s").
struct ContactFrame {
    QByteArray png;
    QString label;
};

// The caption of a moment: whole seconds without a fraction, else the shortest decimal text.
[[nodiscard]] QString frameLabel(double seconds);

// Columns below 1 count as 1, more than the frames as the number of frames.
[[nodiscard]] Result<std::optional<QByteArray>>
composeContactSheet(const std::vector<ContactFrame>& frames, int columns);

// `crop` is (left, top, right, bottom) in fractions of each frame, cut to the frame.
[[nodiscard]] Result<std::optional<QByteArray>>
composeMotionStrip(const std::vector<ContactFrame>& frames, std::optional<QRectF> crop,
                   bool onion);

// The opacity of frame `index` of `count` in the onion cell: 1 alone, else 0.2 rising to 0.9.
[[nodiscard]] double onionOpacity(int index, int count);

} // namespace quorl
