#pragma once

// The folder new projects go to, as the studio's screens see it: where it is, whether access to
// it was denied, and a way for the person to choose another. The editor implements it over its
// "projectsBaseDir" preference.
//
// Engine thread only; listeners hear every change of the folder or of the flag.

#include "async/notifier.h"
#include "async/task.h"

#include <QString>

namespace quorl {

class ProjectsDirectory : public ChangeNotifier {
public:
    ~ProjectsDirectory() override = default;

    [[nodiscard]] virtual QString folder() const = 0;
    // Set when the folder could not be used (access denied); choosing a folder clears it.
    [[nodiscard]] virtual bool unavailable() const = 0;
    // Opens the folder picker; a chosen non-empty folder becomes the projects folder, clears the
    // flag and notifies. A cancelled pick changes nothing.
    [[nodiscard]] virtual Task<> choose() = 0;
};

} // namespace quorl
