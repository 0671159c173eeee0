#pragma once

// "ExportData": the state of the film export window for its screen ("chrome/export"), read from
// the window's ExportController, which the element finds through the getter it was registered
// with each time it is built (the export window sets it while it is open). Without a controller
// the element shows its "ready" child and publishes nothing; with one it always shows "ready".
// Its outputs and actions are listed in export_data_outputs.h; the window's host runs the
// "export:" actions.
//
// A running export reports progress many times a second. The lists the element publishes (codecs,
// formats, rates, ...) are rebuilt on every report but rarely change, so a list equal by content
// to the one a variable holds keeps the held one: the screen's bindings of unchanged lists stay
// quiet and only the progress outputs notify.
//
//   ExportData progress:@progress formats:@formats startAction:@start
//     Column id:'ready'
//       Text {progress}
//
// Engine thread only.

#include "render/builder_kinds.h"

#include <functional>
#include <memory>

namespace quorl {

class ExportController;

using ExportControllerGetter = std::function<std::shared_ptr<ExportController>()>;

[[nodiscard]] QuorlElementBuilderRef makeExportDataBuilder(ExportControllerGetter controller);

} // namespace quorl
