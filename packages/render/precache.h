#pragma once

// The document precache: between parsing a document and building its first frame, a host warms
// the caches that the document's data and image elements will read, so the first frame already
// has their content.
//
// collectPrecacheRequests walks the parsed tree once and finds what can be fetched without
// evaluating anything: literal file names, collection names, image paths and request addresses
// (a text starting with "$", "{" or "@" is never a literal). Each key is requested once per walk.
// PrecacheCoordinator::warmAll starts every request; it waits only for the blocking data ones
// (JSON and records), and never longer than kPrecacheWaitCap, so the first frame is never held
// up beyond the cap. Requests it stops waiting for keep running and still fill their caches.
// Nothing here fails: every fetch error is swallowed.
//
// Only idempotent HTTP requests (GET, HEAD) are warmed: the element sends the request itself
// when it builds, and warming anything else would send it twice.
//
// What a kind of request runs is supplied by the subsystem that owns the element's cache
// (PrecacheWarmers); a kind without a warmer, or without the host service it needs, adds no
// request. Images are warmed into the engine's image cache by default.
//
// Engine thread only.

#include "async/task.h"
#include "base/value.h"

#include "toolkit/images/image_codec.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlRootElement;

inline constexpr Duration kPrecacheWaitCap = Duration::fromMilliseconds(120);

struct PrecacheRequest {
    // "json", "records", "image" or "http".
    QString kind{};
    // 0 for "json" and "records", 1 for "image" and "http".
    int priority = 1;
    bool blocking = false;
    // The deduplication key.
    QString key{};
    std::function<Task<>()> warm{};

    // Waited for by warmAll (up to the cap); every other request runs in the background.
    bool isWaitedFor() const { return blocking && priority == 0; }
};

struct PrecacheHttpRequest {
    // Upper case.
    QString method{};
    QString url{};
    QString body{};
    bool cache = false;
};

// The warm-ups of the elements' caches, filled by the subsystems that own those elements.
struct PrecacheWarmers {
    // The JSON data element's memoised load of a data file through the data loader.
    std::function<Task<>(QString path)> json{};
    // The records controller's warm-up of a collection; absent without a records controller.
    std::function<Task<>(QString collection)> records{};
    // The HTTP data element's fetch into its HTTP cache.
    std::function<Task<>(PrecacheHttpRequest request)> http{};
    // Loads and decodes a project raster image at a decode size (the image cache by default).
    std::function<Task<>(QString path, tk::TargetSize size)> image{};
    // Prepares a project SVG the way the vector image loader does; SVGs are skipped without it.
    std::function<Task<>(QString path)> svg{};
};

// The current engine's warmers (with the default image warm-up).
[[nodiscard]] PrecacheWarmers& quorlPrecacheWarmers();

// Reads the data-loader and HTTP-client hooks once; the requests in document order.
[[nodiscard]] std::vector<PrecacheRequest> collectPrecacheRequests(const QuorlRootElement& root);

class PrecacheCoordinator {
public:
    // Completes when the waited-for requests are done or after kPrecacheWaitCap, whichever is
    // first; never fails.
    [[nodiscard]] Task<> warmAll(std::vector<PrecacheRequest> requests) const;
    // Runs the request's warm-up, swallowing a thrown exception or a failed task.
    [[nodiscard]] static Task<> safeWarm(PrecacheRequest request);
};

} // namespace quorl
