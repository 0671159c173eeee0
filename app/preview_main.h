#pragma once

// The preview guest's entry point. The guest application (a project rendered in a process of its
// own, shown inside the editor) is not built yet: this entry marks the engine as the guest's and
// says so on standard error.

#include "async/task.h"

#include <QStringList>

namespace quorl {

[[nodiscard]] Task<> previewMain(QStringList arguments);

} // namespace quorl
