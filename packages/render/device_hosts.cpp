/*
 * Maps a location status to its fixed text and defines the geolocation interface's destructor.
 */
#include "render/device_hosts.h"

namespace quorl {

QuorlGeolocationInterface::~QuorlGeolocationInterface() = default;

QString quorlGeoStatusName(QuorlGeoStatus status)
{
    switch (status) {
    case QuorlGeoStatus::granted:
        return u"granted"_qs;
    case QuorlGeoStatus::denied:
        return u"denied"_qs;
    case QuorlGeoStatus::deniedForever:
        return u"deniedForever"_qs;
    // Breaks instead of returning, so a value outside the enumerators also reads as "unavailable".
    case QuorlGeoStatus::unavailable:
        break;
    }
    return u"unavailable"_qs;
}

} // namespace quorl
