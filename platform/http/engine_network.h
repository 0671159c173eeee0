#pragma once

// The one Qt Network access manager of an engine, shared by every HTTP client that runs on the
// engine's thread (the data stack, the image client): they reuse each other's connections and
// keep one set of network settings. (The image client runs some fetches on managers of its own:
// network_image_client.h.) Each client holds the manager while it lives, so the manager
// outlives every reply a client still waits for. Outside an engine each call gives a manager of
// its own.
//
// Engine thread only: the manager belongs to the thread that first asks for it.

#include <memory>

class QNetworkAccessManager;

namespace quorl {

[[nodiscard]] std::shared_ptr<QNetworkAccessManager> engineNetworkAccess();

} // namespace quorl
