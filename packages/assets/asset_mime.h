#pragma once

// File kinds by extension: the MIME type served for a project file, and which files count as
// renderable images, video, audio, or travel as plain blobs in a content revision. Every rule
// works on quorlAssetExtension, so "Photo.JPG" and "photo.jpg" are the same kind.
//
// Pure functions; thread-safe.

#include <QString>
#include <QStringView>

namespace quorl {

// The text from the last "." to the end, lower-cased, dot included; empty when there is no "." or
// the last "." belongs to a folder. Only "/" separates folders here. ".gitignore" yields itself,
// "name." yields ".".
[[nodiscard]] QString quorlAssetExtension(QStringView path);

// The MIME type of the path's extension; "application/octet-stream" when it is not known.
[[nodiscard]] QString quorlAssetMime(QStringView path);

// An image the renderer can draw (".avif" and ".ico" have a MIME type but are not drawn).
[[nodiscard]] bool isQuorlRenderableImage(QStringView path);
[[nodiscard]] bool isQuorlVideo(QStringView path);
[[nodiscard]] bool isQuorlAudio(QStringView path);

// Whether a content revision stores the file as a plain blob (raster images).
[[nodiscard]] bool travelsAsPlaintextBlob(QStringView path);

} // namespace quorl
