#pragma once

// The guest's way to its host: events on the method channel "guest_view_bridge". An event is sent
// and forgotten: nothing waits for the host's answer, and a delivery that fails is dropped, so a
// report never stops a render.
//
// Engine thread only.

#include "base/value.h"
#include "base/value_map.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace quorl {

inline constexpr QStringView kGuestViewBridgeChannel = u"guest_view_bridge";

// A map with the fields in the order given.
[[nodiscard]] MapRef guestEventFields(std::initializer_list<std::pair<QString, Value>> fields);

// Sends `name` with `fields` to the host; never throws.
void sendToHost(const QString& name, MapRef fields);

// One "[preview] ..." line on standard error.
void logGuestLine(const QString& line);

} // namespace quorl
