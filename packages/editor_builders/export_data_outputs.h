#pragma once

// What the "ExportData" element publishes of the film export window's controller: 43 outputs,
// each with its key, in the order they are written. Lists carry ready-made "export:" actions.
//
// Pure; engine thread only (Values).

#include "editor_builders/data_rows.h"

#include <QStringList>

namespace quorl {

class ExportController;

// The 43 keys in writing order.
[[nodiscard]] const QStringList& exportDataKeys();

[[nodiscard]] DataOutputs exportDataOutputs(const ExportController& controller);

} // namespace quorl
