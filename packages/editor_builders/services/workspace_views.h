#pragma once

// The workspace views that the editor's screens place through markup elements but that belong to
// the studio's panels: the project file tree and the live preview panel. The window's plug-in
// gives a factory for each (it owns the file system, the project state and the preview's
// services); tests give fakes. A factory makes a new view description from one configuration on
// every build; the view keeps its own state while the screen keeps it in place.
//
// Engine thread only.

#include "editor_core/file_entry.h"

#include "toolkit/widgets/view.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

// What the file tree shows and whom it tells what the user did in it.
struct FileTreeViewConfig {
    tk::KeyPtr key{};
    // The folder shown; none: the tree asks for one.
    std::optional<QString> rootPath{};
    // File-name endings shown (".quorl", ".json"); empty: every file.
    QStringList endings{};
    // A file opened, with its absolute path.
    std::function<void(const QString& path)> onFileOpened{};
    // A new root folder picked through the tree's folder picker.
    std::function<void(const QString& folder)> onRootPicked{};
    std::function<void(const QString& path)> onFileDeleted{};
    std::function<void(const QString& oldPath, const QString& newPath)> onFileRenamed{};
    // Handed the tree's folder scanner once, when the tree starts.
    std::function<void(std::function<std::optional<FileEntry>()> scanner)> onScannerReady{};
};
using FileTreeViewFactory = std::function<tk::ViewPtr(FileTreeViewConfig config)>;

// What a live preview panel placed by markup renders. Such a panel never polls the guest's
// inspector state, offers no edit-mode toggle and has no edit selection or session controllers:
// those belong to the studio's own preview.
struct PreviewPanelViewConfig {
    tk::KeyPtr key{};
    QString content{};
    std::optional<QString> filePath{};
    int debounceMs = 300;
    bool pollsInspector = false;
    bool offersEditMode = false;
};
using PreviewPanelViewFactory = std::function<tk::ViewPtr(PreviewPanelViewConfig config)>;

} // namespace quorl
