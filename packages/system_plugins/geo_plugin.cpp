/*
 * Answers a request for the position by going through the location service in a fixed order: is it
 * running, may it be used, then a bounded wait for a fix. requestPosition() decides the status and
 * leaves the waiting to firstFix(), where the position stream and a timer compete to settle one
 * shared outcome. A timeout falls back to the last known position, and if there is none the
 * permission is read once more to choose the status. Expected problems come back as ordinary
 * results with a status and no position.
 */
#include "system_plugins/geo_plugin.h"

#include "async/shared_outcome.h"
#include "common/app_logger.h"
#include "engine/timer.h"
#include "render/element_register.h"
#include "render/host_hooks.h"

namespace quorl {

namespace {

LogFacade geoLog() { return LogFacade(u"GeoPlugin"_qs); }

const QuorlGeoResult kDenied{QuorlGeoStatus::denied, std::nullopt};
const QuorlGeoResult kDeniedForever{QuorlGeoStatus::deniedForever, std::nullopt};
const QuorlGeoResult kUnavailable{QuorlGeoStatus::unavailable, std::nullopt};

} // namespace

// Splits whole seconds from the microsecond remainder, then pads each part but the hours. For
// 3723000250 the seconds are 3723, giving 1 hour, 62 % 60 = 2 minutes and 3 seconds, with 250 left
// over: "1:02:03.000250".
QString durationText(Duration duration)
{
    const std::int64_t micros = duration.microseconds;
    const std::int64_t seconds = micros / 1'000'000;
    return QString::number(seconds / 3600) + u':' +
           QString::number(seconds / 60 % 60).rightJustified(2, u'0') + u':' +
           QString::number(seconds % 60).rightJustified(2, u'0') + u'.' +
           QString::number(micros % 1'000'000).rightJustified(6, u'0');
}

GeoPlugin::GeoPlugin(std::shared_ptr<LocationService> service, Duration firstFixTimeout)
    : m_service(std::move(service))
    , m_firstFixTimeout(firstFixTimeout)
{}

void GeoPlugin::registerWith()
{
    // Assigning the hook replaces whatever geolocation the current engine had before.
    QuorlRegister::hooks().geolocation = std::make_shared<GeoPlugin>(makeQtLocationService());
}

Task<Result<QuorlGeoResult>> GeoPlugin::requestPosition()
{
    if (!m_service->servicesEnabled()) {
        geoLog().warning(u"location services disabled");
        co_return kUnavailable;
    }
    LocationPermission permission = m_service->checkPermission();
    // Only a plain refusal is worth asking about; deniedForever and an undetermined state go
    // straight to the switch.
    if (permission == LocationPermission::denied) {
        auto asking = m_service->requestPermission();
        permission = co_await std::move(asking);
    }
    switch (permission) {
    case LocationPermission::denied:
        co_return kDenied;
    case LocationPermission::deniedForever:
        co_return kDeniedForever;
    case LocationPermission::unableToDetermine:
        geoLog().warning(u"permission state could not be determined");
        co_return kUnavailable;
    case LocationPermission::whileInUse:
    case LocationPermission::always:
        break;
    }
    auto waiting = firstFix();
    const std::optional<QuorlGeoPosition> position = co_await std::move(waiting);
    if (position)
        co_return QuorlGeoResult{QuorlGeoStatus::granted, position};
    // A service may learn of a refusal only once updates have started, so the first answer can be
    // out of date by now. Without this second look such a refusal would be reported as
    // unavailable.
    switch (m_service->checkPermission()) {
    case LocationPermission::deniedForever:
        co_return kDeniedForever;
    case LocationPermission::denied:
        co_return kDenied;
    default:
        co_return kUnavailable;
    }
}

Task<std::optional<QuorlGeoPosition>> GeoPlugin::firstFix()
{
    // Both callbacks hold copies of this outcome, and whichever sets it first ends the wait. The
    // isSet() checks keep a second fix or a late timeout from setting it again.
    SharedOutcome<std::optional<QuorlGeoPosition>> outcome;
    auto timedOut = std::make_shared<bool>(false);
    Subscription fixes = m_service->listenPositions(
        [outcome](const QuorlGeoPosition& position) mutable {
            if (!outcome.isSet())
                outcome.set(position);
        },
        [](const QString& error) {
            // An error does not settle the outcome: the stream may recover, so the wait goes on
            // until a fix or the timeout.
            geoLog().warning(QString(u"position stream error (sitting out): "_qs + error));
        });
    Timer timeout = Timer::singleShot(m_firstFixTimeout, [outcome, timedOut]() mutable {
        if (outcome.isSet())
            return;
        *timedOut = true;
        outcome.set(std::nullopt);
    });
    auto waiting = outcome.wait();
    std::optional<QuorlGeoPosition> position = co_await std::move(waiting);
    // Reached after either ending, so neither the timer nor the subscription outlasts the wait.
    timeout.cancel();
    fixes.cancel();
    if (*timedOut) {
        geoLog().warning(QString(u"no fix within "_qs + durationText(m_firstFixTimeout) +
                                 u", falling back to last known position"_qs));
        // This may be empty too, which sends requestPosition() to its second permission check. A
        // stored position is reported as granted, just like a fresh one.
        position = m_service->lastKnownPosition();
    }
    co_return position;
}

} // namespace quorl
