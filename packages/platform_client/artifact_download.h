#pragma once

// Saving a finished build's artifact to a file the person chose. The artifact's address comes
// from the platform's answer, so it is checked before anything is sent: https, or http to the
// loopback address (a local development platform); no token goes with it (a storage address is
// not the account's server). The file at the path is replaced only once the whole artifact has
// come: the bytes go to a temporary sibling that is renamed over it, so a failed or short
// download leaves what was there before.
//
// Engine thread; the file work runs on the engine's file worker.

#include "async/task.h"
#include "base/result.h"
#include "platform_client/platform_http_apis.h"

#include <functional>

namespace quorl {

// Most bytes an artifact may have.
inline constexpr qint64 kMaxArtifactBytes = qint64(4) << 30;

// Whether an artifact address may be fetched: https anywhere, http only on the loopback address.
[[nodiscard]] bool isFetchableArtifactUrl(const QUrl& url);

// Downloads the artifact into `path`. A non-2xx answer fails with a PlatformApiException of its
// status and the detail "artifact download"; a refused address with "platform.artifact_url".
[[nodiscard]] Task<Result<void>> downloadArtifact(PlatformHttpPort send, QString url, QString path,
                                                  ArtifactProgress progress);

} // namespace quorl
