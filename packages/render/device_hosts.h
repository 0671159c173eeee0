#pragma once

// The device services a host gives the renderer: the geolocation host, which a geolocation
// plug-in installs in the host hooks when it registers. Without one, "GeoData" reports that
// location is not supported.
//
// Implementations are owned by the host (shared with the hooks) and used on the engine's thread.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

enum class QuorlGeoStatus { granted, denied, deniedForever, unavailable };

// "granted", "denied", "deniedForever" or "unavailable".
[[nodiscard]] QString quorlGeoStatusName(QuorlGeoStatus status);

struct QuorlGeoPosition {
    // Degrees.
    double latitude = 0;
    double longitude = 0;
};

struct QuorlGeoResult {
    QuorlGeoStatus status = QuorlGeoStatus::unavailable;
    // Present for `granted`.
    std::optional<QuorlGeoPosition> position;
};

class QuorlGeolocationInterface {
public:
    virtual ~QuorlGeolocationInterface();
    // The current position, or why there is none; an error when the service failed.
    [[nodiscard]] virtual Task<Result<QuorlGeoResult>> requestPosition() = 0;
};

} // namespace quorl
