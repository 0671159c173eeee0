#pragma once

// GeoPlugin: the renderer's geolocation (the GeoData element's position). It asks the location
// service whether it runs and may be used, waits up to 15 s for a first fix and falls back to
// the last known position; every problem becomes a status (denied, deniedForever, unavailable)
// and a log line, never a failure.
//
// One per engine, put in the host hooks by registerWith(); engine thread only.

#include "async/subscription.h"
#include "async/task.h"
#include "base/value.h"
#include "render/device_hosts.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

// The platform's location service as the plug-in uses it.
class LocationService {
public:
    virtual ~LocationService() = default;
    [[nodiscard]] virtual bool servicesEnabled() = 0;
    [[nodiscard]] virtual LocationPermission checkPermission() = 0;
    [[nodiscard]] virtual Task<LocationPermission> requestPermission() = 0;
    // Fixes and stream errors, on the engine's thread, until the subscription is cancelled.
    [[nodiscard]] virtual Subscription
    listenPositions(std::function<void(const QuorlGeoPosition&)> onFix,
                    std::function<void(const QString&)> onError) = 0;
    [[nodiscard]] virtual std::optional<QuorlGeoPosition> lastKnownPosition() = 0;
};

// Qt Positioning's default source (GeoClue on Linux). No source means the services are
// disabled; an access error means the permission is denied.
[[nodiscard]] std::shared_ptr<LocationService> makeQtLocationService();

class GeoPlugin final : public QuorlGeolocationInterface {
public:
    static constexpr Duration kFirstFixTimeout = Duration::fromSeconds(15);

    explicit GeoPlugin(std::shared_ptr<LocationService> service,
                       Duration firstFixTimeout = kFirstFixTimeout);

    // Puts a plug-in over Qt Positioning into the current engine's geolocation hook.
    static void registerWith();

    Task<Result<QuorlGeoResult>> requestPosition() override;

private:
    [[nodiscard]] Task<std::optional<QuorlGeoPosition>> firstFix();

    std::shared_ptr<LocationService> m_service;
    Duration m_firstFixTimeout;
};

// "0:00:15.000000": hours, two-digit minutes and seconds, six decimals.
[[nodiscard]] QString durationText(Duration duration);

} // namespace quorl
