#pragma once

// EditorStateController: where the code editor meets what has no reference to it: the editor's
// markup screens ("editor:close-tab", "editor:open-folder"), the file tree (renames, deletions,
// its scanned folder), the outline (go to line), the chat's edit blocks (reveal a snippet) and the
// command palette. The attached code editor fills the handler slots; callers use the controller
// whether an editor is attached or not: open-in-view requests wait in a queue until one attaches,
// every other request is dropped.
//
// Owned by its creator (the "EditorState" element or the studio shell), which outlives the code
// editors that attach to it; at most one editor is attached at a time. Notifies after a folder
// was opened. Engine thread only.
//
// EditorStateProvider makes the controller reachable from the view tree; dependants rebuild when
// the controller notifies.

#include "analyzer/analysis_result.h"
#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "editor_core/file_entry.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorl {

class EditorStateController : public ChangeNotifier {
public:
    using AnalysisRef = std::shared_ptr<const AnalysisResult>;

    struct Options {
        // The active document's latest analysis, shared with the creator and the outline.
        std::shared_ptr<ValueNotifier<AnalysisRef>> analysis{};
        std::function<void(const QString& folder)> onFolderOpened{};
        // Opens a folder by other means than the folder dialog.
        std::function<Task<>()> onOpenFolder{};
        // The folder dialog: none when cancelled. Defaults to the platform's dialog.
        std::function<Task<Result<std::optional<QString>>>()> pickDirectory{};
    };

    // What the attached code editor does for each request.
    struct Handlers {
        std::function<void()> closeTab{};
        std::function<void(const QString& path)> fileDeleted{};
        std::function<void(const QString& oldPath, const QString& newPath)> fileRenamed{};
        // The line is 1-based.
        std::function<void(const QString& path, int line)> openFileAtLine{};
        std::function<void(const QString& path, const QString& viewName)> openFileInView{};
        std::function<void(const QString& path, const QString& snippet)> revealInFile{};
        std::function<void(int line)> goToLine{};
        std::function<void(const QString& commandId)> executeCommand{};
    };

    EditorStateController();
    explicit EditorStateController(Options options);
    ~EditorStateController() override;
    EditorStateController(const EditorStateController&) = delete;
    EditorStateController& operator=(const EditorStateController&) = delete;

    [[nodiscard]] ValueNotifier<AnalysisRef>& analysis() { return *m_options.analysis; }

    // ---- The file tree's scanned folder

    // The file tree's root entry, set by the file tree when it scans a folder.
    void setDirectoryScanner(std::function<std::optional<FileEntry>()> scanner)
    {
        m_directoryScanner = std::move(scanner);
    }
    [[nodiscard]] std::optional<FileEntry> scannedTree() const;

    // ---- Attaching a code editor

    // Fills the slots; `detached` is called if the controller goes away first. Replaces an
    // editor attached before.
    void attach(Handlers handlers, std::function<void()> detached);
    // Empties every slot; later open-in-view requests wait for the next editor.
    void detach();
    [[nodiscard]] bool hasEditor() const { return m_attached; }
    // The queued open-in-view requests (path to view name), emptied.
    [[nodiscard]] std::map<QString, QString> takePendingViews();

    // ---- Requests

    // "editor:close-tab" and "editor:open-folder" (not waited for): true; others: false.
    bool handleAction(const QString& action);
    void closeCurrentTab();
    // The creator's own way when it has one, else the folder dialog; a cancelled pick does
    // nothing.
    [[nodiscard]] Task<> openFolder();
    void openFileInView(const QString& path, const QString& viewName);
    void notifyFileRenamed(const QString& oldPath, const QString& newPath);
    void notifyFileDeleted(const QString& path);
    void openFileAtLine(const QString& path, int line);
    void revealInFile(const QString& path, const QString& snippet);
    // The outline's 0-based line reaches the editor as its 1-based line.
    void goToOutlineLine(int zeroBasedLine);
    void goToLine(int line);
    void executeCommand(const QString& commandId);

private:
    Options m_options;
    Handlers m_handlers;
    std::function<void()> m_detached;
    bool m_attached = false;
    std::map<QString, QString> m_pendingViews;
    std::function<std::optional<FileEntry>()> m_directoryScanner;
    LifetimeToken m_lifetime;
};

// Makes `controller` the nearest one of its subtree; dependants rebuild when it notifies.
class EditorStateProvider final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        EditorStateController* controller = nullptr;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(EditorStateProvider)
    TK_VIEW_FACTORY(EditorStateProvider)
    explicit EditorStateProvider(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

    // The nearest provider's controller, registering the dependency; null without one.
    [[nodiscard]] static EditorStateController* of(tk::BuildContext& context);

private:
    Props m_props;
};

} // namespace quorl
