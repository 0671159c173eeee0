#pragma once

// What the "ExportData" element publishes of the film export window's controller: 43 outputs,
// each with its key, in the order they are written. Lists carry ready-made "export:" actions.
//
// Pure; engine thread only (Values).

#include "editor_builders/data_rows.h"

#include <QStringList>

#include <cstdint>

namespace quorl {

class ExportController;

// The 43 keys in writing order.
[[nodiscard]] const QStringList& exportDataKeys();

[[nodiscard]] DataOutputs exportDataOutputs(const ExportController& controller);

// Bits per second as megabits with one decimal (8,000,000 is 8.0, 100,000 is 0.1).
[[nodiscard]] double bitrateMegabits(std::int64_t bitsPerSecond);

} // namespace quorl
