#pragma once

// What the preview sends the guest besides the entry path: the unsaved text of open files, so
// that the guest renders what the user sees, and the tests that decide whether a render would
// show anything new.
//
// Free functions; the asynchronous ones read files through the given reader. Engine thread only.

#include "async/task.h"
#include "base/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace quorl {

class DiskNewerBuffers;

using PreviewOverrides = std::map<QString, QString>;
using FileReader = std::function<Task<Result<QString>>(QString path)>;

// The open files' texts, and the previewed file's (the transient edit's, else the panel's text,
// unless the disk holds a newer copy of it than the panel).
[[nodiscard]] PreviewOverrides
previewOverrides(const std::optional<QString>& entryPath, const QString& panelText,
                 const std::function<std::optional<QString>(const QString&)>& textOfOpenFile,
                 DiskNewerBuffers& diskNewer, const QStringList& openFiles,
                 const std::optional<QString>& transientContent);

// Whether the two maps show the same thing: a path missing from one side counts as its disk
// text. No previous map, or a file that cannot be read, counts as a change.
[[nodiscard]] Task<bool> overridesEffectivelyEqual(PreviewOverrides next,
                                                   std::optional<PreviewOverrides> previous,
                                                   FileReader readFile);

// Whether one of `files` was modified after `time` (the last render's); none: false.
[[nodiscard]] Task<bool>
writtenAfter(QStringList files, std::optional<QDateTime> time,
             std::function<Task<std::optional<QDateTime>>(QString path)> modifiedAt);

} // namespace quorl
