#pragma once

// The small file records of the editor: nodes of the file tree, the payload of dragging a file
// out of it, and the preview's marker of a write it still waits for.

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

struct DragFileData {
    QString path;
    QString name;

    // "DragFileData(" + name + ")"
    [[nodiscard]] QString toString() const;

    friend bool operator==(const DragFileData&, const DragFileData&) = default;
};

// One node of the editor's file tree.
struct FileEntry {
    // The last path segment.
    QString name;
    // Absolute path.
    QString path;
    bool isDir = false;
    // Listed entries of a folder; empty for files.
    std::vector<FileEntry> children;
    // Set for the tree's root node; listed entries start collapsed until the tree restores or
    // toggles them.
    bool isExpanded = false;

    // "FileEntry(" + name + ", isDir=" + isDir + ")"
    [[nodiscard]] QString toString() const;
    [[nodiscard]] DragFileData toDragData() const;

    friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

// Owned by the preview panel: marks a write of the previewed file whose result the preview still
// waits for. Switching the preview to another file while a path is set clears it.
struct PendingWrite {
    std::optional<QString> path;
};

} // namespace quorl
