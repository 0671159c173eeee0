#pragma once

// The studio's file tree: the open folder's files as rows under the folder's name, folders first.
// A tap on a folder opens or closes it (the open folders are kept in the project's view state, so
// they come back with the project); a tap on a file selects it and opens it. The selected row
// offers Rename and Delete: a rename is typed in place and refused with the reason when the name
// is taken or not one plain name; a delete asks first, naming the unsaved changes it would lose.
// "Open folder" picks another folder for the window.
//
// The tree owns its folder scanner, which rescans on the project service's changes, and hands a
// reader of the scanner's root entry over once through `onScannerReady`. A folder that cannot be
// read shows one error row until a later scan succeeds.
//
// Engine thread only.

#include "editor_builders/services/workspace_views.h"

#include "toolkit/widgets/component.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorl {

class EditorFileSystem;
class EditorProjectState;
class FrameScheduler;
class ProjectService;

class FileTreeWidget final : public tk::StatefulView {
public:
    struct Props {
        FileTreeViewConfig config{};
        EditorFileSystem* fileSystem = nullptr;
        ProjectService* projectService = nullptr;
        FrameScheduler* frames = nullptr;
        // Where the open folders and the selection are kept; none: in the tree alone.
        EditorProjectState* projectState = nullptr;
        // The open files with unsaved changes (absolute paths).
        std::function<QStringList()> unsavedFiles{};
        // Lets the person pick a folder; none: the tree offers no picker.
        std::function<void()> pickFolder{};
    };
    TK_VIEW_CLASS(FileTreeWidget)
    explicit FileTreeWidget(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// One shown row of the tree: the entry and how deep it sits (the root's children are at 0).
struct FileTreeRow {
    const FileEntry* entry = nullptr;
    int depth = 0;
};

// The rows the tree shows: the root's children, and the children of every folder in `expanded`,
// depth first.
[[nodiscard]] std::vector<FileTreeRow> visibleTreeRows(const FileEntry& root,
                                                       const QStringList& expanded);

// What a key pressed in the tree does, as file trees of the desktop do it: Up and Down move the
// selection a row, Home and End to the ends; Right opens a closed folder or steps into an open
// one, Left closes an open folder or steps out to the parent; Enter opens a file or opens and
// closes a folder.
enum class TreeKeyAct { none, select, expand, collapse, open };
struct TreeKeyOutcome {
    TreeKeyAct act = TreeKeyAct::none;
    QString path{};
    friend bool operator==(const TreeKeyOutcome&, const TreeKeyOutcome&) = default;
};
[[nodiscard]] TreeKeyOutcome treeKeyOutcome(const std::vector<FileTreeRow>& rows,
                                            const QStringList& expanded,
                                            const std::optional<QString>& selected,
                                            std::uint64_t key);

} // namespace quorl
