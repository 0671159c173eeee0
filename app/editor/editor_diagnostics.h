#pragma once

// EditorDiagnostics: the diagnostics of one editor (a window, `quorl edit` or `quorl mcp serve`)
// in one place: the hub with its source reader (the open buffer's text over the file on disk),
// the project sweeper that keeps it filled for every source, the issue fix service, and the five
// handlers through which agents reach them and edit scene keyframes: the snapshot, the bulk fix,
// the ignore, the component extraction and the keyframe edit.
//
// The owner points it at the open project (followProject) whenever the root changes, and installs
// the handlers into its tool service right after the service started.
//
// Engine thread.

#include "editor/issue_fix_service.h"
#include "editor/project_diagnostics_sweeper.h"

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class DiagnosticsHub;
class EmbeddedMcpService;
class FolderWatcher;

class EditorDiagnostics {
public:
    struct Options {
        FolderWatcher* watcher = nullptr;
        ProjectDiagnosticsInputs inputs{};
        // The folder the registry in force was loaded for; the project root when not given.
        std::function<QString()> registryRoot{};
        OutdatedVendoredSource outdatedVendored{};
        // The code editor's ignore, which writes into its buffer first; without one the fix
        // service writes the directive.
        std::function<Task<Result<void>>(QuorlIssue, QString)> editorIgnore{};
    };

    explicit EditorDiagnostics(Options options);
    ~EditorDiagnostics();

    [[nodiscard]] DiagnosticsHub& hub() { return *m_hub; }
    [[nodiscard]] const std::shared_ptr<DiagnosticsHub>& sharedHub() const { return m_hub; }
    [[nodiscard]] ProjectDiagnosticsSweeper& sweeper() { return *m_sweeper; }
    [[nodiscard]] IssueFixService& fixes() { return *m_fixes; }

    // The project root changed (or is known for the first time): the analyzer issues of the
    // project before go, the sweeper follows the new one and a sweep is scheduled.
    void followProject(const QString& root);
    // The five handlers into the tool service's slots.
    void install(EmbeddedMcpService& service);

    // The handlers; what each reads and answers is said in the agents' tools.
    [[nodiscard]] Task<std::optional<Value>> diagnosticsSnapshot();
    [[nodiscard]] Task<std::optional<Value>> diagnosticsFix(Value args);
    [[nodiscard]] Task<std::optional<Value>> diagnosticsIgnore(Value args);
    [[nodiscard]] Task<std::optional<Value>> extractComponent(Value args);
    [[nodiscard]] Task<std::optional<Value>> keyframeEdit(Value args);

    // The Problems panel's Fix and Fix all: the repair, then a sweep, so the list shows what is
    // left.
    [[nodiscard]] Task<Result<void>> fixFromPanel(QuorlIssue issue);
    [[nodiscard]] Task<Result<void>> fixAllFromPanel(std::vector<QuorlIssue> issues);

    // True when a directive line was inserted; the hub's lines follow either way.
    [[nodiscard]] Task<Result<bool>> ignoreIssue(QuorlIssue issue, QString reason);

    struct KeyframeChange {
        std::optional<double> at{};
        std::optional<QString> value{};
        std::optional<QString> curve{};
        std::optional<double> pause{};
        std::optional<double> arc{};
    };
    // {"ok": true, "line"} or {"error"}. `path` is project-relative or absolute; only a markup
    // source inside the project is read or written.
    [[nodiscard]] Task<Value> applyKeyframeEdit(QString path, int line, KeyframeChange change);

private:
    // A sweep, and the end of a pass that was running already.
    [[nodiscard]] Task<> settleSweep();
    [[nodiscard]] std::optional<QString> sourceOf(const QString& fileKey) const;
    [[nodiscard]] static std::optional<QString> sourceOf(const ProjectDiagnosticsInputs& inputs,
                                                         const QString& fileKey);

    Options m_options;
    std::shared_ptr<DiagnosticsHub> m_hub;
    std::unique_ptr<ProjectDiagnosticsSweeper> m_sweeper;
    std::unique_ptr<IssueFixService> m_fixes;
    LifetimeToken m_lifetime;
};

} // namespace quorl
