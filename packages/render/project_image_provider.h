#pragma once

// The project image provider: image sources for raster files of the open project, read through
// the renderer's data loader.
//
// Sources come from the toolkit's ProjectImages (generations, eviction, the revision views
// listen to, the missing-file report); this file adds the renderer's side: the decode size in
// pixels, and the bytes loader installed into the engine's image cache. The loader is the data
// loader of the picture's runtime scope, else the host's data loader; its paths stay inside the
// project. A loader that can also fetch from elsewhere (a content source whose images travel
// separately) is asked when it has no bytes. A file that is still missing fails its own picture
// and is reported to the host's asset-missing hook once per scoped path until evicted.
//
// Engine thread only; the state behind it is per engine.

#include "async/task.h"
#include "toolkit/images/image_provider.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

// Project files larger than this are not read as images.
inline constexpr qint64 kQuorlProjectImageMaxBytes = 64LL * 1024 * 1024;

// Implemented by data loaders that can fetch a project file from elsewhere when they do not hold
// it (a content source whose pictures travel as separate blobs).
class QuorlRemoteFetchInterface {
public:
    virtual ~QuorlRemoteFetchInterface();
    [[nodiscard]] virtual Task<std::optional<QByteArray>> fetchRemote(QString path) = 0;
};

namespace QuorlProjectImageProvider {

// The source for the project file at `path`, stamped with its current generation.
[[nodiscard]] tk::ImageProviderPtr current(const QString& path, std::optional<int> cacheHeight,
                                           std::optional<int> cacheWidth, double scale = 1.0,
                                           const QString& scopeId = {});

// A finite length above zero rounded up to whole pixels, else none.
[[nodiscard]] std::optional<int> decodeTarget(std::optional<double> length);

// The bytes of a project file through the scope's data loader (else the host's), or the remote
// fetch of that loader; none when neither has them.
[[nodiscard]] Task<std::optional<QByteArray>> loadProjectBytes(QString path, QString scopeId);

// Installs into the current engine's image cache the bytes loader above, sends missing files to
// the host's asset-missing hook and words the missing-file error in the interface language.
void install();

// The project file at `path` changed: its pictures (and every SVG picture) load again.
void evictPath(const QString& path);
// Every project picture loads again.
void evictAll();
// Raised by every eviction; views showing project pictures build again when it changes.
[[nodiscard]] int revision();

// "В проекте нет файла \"<path>\"" in Russian, "The project has no file \"<path>\"" otherwise.
[[nodiscard]] QString missingFileMessage(const QString& path, const QString& languageCode);
// "Путь в проекте: <path>" in Russian, "Path in the project: <path>" otherwise.
[[nodiscard]] QString projectPathLine(const QString& path, const QString& languageCode);

} // namespace QuorlProjectImageProvider
} // namespace quorl
