#pragma once

// ProjectDiagnosticsSweeper keeps the diagnostics hub filled for the whole open project, not only
// for the document in the code editor: some 700 ms after the last change of a markup source under
// the project folder it analyses every source, publishes each file's analyzer issues (with the
// quick-fix titles), drops the issues of sources that went, and publishes the project advisories.
//
// Passes never overlap: a request during a pass makes exactly one more pass after it. While the
// builder registry still belongs to another project than the open one, nothing is swept.
//
// One per window (and one for `quorl edit` and `quorl mcp serve`); engine thread, on its clock.

#include "editor/project_advisories.h"
#include "editor/project_diagnostics_inputs.h"

#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "common/debouncer.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class DiagnosticsHub;
class FolderWatch;
class FolderWatcher;

class ProjectDiagnosticsSweeper {
public:
    static constexpr Duration kDebounce = Duration::fromMilliseconds(700);

    struct Options {
        DiagnosticsHub* hub = nullptr;
        FolderWatcher* watcher = nullptr;
        ProjectDiagnosticsInputs inputs{};
        // The project folder the registry in force was loaded for.
        std::function<QString()> registryRoot{};
        OutdatedVendoredSource outdatedVendored{};
    };

    explicit ProjectDiagnosticsSweeper(Options options);
    ~ProjectDiagnosticsSweeper();
    ProjectDiagnosticsSweeper(const ProjectDiagnosticsSweeper&) = delete;
    ProjectDiagnosticsSweeper& operator=(const ProjectDiagnosticsSweeper&) = delete;

    // Follows another project folder; the same path again changes nothing.
    void watchProject(const QString& path);
    // A sweep 700 ms after the last request.
    void scheduleSweep();
    // A sweep now; during a pass it only asks for one more and completes at once. A failed pass
    // reaches the caller.
    [[nodiscard]] Task<Result<void>> sweep();

    [[nodiscard]] bool isRunning() const { return m_running; }
    // Passes run so far.
    [[nodiscard]] int passCount() const { return m_passes; }

private:
    [[nodiscard]] Task<Result<void>> runPass();
    void publishAdvisories(const QString& root, const ProjectContents& contents);

    Options m_options;
    Debouncer m_debounce{kDebounce};
    bool m_running = false;
    bool m_again = false;
    int m_passes = 0;
    QSet<QString> m_lastFiles;
    std::optional<QString> m_watchedPath;
    std::unique_ptr<FolderWatch> m_watch;
    Subscription m_changes;
    LifetimeToken m_lifetime;
};

} // namespace quorl
