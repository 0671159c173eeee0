#pragma once

// The project image provider: image sources for raster files of the open project, and the
// loader that reads their bytes.
//
// Sources come from the toolkit's ProjectImages (generations, eviction, the missing-file report);
// this file adds the renderer's side: the decode size in pixels, and the file-backed bytes loader
// a host installs into the engine's image cache. The loader reads through the document's runtime
// scope when it names one with a bytes loader, else from the project folder, refusing any path
// that leads outside it. A missing file is reported to the host's asset-missing hook once per
// scoped path.
//
// Engine thread only.

#include "toolkit/images/image_provider.h"

#include <QString>

#include <optional>

namespace quorl {

// Project files larger than this are not read as images.
inline constexpr qint64 kQuorlProjectImageMaxBytes = 64LL * 1024 * 1024;

namespace QuorlProjectImageProvider {

// The source for the project file at `path`, stamped with its current generation.
[[nodiscard]] tk::ImageProviderPtr current(const QString& path, std::optional<int> cacheHeight,
                                           std::optional<int> cacheWidth, double scale = 1.0,
                                           const QString& scopeId = {});

// A finite length above zero rounded up to whole pixels, else none.
[[nodiscard]] std::optional<int> decodeTarget(std::optional<double> length);

// Installs into the current engine's image cache a bytes loader over `projectRoot`, and sends
// missing files to the host's asset-missing hook.
void installFileLoader(const QString& projectRoot);

} // namespace QuorlProjectImageProvider
} // namespace quorl
