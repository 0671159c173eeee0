#pragma once

// Saving what the editor produced where the person chooses: a PNG picture (the window's save
// dialog with one file type "PNG image"; ".png" added when the chosen path does not end with it,
// in any case; the bytes written in one atomic write), and the location of any other export (the
// dialog without a type filter; the suggested name's extension kept, unless the person typed one
// of their own). A cancelled dialog answers none and writes nothing.
//
// Engine thread; the dialog runs on the platform thread. The `...With` forms take the dialog, so
// that a test can stand in for the person.

#include "async/task.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

// The save dialog: suggested name, type label and extension (both empty: no filter) -> the chosen
// path, none when cancelled, or why the dialog failed.
using SaveDialog = std::function<Task<Result<std::optional<QString>>>(
    QString suggestedName, QString typeLabel, QString extension)>;

// Answers the path written, none when the person cancelled, or why the dialog or the write failed.
[[nodiscard]] Task<Result<std::optional<QString>>> savePngToDisk(QByteArray bytes,
                                                                 QString suggestedName);
[[nodiscard]] Task<Result<std::optional<QString>>>
savePngWith(SaveDialog dialog, QByteArray bytes, QString suggestedName);

// The path to write an export suggested as `suggestedName` to; none when cancelled or when no
// dialog could be shown.
[[nodiscard]] Task<std::optional<QString>> chooseSaveLocation(QString suggestedName);
[[nodiscard]] Task<std::optional<QString>> chooseSaveLocationWith(SaveDialog dialog,
                                                                  QString suggestedName);

// The path a chosen save path is written to: ".png" added unless it ends with it.
[[nodiscard]] QString pngSavePath(const QString& chosen);

// `chosen` with the extension of `suggested` (from its last "." on) kept: unchanged when the
// suggested name has none (or only a leading dot), when the chosen name ends with it in any case,
// or when the chosen name is another name with a dot of its own; else the extension appended.
[[nodiscard]] QString withExtensionOf(const QString& suggested, const QString& chosen);

} // namespace quorl
