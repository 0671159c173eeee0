#pragma once

// Times of the agent records: "now" as the current engine's clock tells it (so tests on a fake
// clock get fixed times), and the ISO 8601 text the records are written with.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

// The current local time, from the current engine's clock when an engine is current.
[[nodiscard]] QDateTime agentNow();

// "2026-01-02T03:04:05.678": local times without a zone suffix, UTC times with "Z", always with
// milliseconds.
[[nodiscard]] QString formatIsoDateTime(const QDateTime& time);

// Reads "2026-01-02T03:04:05", with optional fractional seconds (any number of digits; beyond
// milliseconds they are dropped) and an optional "Z" or "+hh:mm" / "-hh:mm" zone; without a zone
// the time is local. A space may stand for the "T". Nothing when the text is not such a time.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(QStringView text);

} // namespace quorl
