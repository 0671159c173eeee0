// The location service over Qt Positioning's default source.

#include "system_plugins/geo_plugin.h"

#include <QGeoPositionInfoSource>

#include <memory>

namespace quorl {

namespace {

// Adapts one Qt position source to the service interface. The source is created on first use and
// owned here, while the methods and the subscriptions borrow a raw pointer to it, so the service
// has to outlive its subscriptions.
class QtLocationService final : public LocationService {
public:
    bool servicesEnabled() override
    {
        // A source can exist and still have no method of positioning, so both are checked.
        QGeoPositionInfoSource* found = source();
        return found &&
               found->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    }

    LocationPermission checkPermission() override
    {
        QGeoPositionInfoSource* found = source();
        if (!found)
            return LocationPermission::unableToDetermine;
        // Qt 6.4 has no permission query; the service refuses with an access error instead.
        return found->error() == QGeoPositionInfoSource::AccessError
                   ? LocationPermission::denied
                   : LocationPermission::whileInUse;
    }

    Task<LocationPermission> requestPermission() override
    {
        // The desktop's location agent asks the user when updates start; nothing to ask here.
        co_return checkPermission();
    }

    Subscription listenPositions(std::function<void(const QuorlGeoPosition&)> onFix,
                                 std::function<void(const QString&)> onError) override
    {
        QGeoPositionInfoSource* found = source();
        // Without a source neither callback is ever called; the caller still gets a subscription
        // it can cancel.
        if (!found)
            return Subscription([] {});
        const QMetaObject::Connection fixes = QObject::connect(
            found, &QGeoPositionInfoSource::positionUpdated, found,
            [onFix](const QGeoPositionInfo& info) {
                // An update without a valid coordinate and time is dropped, so it cannot pass for
                // a first fix.
                if (info.isValid())
                    onFix({info.coordinate().latitude(), info.coordinate().longitude()});
            });
        const QMetaObject::Connection errors = QObject::connect(
            found, &QGeoPositionInfoSource::errorOccurred, found,
            [onError](QGeoPositionInfoSource::Error error) {
                onError(error == QGeoPositionInfoSource::AccessError
                            ? u"access denied"_qs
                            : u"position source error "_qs + QString::number(int(error)));
            });
        // Started after both connections are made, so an early fix or error is not lost.
        found->startUpdates();
        // The handlers are disconnected first, so nothing reaches the caller while the source is
        // being stopped.
        return Subscription([found, fixes, errors] {
            QObject::disconnect(fixes);
            QObject::disconnect(errors);
            found->stopUpdates();
        });
    }

    std::optional<QuorlGeoPosition> lastKnownPosition() override
    {
        QGeoPositionInfoSource* found = source();
        if (!found)
            return std::nullopt;
        const QGeoPositionInfo info = found->lastKnownPosition();
        // Qt reports "nothing known" as an invalid position, turned here into an empty optional.
        if (!info.isValid())
            return std::nullopt;
        return QuorlGeoPosition{info.coordinate().latitude(), info.coordinate().longitude()};
    }

private:
    QGeoPositionInfoSource* source()
    {
        if (!m_tried) {
            // Set before the attempt and whatever its result, so a system without a source is not
            // searched again on each call.
            m_tried = true;
            // No parent is passed, which leaves the unique_ptr as the sole owner.
            m_source.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
        }
        return m_source.get();
    }

    bool m_tried = false;
    std::unique_ptr<QGeoPositionInfoSource> m_source;
};

} // namespace

// Cheap to call: the Qt source is not created until a method first needs it.
std::shared_ptr<LocationService> makeQtLocationService()
{
    return std::make_shared<QtLocationService>();
}

} // namespace quorl
