#pragma once

// The design system's writes into the project's theme layer of one mode: the file the project's
// theme names for the mode (its last layer), else "data/theme/<mode>.json". The layer keeps its
// other keys and their order; a token path ("colors.primary") names nested objects, made when
// missing. The file is written atomically with two-space indentation and a final line break; a
// new file starts with "brightness" set to the mode. Removing a path that is not there writes
// nothing.
//
// Refused: a layer file outside the project ("Файл темы вне проекта: " and the path), a layer that
// is not a JSON object ("Не JSON-объект: " and the path; the file stays as it is).
//
// Thread-safe; blocking file work (call it off the engine thread, or through writeThemeToken).

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "render/theme_controller.h"

#include <QString>

#include <optional>

namespace quorl {

// The project-relative layer file the design system writes for `mode`.
[[nodiscard]] QString themeLayerFileFor(const QuorlThemeLayers& layers, const QString& mode);

// Sets `path` to `value` (none removes it) in the layer file `layerPath` of the project `root`.
// Answers whether the file was written.
[[nodiscard]] Result<bool> writeThemeTokenNow(const QString& root, const QString& layerPath,
                                              const QString& mode, const QString& path,
                                              const std::optional<Value>& value);

// The same on the engine's file worker.
[[nodiscard]] Task<Result<bool>> writeThemeToken(QString root, QString layerPath, QString mode,
                                                 QString path, std::optional<Value> value);

} // namespace quorl
