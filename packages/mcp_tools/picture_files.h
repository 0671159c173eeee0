#pragma once

// Reading the pictures agents name for the picture tools: the path resolved inside the project,
// its pixel size read from the file's head before anything is decoded, and pictures above the
// pixel budget refused with a clear error instead of being decoded.
//
// Engine thread (synchronous file reads).

#include "base/result.h"

#include <QImage>
#include <QString>

namespace quorl {

// What a picture may hold at most.
inline constexpr qint64 kMaxPicturePixels = qint64(64) * 1000 * 1000;

// Error kinds: "picture.outside", "picture.missing", "picture.too_large", "picture.unreadable";
// each message names `given`, the path as the agent wrote it.
[[nodiscard]] Result<QImage> readProjectPicture(const QString& root, const QString& given);

} // namespace quorl
