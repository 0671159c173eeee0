#pragma once

// The development content folder: a developer points a development build at a working copy of
// the editor interface's sources, and views and data are read straight from it. The folder is
// QUORL_SHELL_DIR when set and not empty, else the text stored under "shellContentDir" in the
// renderer's storage; it is read again on every use, so a folder chosen later changes what the
// loaders read. A build that is not a development build has no such folder.
//
// install() (once per engine, during the window's set-up) watches the folder of that moment:
// markup and data changes reach the renderer's development change channels, each burst collapsed
// within 150 ms, and changed images are dropped from the project image cache; and it fills the
// renderer's development hooks (view loader, data loader, change channels, the target marker).
//
// Reads never fail: a missing file, a path that leads out of the folder, or no folder give none.
// Per engine; engine thread only.

#include "async/task.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class FolderWatcher;
class QuorlDataLoaderInterface;

class DevContentSource {
public:
    struct Options {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only development builds honour a development folder.
        bool developmentBuild = false;
        // The watch of the folder; none: no watch.
        std::shared_ptr<FolderWatcher> watcher;
    };

    using ViewLoader = std::function<Task<std::optional<QString>>(QString viewPath)>;

    // The folder now; empty when there is none (always before install()).
    [[nodiscard]] static QString directory();
    [[nodiscard]] static bool enabled() { return !directory().isEmpty(); }
    // Readers of the folder of the moment of each read; none while there is no folder.
    [[nodiscard]] static std::shared_ptr<QuorlDataLoaderInterface> dataLoader();
    [[nodiscard]] static ViewLoader viewLoader();

    static void install(Options options);
};

} // namespace quorl
