#pragma once

// Choosing local files and folders for the editor: the upload element's accept text becomes the
// dialog's filter, and each chosen file a QuorlPickedFile. The dialogs run on the platform thread
// (the window channel's "pickFiles" and "pickDirectory"), so an engine never waits on a modal
// loop; a cancelled dialog answers nothing chosen.
//
// Engine thread only, except the pure helpers.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// What the upload element asks for: comma-separated extensions (".png"), MIME types
// ("image/png") and MIME families ("image/*").
struct QuorlFilePickRequest {
    QString accept;
    bool multiple = false;
};

struct QuorlPickedFile {
    QString name;
    QString mimeType;
    qint64 size = 0;
    // Opens a new reader of the file's bytes at each call; null when it cannot be opened.
    std::function<std::unique_ptr<QIODevice>()> openRead;
};

// The MIME type of a file name by its extension; "application/octet-stream" for any other.
[[nodiscard]] QString mimeTypeOfFileName(const QString& name);

// The extensions a dialog offers for an accept text, without duplicates in the order first
// named; none: any file may be chosen.
[[nodiscard]] std::optional<QStringList> typeGroupsForAccept(const QString& accept);

// A chosen file as the upload element gets it; `reportedMime` is the dialog's, when it named one.
[[nodiscard]] QuorlPickedFile pickedFileAt(const QString& path,
                                           const std::optional<QString>& reportedMime = {});

// The "pickFiles" arguments of a request: {"extensions": [...] or absent, "multiple": bool}.
[[nodiscard]] Value filePickArguments(const QuorlFilePickRequest& request);
// The chosen files of a "pickFiles" answer (a list of {"path", "mimeType"}); only the first
// unless `multiple`.
[[nodiscard]] std::vector<QuorlPickedFile> pickedFilesFrom(const Value& answer, bool multiple);

// Asks the platform thread's dialog for files; an empty list when cancelled.
[[nodiscard]] Task<Result<std::vector<QuorlPickedFile>>>
pickDesktopFiles(QuorlFilePickRequest request);

// Asks the platform thread's dialog for a folder; none when cancelled.
[[nodiscard]] Task<Result<std::optional<QString>>> pickDirectory();

// Asks the platform thread's save dialog ("pickSaveFile") for a path to write, suggesting a file
// name and offering one file type; none when cancelled.
[[nodiscard]] Task<Result<std::optional<QString>>>
pickSaveFile(QString suggestedName, QString typeLabel, QString extension);

} // namespace quorl
