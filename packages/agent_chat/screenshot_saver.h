#pragma once

// Saving a picture from the chat as a PNG file: the window's save dialog with the suggested name
// and one file type "PNG image"; the chosen path gets ".png" when it does not end with it (in any
// case), and the bytes are written there in one atomic write. Answers the path, none when the
// person cancelled, or why the dialog or the write failed.
//
// Engine thread; the dialog runs on the platform thread.

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

[[nodiscard]] Task<Result<std::optional<QString>>> savePngToDisk(QByteArray bytes,
                                                                 QString suggestedName);

// The path a chosen save path is written to: ".png" added unless it ends with it.
[[nodiscard]] QString pngSavePath(const QString& chosen);

} // namespace quorl
