#pragma once

// The application's name and version as every command reports them (the version is the
// build's project version). Set before any application object exists, so that each command's
// own QCoreApplication, QGuiApplication or QApplication carries them.

#include <QString>

namespace quorl {

[[nodiscard]] QString applicationVersionText();

// Gives QCoreApplication the name "quorl" and the build's version.
void setApplicationIdentity();

} // namespace quorl
