#pragma once

// The preview guest's entry point: the process the editor starts with "--preview" to render the
// open project on its own (preview/preview_guest.h has the start-up, which this entry runs).

#include "async/task.h"

#include <QStringList>

namespace quorl {

struct PreviewGuestOptions;

[[nodiscard]] Task<> previewMain(QStringList arguments, PreviewGuestOptions options);

} // namespace quorl
